// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The greeter on several monitors, on an X server of its own with the dummy video driver:
// the first complete frame (every monitor painted) with two monitors next to one, and how long
// a monitor change takes from the xrandr command to the last window the program places.
#include "PrivateXServer.h"
#include "startup/FirstFrameWatcher.h"
#include "startup/StartedProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <poll.h>

namespace
{

using Clock = StartedProgram::Clock;

// values is taken by copy so that it can be sorted. For an even count this takes the upper middle:
// {3,1,4,2} sorts to {1,2,3,4}, and index 2 gives 3. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An empty list gives 0.
double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Splits an xrandr argument string on spaces; quoting is not understood.
QStringList words(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

/// The top-level windows' moves, sizes, maps and unmaps of one process, as they happen.
class PlacementWatch
{
public:
    // An Xlib connection of its own to DISPLAY, apart from Qt's.
    explicit PlacementWatch(pid_t pid)
        : m_display(XOpenDisplay(nullptr))
        , m_pid(pid)
    {
        // Windows are matched to the process by their _NET_WM_PID property.
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        // SubstructureNotifyMask on the root window reports configure, map and unmap events of its
        // child windows.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        // Discarding the queued events means only changes after construction are seen.
        XSync(m_display, True);
    }
    ~PlacementWatch() { XCloseDisplay(m_display); }

    /// When the program last placed a window, once it has left its windows alone for @p quietMs.
    Clock::time_point lastPlacement(Clock::time_point since, int quietMs)
    {
        Clock::time_point last = since;
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                // Any other event type maps to window 0 and is ignored.
                const Window window = event.type == ConfigureNotify ? event.xconfigure.window
                    : event.type == MapNotify                       ? event.xmap.window
                    : event.type == UnmapNotify                     ? event.xunmap.window
                                                                    : 0;
                if (window && ownedByProgram(window))
                    last = Clock::now();
            }
            // Quiet time counts from the later of the last placement and since; last starts at
            // since, so no placement means quiet since the call.
            const auto quietSince = std::max(last, since);
            // For example, with quietMs 500 and the last placement 120 ms ago, left is 380. poll
            // then waits at most that long for new events before the loop checks again.
            const int left
                = quietMs - int(std::chrono::duration<double, std::milli>(Clock::now() - quietSince).count());
            if (left <= 0)
                return last;
            pollfd x { ConnectionNumber(m_display), POLLIN, 0 };
            // poll only waits for data on the X connection; XPending reads it in at the next pass.
            poll(&x, 1, left);
        }
    }

private:
    // Asks for one 32-bit CARDINAL item. Xlib stores 32-bit items as unsigned long, hence the
    // cast. A window without the property, or with another pid, does not count.
    bool ownedByProgram(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(
            m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
        const bool owned
            = data && format == 32 && count == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == m_pid;
        if (data)
            XFree(data);
        return owned;
    }

    Display* m_display;
    pid_t m_pid;
    Atom m_pidAtom = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the preview full screen on one and on two monitors of a dummy X server, and how long it "
                       "takes to follow a monitor change."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Measured starts on each layout."),
        QStringLiteral("n"), QStringLiteral("10"));
    parser.addOption(runsOption);
    parser.process(app);
    // At least one run; text that is not a number gives 0, raised to 1.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    PrivateXServer server(PrivateXServer::Kind::Monitors);
    if (!server.isRunning()) {
        std::fprintf(stderr, "bench_monitors: no X server with the dummy driver (xserver-xorg-video-dummy)\n");
        return 1;
    }
    server.addMode(QStringLiteral("DUMMY1"), QSize(1920, 1080));
    QString error;
    const std::unique_ptr<FirstFrameWatcher> watcher = FirstFrameWatcher::connect(&error);
    if (!watcher) {
        std::fprintf(stderr, "bench_monitors: %s\n", qPrintable(error));
        return 1;
    }
    StartedProgram::installCleanup();
    const QStringList preview { QStringLiteral(PREVIEW_PROGRAM), QStringLiteral("--fullscreen") };
    // One monitor: DUMMY1 off, leaving DUMMY0. Two monitors: DUMMY1 at 1366x768 to the right of
    // DUMMY0.
    const QString one = QStringLiteral("--output DUMMY1 --off");
    const QString two = QStringLiteral("--output DUMMY1 --mode 1366x768 --right-of DUMMY0");

    std::printf("First complete frame of %s on %s, 1920x1080 alone and beside 1366x768, %d runs each in turn\n",
        qPrintable(preview.join(QLatin1Char(' '))), qPrintable(watcher->displayName()), runs);
    // frames[0] holds the one-monitor times and frames[1] the two-monitor times.
    std::vector<double> frames[2];
    // runs + 1 rounds. Round 0 is a warm-up that is not counted, and within each round the layouts
    // alternate, so a passing load weighs on both.
    for (int i = 0; i <= runs; ++i) {
        for (int monitors = 1; monitors <= 2; ++monitors) {
            // The layout is set before each start, so the program starts on it.
            server.xrandr(words(monitors == 1 ? one : two));
            StartupLimits limits;
            // One window per monitor: with two monitors, the frame counted is the one with both
            // painted.
            limits.windows = monitors;
            const StartupRun run = watcher->measure(preview, limits);
            // Any failed start ends the benchmark with status 1.
            if (!run.ok) {
                std::fprintf(stderr, "bench_monitors: %s\n", qPrintable(run.failure));
                return 1;
            }
            std::printf("  %s %d monitor(s): %.1f ms\n", i == 0 ? "warm-up" : "run", monitors, run.firstFrameMs);
            if (i > 0)
                frames[monitors - 1].push_back(run.firstFrameMs);
        }
    }

    // Monitor changes while the screen is up: each from the xrandr command to the last window placed.
    server.xrandr(words(two));
    // Each change starts from the layout the previous one left, beginning side by side; the last
    // restores side by side, so every run of the five starts alike.
    const QList<QPair<QString, QString>> changes {
        { QStringLiteral("unplug the login monitor"), QStringLiteral("--output DUMMY0 --off") },
        { QStringLiteral("plug it back as primary"),
            QStringLiteral("--output DUMMY0 --mode 1920x1080 --pos 0x0 --primary --output DUMMY1 --right-of DUMMY0") },
        { QStringLiteral("make the other primary"), QStringLiteral("--output DUMMY1 --primary") },
        { QStringLiteral("mirror the two"), QStringLiteral("--output DUMMY1 --mode 1920x1080 --same-as DUMMY0") },
        { QStringLiteral("side by side again"),
            QStringLiteral("--output DUMMY1 --mode 1366x768 --right-of DUMMY0 --output DUMMY0 --primary") },
    };
    // One program stays up through all the changes.
    StartedProgram program(preview);
    PlacementWatch watch(program.pid());
    // Waits until the program has left its windows alone for 2 s, so that its start-up placements
    // do not count against the first change.
    watch.lastPlacement(Clock::now(), 2000);
    std::printf("\nMonitor changes, from the xrandr command to the last window placed:\n");
    std::vector<double> latencies;
    std::vector<std::vector<double>> byChange(changes.size());
    for (int i = 0; i < runs; ++i) {
        for (int c = 0; c < changes.size(); ++c) {
            // The clock starts before xrandr runs, so the command's own time is included.
            const Clock::time_point start = Clock::now();
            server.xrandr(words(changes.at(c).second));
            // lastPlacement returns only after 500 ms without placements, but that quiet time is
            // not part of ms. If no window moved, the result is start, which gives 0 ms.
            const double ms
                = std::chrono::duration<double, std::milli>(watch.lastPlacement(start, 500) - start).count();
            latencies.push_back(ms);
            byChange[c].push_back(ms);
        }
    }
    program.stop();
    std::printf("  %-26s %9s %9s\n", "", "median", "slowest");
    for (int c = 0; c < changes.size(); ++c)
        std::printf(
            "  %-26s %6.1f ms %6.1f ms\n", qPrintable(changes.at(c).first), median(byChange[c]), largest(byChange[c]));

    const double oneMedian = median(frames[0]);
    const double twoMedian = median(frames[1]);
    std::printf("\n%-34s %10s %10s\n", "", "measured", "goal");
    std::printf("%-34s %7.1f ms\n", "first frame, one monitor (median)", oneMedian);
    std::printf("%-34s %7.1f ms\n", "first frame, two monitors (median)", twoMedian);
    // The goal is printed beside the ratio, not compared. For example, 200 ms on one monitor and
    // 240 ms on two print 1.20x against 1.30x.
    std::printf("%-34s %9.2fx %9.2fx\n", "two against one", twoMedian / oneMedian, 1.3);
    std::printf("%-34s %7.1f ms %7.1f ms\n", "monitor change (median)", median(latencies), 250.0);
    std::printf("%-34s %7.1f ms %7.1f ms\n", "monitor change (slowest)", largest(latencies), 250.0);
    // Returns 0 whatever the figures are; the goals are only printed.
    return 0;
}
