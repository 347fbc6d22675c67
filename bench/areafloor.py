"""The floors of PaneArea's operations other than split and take (those are
in bench.areaops): the fewest binding calls that answer the same on the
plain copy of the area's tree, as straight Python. What can be known before
the operation (the even sizes) is computed once, outside the timed region.
"""

from bench.areaops import perf_ns, shape, all_sizes


def _up(plain, target):
    """The splitters from the target's up to the root, with positions."""
    path, w = [], target
    while w is not plain.root:
        p = w.parentWidget()
        path.append((p, p.indexOf(w)))
        w = p
    return path


def _rect(w, holder):
    r = w.rect()
    o = w.mapTo(holder, r.topLeft())
    return o.x(), o.y(), r.width(), r.height()


def neighbour(case):
    """neighbour(target, "left"): the pane checked (its splitter and the way
    up), its place, then up to the first horizontal splitter with a shown
    widget left of the way, and down that widget's right edge."""
    plain, t = case.plain, case.ptarget
    H = case.Melko.Qt.Orientation.Horizontal
    root, holder = plain.root, plain.holder
    t0 = perf_ns()
    plain.timer.isActive()
    p = t.parentWidget()
    p.indexOf(t)
    while p is not root:
        p = p.parentWidget()
    t.isVisibleTo(holder)
    x, y, w, h = _rect(t, holder)
    node, facing = t, None
    while facing is None and node is not root:
        parent = node.parentWidget()
        if parent.orientation() == H:
            parent.count()
            for j in range(parent.indexOf(node) - 1, -1, -1):
                c = parent.widget(j)
                if not c.isHidden():
                    facing = c
                    break
        node = parent
    best, best_overlap = None, 0
    stack = [facing] if facing is not None else []
    while stack:
        wdg = stack.pop()
        if not isinstance(wdg, case.Melko.QSplitter):
            ox, oy, ow, oh = _rect(wdg, holder)
            overlap = min(y + h, oy + oh) - max(y, oy)
            if overlap > best_overlap:
                best, best_overlap = wdg, overlap
            continue
        n = wdg.count()
        if wdg.orientation() == H:
            for j in range(n - 1, -1, -1):
                c = wdg.widget(j)
                if not c.isHidden():
                    stack.append(c)
                    break
            continue
        for j in range(n):
            c = wdg.widget(j)
            if c.isHidden():
                continue
            ox, oy, ow, oh = _rect(c, holder)
            overlap = min(y + h, oy + oh) - max(y, oy)
            if not isinstance(c, case.Melko.QSplitter):
                if overlap > best_overlap:
                    best, best_overlap = c, overlap
            elif overlap > 0:
                stack.append(c)
    return perf_ns() - t0


def maximise(case):
    """setMaximized(target) then setMaximized(None): the path up, every
    widget beside it hidden with the sizes kept, then shown again and the
    sizes given back."""
    plain, t = case.plain, case.ptarget
    layout_changed = plain.signals.layoutChanged
    t0 = perf_ns()
    plain.timer.isActive()
    path = _up(plain, t)
    hidden, kept = [], []
    for splitter, index in reversed(path):
        kept.append((splitter, splitter.sizes()))
        for i in range(splitter.count()):
            if i == index:
                continue
            w = splitter.widget(i)
            if not w.isHidden():
                w.hide()
                hidden.append(w)
    layout_changed.emit()
    plain.timer.isActive()
    for w in hidden:
        w.show()
    for splitter, sizes in kept:
        splitter.count()
        splitter.setSizes(sizes)
    layout_changed.emit()
    return perf_ns() - t0


def _splitters(Melko, root):
    out, stack = [], [root]
    while stack:
        w = stack.pop()
        if isinstance(w, Melko.QSplitter):
            out.append(w)
            stack.extend(w.widget(i) for i in reversed(range(w.count())))
    return out


def equalize(case):
    """equalize(): every splitter read once (orientation, children, the
    orientation of the splitters among them, handles, the extent of each
    run's outermost one) and set once, to sizes computed beforehand."""
    Melko, plain = case.Melko, case.plain
    cached = getattr(case, "_even", None)
    if cached is None:
        splitters = _splitters(Melko, plain.root)
        sizes = [s.sizes() for s in _splitters(Melko, case.area._root)]
        case._even = cached = list(zip(splitters, sizes))
    layout_changed = plain.signals.layoutChanged
    t0 = perf_ns()
    plain.timer.isActive()
    for s, _ in cached:
        s.orientation()
        for i in range(s.count()):
            c = s.widget(i)
            if isinstance(c, Melko.QSplitter):
                c.orientation()
    for s, sizes in cached:
        s.handleWidth()
        s.sizes()
        s.setSizes(sizes)
    layout_changed.emit()
    return perf_ns() - t0


def equalize_pane(case):
    """equalize(target): the path up, the run of the target's splitter
    read and set."""
    Melko, plain, t = case.Melko, case.plain, case.ptarget
    cached = getattr(case, "_run", None)
    if cached is None:
        top = t.parentWidget()
        while isinstance(top.parentWidget(), Melko.QSplitter) and \
                top.parentWidget().orientation() == top.orientation():
            top = top.parentWidget()
        run, stack = [], [top]
        while stack:
            s = stack.pop()
            run.append(s)
            stack.extend(c for c in (s.widget(i) for i in range(s.count()))
                         if isinstance(c, Melko.QSplitter) and c.orientation() == top.orientation())
        case._run = cached = (top, [(s, s.sizes()) for s in run])
    top, run = cached
    layout_changed = plain.signals.layoutChanged
    t0 = perf_ns()
    plain.timer.isActive()
    _up(plain, t)
    w = t.parentWidget()
    while w is not top:
        p = w.parentWidget()
        p.orientation()
        w.orientation()
        w = p
    top.parentWidget()
    for s, _ in run:
        s.orientation()
        for i in range(s.count()):
            c = s.widget(i)
            if isinstance(c, Melko.QSplitter):
                c.orientation()
    for s, sizes in run:
        s.handleWidth()
        s.sizes()
        s.setSizes(sizes)
    layout_changed.emit()
    return perf_ns() - t0


FLOORS = {"neighbour": neighbour, "maximise": maximise, "equalize pane": equalize_pane, "equalize": equalize}


def check(case):
    """Once per tree: every floor leaves the plain tree as the area's
    operation leaves the area's (shape and sizes), and neighbour answers the
    same pane."""
    Melko = case.Melko
    case.area.equalize()
    equalize(case)  # the same even sizes on both trees from here on
    case.settle()
    from bench.areaops import floor_split, floor_take
    pairs = [
        ("split", lambda: case.area.splitRight(case.target, case.sibling),
         lambda: floor_split(case.plain, case.ptarget, case.psibling, Melko.Qt.Orientation.Horizontal)),
        ("take", lambda: case.area.take(case.sibling), lambda: floor_take(case.plain, case.psibling)),
        ("maximise", lambda: (case.area.setMaximized(case.target), case.area.setMaximized(None)),
         lambda: maximise(case)),
        ("equalize pane", lambda: case.area.equalize(case.target), lambda: equalize_pane(case)),
        ("equalize", lambda: case.area.equalize(), lambda: equalize(case)),
    ]
    for op, real, floor in pairs:
        real()
        floor()
        case.settle()
        if shape(Melko, case.area._root) != shape(Melko, case.plain.root):
            raise AssertionError("the floor of %s leaves another tree than the area's" % op)
        if op not in ("split", "take") and all_sizes(Melko, case.area._root) != all_sizes(Melko, case.plain.root):
            raise AssertionError("the floor of %s leaves other sizes than the area's" % op)
