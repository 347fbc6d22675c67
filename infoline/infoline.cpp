// Orvex_Window.infoline: the items of a status bar. InfolineItem hands its
// texts, icon, tool tip, callback and id to the binding's item widget;
// TimeInfolineItem refreshes itself on a Qt object timer; MemoryStatus shows
// the resident memory of the process.
//
// `c.at(line)` names the source line that a traceback entry carries when the
// next step fails.
#include "../frame/function.hpp"
#include "../frame/runtime.hpp"

using namespace frame;

namespace {

Name n_init{"__init__"};
Name n_interval{"_interval"};
Name n_timerId{"_timerId"};
Name n_startTimer{"startTimer"};
Name n_killTimer{"killTimer"};
Name n_timerEvent{"timerEvent"};
Name n_tr{"tr"};
Name n_setToolTip{"setToolTip"};
Name n_setText{"setText"};
Name n_Process{"Process"};
Name n_memory_info{"memory_info"};
Name n_rss{"rss"};
Name n_id{"id"};

Global QTimerEvent{"QTimerEvent"};
Global psutil{"psutil"};

Builtin super_{"super"};

// Made once, at execution, and kept for the life of the process.
Constant idKw{[] { return check(PyTuple_Pack(1, n_id.get())); }};  // ("id",)
Constant defaultInterval{[] { return newInt(2000); }};
Constant megabyte{[] { return newInt(1048576); }};
Constant placeholder{[] { return check(PyUnicode_InternFromString("000%")); }};
Constant memoryUsage{[] { return check(PyUnicode_InternFromString("Memory Usage")); }};
Constant memoryFormat{[] { return check(PyUnicode_InternFromString("%dMB")); }};

// --- InfolineItem --------------------------------------------------------------

// super().__init__(text, icon, tooltip, triggered, id=id), with the arguments
// of an item constructor: self, text, icon, tooltip, triggered, id.
void initBase(Call& c, PyObject* const* a) {
    callSuper(c, super_, a[0], n_init, idKw.get(), a[1], a[2], a[3], a[4], a[5]);
}

// text, tooltip and id were type-tested while binding ("str" annotations).
Ref infolineItemInit(Call& c, PyObject* const* a) {
    c.at(23);
    initBase(c, a);
    return none();
}

// --- TimeInfolineItem ----------------------------------------------------------

Ref startTimer(PyObject* self) {
    return callMethod(self, n_startTimer, getAttr(self, n_interval));
}

Ref timeInfolineItemInit(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(37);
    initBase(c, a);
    c.at(38);
    setAttr(self, n_interval, defaultInterval.get());
    c.at(39);
    setAttr(self, n_timerId, startTimer(self));
    c.at(40);
    Ref eventClass = QTimerEvent.get();
    Ref event = call(eventClass, getAttr(self, n_timerId));
    callMethod(self, n_timerEvent, event);
    return none();
}

// `ms` was converted to an int while binding ("int" annotation).
constexpr long long kMaxInterval = 2147483647;

Ref setInterval(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *ms = a[1];  // an exact int by now
    // Qt's timers take 0 to 2**31 - 1 milliseconds. Refused before anything
    // changes: the old timer would already be killed when startTimer fails.
    c.at(42);
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(ms, &overflow);
    if (value == -1 && PyErr_Occurred()) fail();
    if (overflow || value < 0 || value > kMaxInterval) {
        PyErr_Format(PyExc_ValueError, "Interval must be between 0 and %lld milliseconds", kMaxInterval);
        fail();
    }
    c.at(46);
    setAttr(self, n_interval, ms);
    c.at(47);
    if (truth(getAttr(self, n_timerId))) {
        c.at(48);
        callMethod(self, n_killTimer, getAttr(self, n_timerId));
    }
    c.at(49);
    setAttr(self, n_timerId, startTimer(self));
    return none();
}

// --- MemoryStatus --------------------------------------------------------------

Ref memoryStatusInit(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *id = a[1];
    c.at(56);
    callSuper(c, super_, self, n_init, idKw.get(), placeholder.get(), id);
    c.at(57);
    callMethod(self, n_setToolTip, callMethod(self, n_tr, memoryUsage.get()));
    return none();
}

Ref memoryStatusTimerEvent(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(60);
    Ref rss = getAttr(callMethod(call(getAttr(psutil.get(), n_Process)), n_memory_info), n_rss);
    Ref megabytes = check(PyNumber_TrueDivide(rss, megabyte.get()));
    c.at(61);
    Ref text = check(PyUnicode_Format(memoryFormat.get(), megabytes));
    c.at(62);
    callMethod(self, n_setText, text);
    return none();
}

// --- the classes -----------------------------------------------------------------

#define ITEM_INIT(var, firstLine, fn)                                                                 \
    MethodInfo var{.name = "__init__",                                                                \
                   .line = firstLine,                                                                 \
                   .params = {{"self"},                                                               \
                              {"text", "str", Default::EmptyStr},                                     \
                              {"icon", "QIcon | str | None", Default::None},                          \
                              {"tooltip", "str", Default::EmptyStr},                                  \
                              {"triggered", "Callable[[bool], ...] | None", Default::None},           \
                              {"id", "str", Default::EmptyStr}},                                      \
                   .usesSuper = true,                                                                 \
                   .body = fn};
ITEM_INIT(infolineItemInitMethod, 17, infolineItemInit)
ITEM_INIT(timeInfolineItemInitMethod, 31, timeInfolineItemInit)
#undef ITEM_INIT

MethodInfo setIntervalMethod{.name = "setInterval",
                             .doc = "\n        :param ms:\n        ",
                             .line = 42,
                             .params = {{"self"}, {"ms", "int"}},
                             .body = setInterval};

MethodInfo memoryStatusInitMethod{.name = "__init__",
                                  .line = 55,
                                  .params = {{"self"}, {"id", "str", Default::EmptyStr}},
                                  .usesSuper = true,
                                  .body = memoryStatusInit};

MethodInfo memoryStatusTimerEventMethod{.name = "timerEvent",
                                        .line = 59,
                                        .params = {{"self"}, {"event"}},
                                        .locals = {"megabytes", "text"},
                                        .body = memoryStatusTimerEvent};

ClassInfo infolineItemClass{
    .name = "InfolineItem",
    .doc = "\n    Base class of status bar widgets\n\n"
           "    These widgets consisted by default of an icon, a label and a spinner.\n"
           "    Which are organized from left to right.\n    ",
    .bases = {"QPluginWidget", "QToolButton"},
    .line = 10,
    .methods = {&infolineItemInitMethod}};

ClassInfo timeInfolineItemClass{
    .name = "TimeInfolineItem",
    .doc = "\n    Status bar widget with timer supports, you can reimplement :meth:`timerEvent` to\n"
           "    update the widget displaying content.\n    ",
    .bases = {"InfolineItem"},
    .line = 26,
    .methods = {&timeInfolineItemInitMethod, &setIntervalMethod}};

ClassInfo memoryStatusClass{.name = "MemoryStatus",
                            .doc = "Memory usage",
                            .bases = {"TimeInfolineItem"},
                            .line = 52,
                            .methods = {&memoryStatusInitMethod, &memoryStatusTimerEventMethod}};

void body(Exec& e) {
    e.at(4);
    e.importModule("psutil");
    e.at(5);
    e.importFrom("typing", {"Callable"});
    e.at(6);
    e.importFrom("Orvex", {"orvex"});
    e.at(7);
    e.importFrom("Melko", {"QPluginWidget", "QToolButton", "QIcon", "QWidget", "QSize", "QLabel", "Qt", "QHBox",
                           "MARGIN_SMALL", "QTimerEvent"});
    e.createClass(infolineItemClass);
    e.createClass(timeInfolineItemClass);
    e.createClass(memoryStatusClass);
}

const ModuleInfo info{
    .name = "infoline",
    .dottedName = "Orvex_Window.infoline",
    .sourcePath = "build/Orvex_Window/infoline.py",  // deliberately no file on disk: the source path of the build
    .classes = {&infolineItemClass, &timeInfolineItemClass, &memoryStatusClass},
    .body = body,
};

Module module{info};

}  // namespace

PyMODINIT_FUNC PyInit_infoline(void) { return module.init(); }
