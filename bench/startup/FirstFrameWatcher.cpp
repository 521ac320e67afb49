// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FirstFrameWatcher.h"

#include "EventLoopProbe.h"

#include "StartedProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{

using Clock = StartedProgram::Clock;

// Milliseconds from @p from to @p to as a fraction, for example 1.5, and negative when @p to comes
// first.
double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Filled in by connect() from XDamageQueryExtension; the server numbers the Damage extension's
// errors from this base, so onXError can only recognise BadDamage once it is set.
int damageErrorBase = 0;

// Returning 0 lets Xlib carry on after any error; the expected ones are dropped silently, and the
// rest are only printed.
int onXError(Display*, XErrorEvent* error)
{
    // Windows of other clients come and go while they are watched; requests on one that is gone
    // already, and on the Damage object the server freed with it, fail harmlessly.
    const int code = error->error_code;
    if (code == BadWindow || code == BadDrawable || code == BadMatch || code == damageErrorBase + BadDamage)
        return 0;
    std::fprintf(stderr, "bench_startup: X error %d on request %d\n", code, error->request_code);
    return 0;
}

// Xlib does not let an I/O error handler return and go on, so this one kills the running program
// first and leaves with status 2 through _exit, which runs no exit handlers.
int onXIOError(Display*)
{
    std::fputs("bench_startup: lost the connection to the X server\n", stderr);
    StartedProgram::killRunning();
    _exit(2);
}

} // namespace

// The state of one watcher across a run: measure() feeds each X event to handle(), and reset()
// empties everything before and after the run.
class FirstFrameWatcherPrivate
{
public:
    // Mapped is reported once a run, when the target is chosen; Painted once, when the wanted
    // number of windows have painted.
    enum class Seen { Other, Mapped, Painted };

    Seen handle(const XEvent& event, pid_t pid);
    void watch(Window window);
    bool isProgramWindow(Window window, pid_t pid);
    void reset();

    Display* display = nullptr;
    int damageEventBase = 0;
    Window root = 0;
    Atom pidAtom = 0;
    // One Damage object for each watched window; created holds the windows watched since the last
    // reset, which is the fallback test of ownership in isProgramWindow.
    std::map<Window, Damage> damages;
    std::set<Window> created;
    int wanted = 1; ///< windows that must paint
    std::set<Window> others; ///< further windows of the program, mapped after the target
    // A set, so that repeated damage on one window counts only once towards wanted.
    std::set<Window> paintedWindows;
    // Stays 0 until a program window maps; it goes back to 0 if that window is destroyed before
    // painting, so the next program window mapped takes its place.
    Window target = 0;
    // The process that set the target's _NET_WM_PID: the program, or one it started.
    pid_t targetOwner = 0;
    QSize targetSize;
    bool painted = false;
};

FirstFrameWatcherPrivate::Seen FirstFrameWatcherPrivate::handle(const XEvent& event, pid_t pid)
{
    // Damage events carry a type offset by the extension's event base, so they are tested before
    // the switch, which covers only core event types.
    if (event.type == damageEventBase + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // Once painted is set, all damage is ignored, so the reported time stays that of the first
        // complete frame.
        if (painted || (damage.drawable != target && !others.count(damage.drawable)))
            return Seen::Other;
        paintedWindows.insert(damage.drawable);
        // With wanted 2: damage on the target gives a size of 1 and Other; later damage on another
        // window gives a size of 2 and Painted. Repeated damage on the target keeps the size at 1.
        painted = int(paintedWindows.size()) >= wanted;
        return painted ? Seen::Painted : Seen::Other;
    }
    switch (event.type) {
    case CreateNotify:
        // Only children of the root are watched, and the root's SubstructureNotifyMask reports
        // their creation.
        if (event.xcreatewindow.parent == root)
            watch(event.xcreatewindow.window);
        break;
    case DestroyNotify:
        // The server frees the window's Damage object with it.
        damages.erase(event.xdestroywindow.window);
        created.erase(event.xdestroywindow.window);
        if (event.xdestroywindow.window == target && !painted)
            target = 0;
        others.erase(event.xdestroywindow.window);
        break;
    case ConfigureNotify:
        // The size the first frame is painted at, should the program resize after mapping.
        if (event.xconfigure.window == target && !painted)
            targetSize = QSize(event.xconfigure.width, event.xconfigure.height);
        break;
    // Further windows are collected only once a target exists, and at most wanted - 1 of them:
    // with wanted 3, collection stops at two. The target test below comes after and needs no
    // target, so one map never fills both roles.
    case MapNotify:
        if (target && !painted && int(others.size()) + 1 < wanted && event.xmap.window != target
            && isProgramWindow(event.xmap.window, pid)) {
            others.insert(event.xmap.window);
            if (!damages.count(event.xmap.window))
                watch(event.xmap.window);
        }
        if (!target && isProgramWindow(event.xmap.window, pid)) {
            target = event.xmap.window;
            if (!damages.count(target))
                watch(target);
            // The size at map time stands if no ConfigureNotify arrives before the first frame.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, target, &attributes))
                targetSize = QSize(attributes.width, attributes.height);
            return Seen::Mapped;
        }
        break;
    }
    return Seen::Other;
}

// Registers the window as created since the reset, selects its structure events, and attaches a
// Damage object that reports when the damage region turns from empty to non-empty. Nothing here
// empties that region, so each window reports damage once.
void FirstFrameWatcherPrivate::watch(Window window)
{
    created.insert(window);
    // Its own structure events as well, in case a window manager reparents it away from the root.
    XSelectInput(display, window, StructureNotifyMask);
    // operator[] would replace an existing entry, which is why the MapNotify callers check
    // damages.count first.
    damages[window] = XDamageCreate(display, window, XDamageReportNonEmpty);
}

// Reads one 32-bit CARDINAL of _NET_WM_PID; Xlib hands format-32 data back as longs, hence the
// unsigned long read. As a side effect it records the owner in targetOwner. A window without the
// property is taken as the program's, owned by @p pid, only if it was created since the reset.
bool FirstFrameWatcherPrivate::isProgramWindow(Window window, pid_t pid)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(
        display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
    if (status == Success && data && format == 32 && count == 1) {
        const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
        // A launcher that runs the real program as its child counts too.
        if (owner != pid && getpgid(owner) != pid)
            return false;
        targetOwner = owner;
        return true;
    }
    if (data)
        XFree(data);
    targetOwner = pid;
    return created.count(window) > 0;
}

// The first XSync makes the server process the earlier requests before the Damage objects are
// destroyed and input selection is dropped; errors for windows that are already gone are ignored
// by onXError. The final XSync(True) discards the event queue.
void FirstFrameWatcherPrivate::reset()
{
    XSync(display, False);
    for (const auto& [window, damage] : damages) {
        XDamageDestroy(display, damage);
        XSelectInput(display, window, NoEventMask);
    }
    damages.clear();
    created.clear();
    target = 0;
    others.clear();
    paintedWindows.clear();
    targetOwner = 0;
    targetSize = QSize();
    painted = false;
    // What is still queued belongs to the run before.
    XSync(display, True);
}

std::unique_ptr<FirstFrameWatcher> FirstFrameWatcher::connect(QString* error)
{
    auto d = std::make_unique<FirstFrameWatcherPrivate>();
    d->display = XOpenDisplay(nullptr);
    if (!d->display) {
        *error = QStringLiteral("can't open the X display \"%1\"").arg(QString::fromLocal8Bit(XDisplayName(nullptr)));
        return nullptr;
    }
    // The programs open their own connections; this one is not theirs to inherit.
    fcntl(ConnectionNumber(d->display), F_SETFD, FD_CLOEXEC);
    int damageMajor = 0, damageMinor = 0;
    // Both calls must succeed: the query supplies the event and error bases, and the version call
    // is also required.
    if (!XDamageQueryExtension(d->display, &d->damageEventBase, &damageErrorBase)
        || !XDamageQueryVersion(d->display, &damageMajor, &damageMinor)) {
        *error = QStringLiteral("the X server \"%1\" has no DAMAGE extension")
                     .arg(QString::fromLocal8Bit(DisplayString(d->display)));
        XCloseDisplay(d->display);
        return nullptr;
    }
    // The handlers are installed only after damageErrorBase is known, because onXError compares
    // against it.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    d->root = DefaultRootWindow(d->display);
    d->pidAtom = XInternAtom(d->display, "_NET_WM_PID", False);
    // SubstructureNotifyMask on the root reports the creation, mapping, configuring and
    // destruction of top-level windows. The XSync makes this selection take effect before
    // measure() starts any program.
    XSelectInput(d->display, d->root, SubstructureNotifyMask);
    XSync(d->display, False);
    return std::unique_ptr<FirstFrameWatcher>(new FirstFrameWatcher(std::move(d)));
}

FirstFrameWatcher::FirstFrameWatcher(std::unique_ptr<FirstFrameWatcherPrivate> d)
    : d(std::move(d))
{
}

FirstFrameWatcher::~FirstFrameWatcher()
{
    // Closing the connection also releases whatever Damage objects and input selections it still
    // holds on the server.
    XCloseDisplay(d->display);
}

QString FirstFrameWatcher::displayName() const
{
    return QString::fromLocal8Bit(DisplayString(d->display));
}

QSize FirstFrameWatcher::screenSize() const
{
    const int screen = DefaultScreen(d->display);
    // The default screen's size, which compareStartups compares against each program's window
    // size.
    return QSize(DisplayWidth(d->display, screen), DisplayHeight(d->display, screen));
}

StartupRun FirstFrameWatcher::measure(const QStringList& command, const StartupLimits& limits)
{
    // The wanted count is clamped to at least 1, so a value of 0 or less still waits for one
    // painted window.
    d->reset();
    d->wanted = std::max(1, limits.windows);
    StartupRun run;
    StartedProgram program(command);
    if (program.pid() < 0) {
        run.failure = QStringLiteral("fork failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    // The deadline counts from the program's start, not from this line.
    const Clock::time_point deadline = program.startTime() + std::chrono::milliseconds(limits.timeoutMs);
    const auto settle = std::chrono::milliseconds(limits.settleMs);
    Clock::time_point mapped, painted;
    for (;;) {
        // XPending reads whatever has arrived; draining all of it gives each event its own
        // timestamp before the checks below.
        while (XPending(d->display)) {
            XEvent event;
            XNextEvent(d->display, &event);
            // Taken as the event is read: the server sent it at most a poll wake-up earlier.
            const Clock::time_point now = Clock::now();
            switch (d->handle(event, program.pid())) {
            case FirstFrameWatcherPrivate::Seen::Mapped:
                mapped = now;
                break;
            case FirstFrameWatcherPrivate::Seen::Painted:
                painted = now;
                break;
            case FirstFrameWatcherPrivate::Seen::Other:
                break;
            }
        }
        // The probe runs once per run, on the target window, right after the first frame.
        if (d->painted && limits.probeMs > 0 && !run.probed) {
            run.longestWaitMs = EventLoopProbe::longestWait(d->target, limits.probeMs);
            run.probed = true;
        }
        const Clock::time_point now = Clock::now();
        // The program keeps running for settleMs after its first frame, so that the peak RSS also
        // covers the work that follows it.
        if (d->painted && now >= painted + settle)
            break;
        QString status;
        // A program that ends is reported as having exited, even when the deadline has also
        // passed.
        if (program.exited(&status)) {
            run.failure = QStringLiteral("ended with %1 before it was measured").arg(status);
            break;
        }
        if (now >= deadline && !d->painted) {
            run.failure = d->target ? QStringLiteral("mapped a window but painted nothing within %1 s")
                                    : QStringLiteral("mapped no window within %1 s");
            // For example, a timeoutMs of 20000 reads as "20 s".
            run.failure = run.failure.arg(limits.timeoutMs / 1000.0);
            break;
        }
        // Short waits, so that a program that ends is noticed soon too.
        pollfd x { ConnectionNumber(d->display), POLLIN, 0 };
        const Clock::time_point wake = d->painted ? painted + settle : deadline;
        // The wait is the time left until the wake point plus 1, clamped to 1..50 ms. For example,
        // 7.6 ms left gives 8, 400 ms left gives 50, and a time already past gives 1.
        poll(&x, 1, std::clamp(int(msBetween(now, wake)) + 1, 1, 50));
    }
    if (run.failure.isEmpty()) {
        run.ok = true;
        // The peak RSS is read from the window's owner, which may be a child the program launched
        // rather than the program itself.
        run.peakRssMiB = StartedProgram::peakRssMiB(d->targetOwner);
        run.mappedMs = msBetween(program.startTime(), mapped);
        run.firstFrameMs = msBetween(program.startTime(), painted);
        run.window = d->targetSize;
    }
    // The output tail is taken before stop(), and only for failed runs.
    const QString output = run.ok ? QString() : program.outputTail();
    const QString unclean = program.stop();
    if (!unclean.isEmpty())
        std::fprintf(stderr, "bench_startup: %s %s\n", qPrintable(command.first()), qPrintable(unclean));
    if (!output.isEmpty())
        run.failure += QStringLiteral("; its output ends with:\n") + output;
    // The second reset drops this run's Damage objects, selections and stray events before the
    // next run starts.
    d->reset();
    return run;
}
