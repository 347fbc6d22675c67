// Orvex_Window.infoline: the items of a status bar. InfolineItem hands its
// texts, icon, tool tip, callback and id to the binding's item widget;
// TimeInfolineItem refreshes itself on a Qt object timer; MemoryStatus shows
// the resident memory of the process.
//
// `c.at(Method::step)` names the source line that a traceback entry carries
// when the next step fails (the step tables below).
#include "../frame/function.hpp"
#include "../frame/runtime.hpp"

using namespace frame;

namespace {

// Where each statement of a method stands in the module's source: the line
// that a traceback entry carries when the statement fails. `def` is the line
// of the `def` (argument binding errors). tests/support/source.py names the
// same steps, and a test checks that the two agree.
struct TopLevel {
    enum : int { importPsutil = 4, importTyping = 5, importOrvex = 6, importMelko = 7, classInfolineItem = 10,
        classTimeInfolineItem = 26, classMemoryStatus = 52 };
};
struct InfolineItemInit {
    enum : int { def = 17, base = 23 };
};
struct TimeInfolineItemInit {
    enum : int { def = 31, base = 37, setInterval = 38, startTimer = 39, firstTick = 40 };
};
struct TimeInfolineItemSetInterval {
    enum : int { def = 42, setInterval = 46, hasTimer = 47, killTimer = 48, startTimer = 49 };
};
struct MemoryStatusInit {
    enum : int { def = 55, super = 56, toolTip = 57 };
};
struct MemoryStatusTimerEvent {
    enum : int { def = 59, rss = 60, format = 61, setText = 62 };
};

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
    c.at(InfolineItemInit::base);
    initBase(c, a);
    return none();
}

// --- TimeInfolineItem ----------------------------------------------------------

Ref startTimer(PyObject* self) {
    return callMethod(self, n_startTimer, getAttr(self, n_interval));
}

Ref timeInfolineItemInit(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(TimeInfolineItemInit::base);
    initBase(c, a);
    c.at(TimeInfolineItemInit::setInterval);
    setAttr(self, n_interval, defaultInterval.get());
    c.at(TimeInfolineItemInit::startTimer);
    setAttr(self, n_timerId, startTimer(self));
    c.at(TimeInfolineItemInit::firstTick);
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
    c.at(TimeInfolineItemSetInterval::def);
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(ms, &overflow);
    if (value == -1 && PyErr_Occurred()) fail();
    if (overflow || value < 0 || value > kMaxInterval) {
        PyErr_Format(PyExc_ValueError, "Interval must be between 0 and %lld milliseconds", kMaxInterval);
        fail();
    }
    c.at(TimeInfolineItemSetInterval::setInterval);
    setAttr(self, n_interval, ms);
    c.at(TimeInfolineItemSetInterval::hasTimer);
    if (truth(getAttr(self, n_timerId))) {
        c.at(TimeInfolineItemSetInterval::killTimer);
        callMethod(self, n_killTimer, getAttr(self, n_timerId));
    }
    c.at(TimeInfolineItemSetInterval::startTimer);
    setAttr(self, n_timerId, startTimer(self));
    return none();
}

// --- MemoryStatus --------------------------------------------------------------

Ref memoryStatusInit(Call& c, PyObject* const* a) {
    PyObject *self = a[0], *id = a[1];
    c.at(MemoryStatusInit::super);
    callSuper(c, super_, self, n_init, idKw.get(), placeholder.get(), id);
    c.at(MemoryStatusInit::toolTip);
    callMethod(self, n_setToolTip, callMethod(self, n_tr, memoryUsage.get()));
    return none();
}

Ref memoryStatusTimerEvent(Call& c, PyObject* const* a) {
    PyObject* self = a[0];
    c.at(MemoryStatusTimerEvent::rss);
    Ref rss = getAttr(callMethod(call(getAttr(psutil.get(), n_Process)), n_memory_info), n_rss);
    Ref megabytes = check(PyNumber_TrueDivide(rss, megabyte.get()));
    c.at(MemoryStatusTimerEvent::format);
    Ref text = check(PyUnicode_Format(memoryFormat.get(), megabytes));
    c.at(MemoryStatusTimerEvent::setText);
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
ITEM_INIT(infolineItemInitMethod, InfolineItemInit::def, infolineItemInit)
ITEM_INIT(timeInfolineItemInitMethod, TimeInfolineItemInit::def, timeInfolineItemInit)
#undef ITEM_INIT

MethodInfo setIntervalMethod{.name = "setInterval",
                             .doc = "\n        :param ms:\n        ",
                             .line = TimeInfolineItemSetInterval::def,
                             .params = {{"self"}, {"ms", "int"}},
                             .body = setInterval};

MethodInfo memoryStatusInitMethod{.name = "__init__",
                                  .line = MemoryStatusInit::def,
                                  .params = {{"self"}, {"id", "str", Default::EmptyStr}},
                                  .usesSuper = true,
                                  .body = memoryStatusInit};

MethodInfo memoryStatusTimerEventMethod{.name = "timerEvent",
                                        .line = MemoryStatusTimerEvent::def,
                                        .params = {{"self"}, {"event"}},
                                        .locals = {"megabytes", "text"},
                                        .body = memoryStatusTimerEvent};

ClassInfo infolineItemClass{
    .name = "InfolineItem",
    .doc = "\n    Base class of status bar widgets\n\n"
           "    These widgets consisted by default of an icon, a label and a spinner.\n"
           "    Which are organized from left to right.\n    ",
    .bases = {"QPluginWidget", "QToolButton"},
    .line = TopLevel::classInfolineItem,
    .methods = {&infolineItemInitMethod}};

ClassInfo timeInfolineItemClass{
    .name = "TimeInfolineItem",
    .doc = "\n    Status bar widget with timer supports, you can reimplement :meth:`timerEvent` to\n"
           "    update the widget displaying content.\n    ",
    .bases = {"InfolineItem"},
    .line = TopLevel::classTimeInfolineItem,
    .methods = {&timeInfolineItemInitMethod, &setIntervalMethod}};

ClassInfo memoryStatusClass{.name = "MemoryStatus",
                            .doc = "Memory usage",
                            .bases = {"TimeInfolineItem"},
                            .line = TopLevel::classMemoryStatus,
                            .methods = {&memoryStatusInitMethod, &memoryStatusTimerEventMethod}};

void body(Exec& e) {
    e.at(TopLevel::importPsutil);
    e.importModule("psutil");
    e.at(TopLevel::importTyping);
    e.importFrom("typing", {"Callable"});
    e.at(TopLevel::importOrvex);
    e.importFrom("Orvex", {"orvex"});
    e.at(TopLevel::importMelko);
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
