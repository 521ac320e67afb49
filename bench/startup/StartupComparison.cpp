// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StartupComparison.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// Median, minimum and maximum of one figure over a set of runs; all three are zero when there are
// no runs.
struct Spread {
    double median = 0, min = 0, max = 0;
};

// Collects the figure through a pointer to member and sorts the values. With an even count the
// median is the mean of the two middle values: [3, 5, 8, 10] gives 6.5, while [3, 5, 8] gives 5.
Spread spread(const std::vector<StartupRun>& runs, double StartupRun::*figure)
{
    std::vector<double> values;
    for (const StartupRun& run : runs)
        values.push_back(run.*figure);
    if (values.empty())
        return Spread();
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return { median, values.front(), values.back() };
}

/// The worst wait of the GUI thread over all runs; an unanswered ping (-1) is worse than any.
double longestWaitOf(const ComparedProgram& program)
{
    double longest = 0;
    for (const StartupRun& run : program.runs)
        longest = run.longestWaitMs < 0 || longest < 0 ? -1 : std::max(longest, run.longestWaitMs);
    return longest;
}

// @p when is "warm-up" or "run N"; the GUI wait column appears only for successful runs that were
// probed.
void printRun(const ComparedProgram& program, const StartupRun& run, const char* when)
{
    if (run.ok && run.probed)
        std::printf("  %-8s %-26s mapped %7.1f ms  first frame %7.1f ms  peak RSS %6.1f MiB  GUI wait %4.0f ms\n", when,
            qPrintable(program.label), run.mappedMs, run.firstFrameMs, run.peakRssMiB, run.longestWaitMs);
    else if (run.ok)
        std::printf("  %-8s %-26s mapped %7.1f ms  first frame %7.1f ms  peak RSS %6.1f MiB\n", when,
            qPrintable(program.label), run.mappedMs, run.firstFrameMs, run.peakRssMiB);
    else
        std::printf("  %-8s %-26s FAILED: %s\n", when, qPrintable(program.label), qPrintable(run.failure));
    // Flushing shows each run as it ends, even when stdout is a pipe.
    std::fflush(stdout);
}

// Parses the option as an integer; a value that does not parse or falls below @p minimum exits
// with status 1 and names the option's first name. For example, "--runs 0" ends the program.
int wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int minimum)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < minimum) {
        std::fprintf(stderr, "%s: --%s takes a whole number of at least %d, not \"%s\"\n",
            qPrintable(QCoreApplication::applicationName()), qPrintable(option.names().first()), minimum,
            qPrintable(parser.value(option)));
        std::exit(1);
    }
    return value;
}

} // namespace

StartupOptions::StartupOptions()
    : runsOption(QStringLiteral("runs"), QStringLiteral("Measured runs of each program."), QStringLiteral("n"),
        QStringLiteral("10"))
    , timeoutOption(QStringLiteral("timeout"),
          QStringLiteral("Seconds a program has to map and paint its window before the run fails."),
          QStringLiteral("seconds"), QStringLiteral("20"))
    , settleOption(QStringLiteral("settle"),
          QStringLiteral("Milliseconds a program runs after its first frame before its peak RSS is read."),
          QStringLiteral("ms"), QStringLiteral("300"))
{
}

void StartupOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({ runsOption, timeoutOption, settleOption });
}

int StartupOptions::runs(const QCommandLineParser& parser) const
{
    return wholeNumber(parser, runsOption, 1);
}

StartupLimits StartupOptions::limits(const QCommandLineParser& parser) const
{
    StartupLimits limits;
    // The timeout is given in seconds and stored in ms, with a minimum of 1, so it is at least
    // 1000 ms; the settle time may be 0. The windows and probeMs fields keep their StartupLimits
    // defaults.
    limits.timeoutMs = wholeNumber(parser, timeoutOption, 1) * 1000;
    limits.settleMs = wholeNumber(parser, settleOption, 0);
    return limits;
}

double ComparedProgram::median(double StartupRun::*figure) const
{
    // compareStartups puts only successful runs into runs, so the median ignores failures.
    return spread(runs, figure).median;
}

bool compareStartups(FirstFrameWatcher& watcher, std::vector<ComparedProgram>& programs, int runs,
    const StartupLimits& limits, bool warmUp)
{
    const QSize screen = watcher.screenSize();
    std::printf("Start to first painted frame on %s (%dx%d); runs of each program in turn: %d%s\n",
        qPrintable(watcher.displayName()), screen.width(), screen.height(), runs,
        warmUp ? ", after one warm-up run each" : "");
    for (const ComparedProgram& program : programs)
        std::printf("  %-26s %s\n", qPrintable(program.label), qPrintable(program.command.join(QLatin1Char(' '))));

    // Warm-up results are printed but not kept, so they affect neither the medians nor the failure
    // counts.
    if (warmUp)
        for (ComparedProgram& program : programs)
            printRun(program, watcher.measure(program.command, limits), "warm-up");
    // Each round starts every program once, in list order, rather than running all of one
    // program's runs in a row.
    for (int i = 1; i <= runs; ++i) {
        for (ComparedProgram& program : programs) {
            const StartupRun run = watcher.measure(program.command, limits);
            printRun(program, run, qPrintable(QStringLiteral("run %1").arg(i)));
            if (run.ok)
                program.runs.push_back(run);
            else
                ++program.failed;
        }
    }

    std::printf("\n%-26s %26s  %8s  %26s  %8s\n", "", "first frame ms", "mapped", "peak RSS MiB", "GUI wait");
    std::printf("%-26s %8s %8s %8s  %8s  %8s %8s %8s  %8s  %s\n", "program", "median", "min", "max", "median", "median",
        "min", "max", "max ms", "window, failed runs");
    bool allMeasured = true;
    for (const ComparedProgram& program : programs) {
        if (program.runs.empty()) {
            // When no run succeeded, all @p runs runs failed, so that count is printed as the
            // failure count.
            std::printf("%-26s no run succeeded (%d failed)\n", qPrintable(program.label), runs);
            allMeasured = false;
            continue;
        }
        const Spread frame = spread(program.runs, &StartupRun::firstFrameMs);
        const Spread mapped = spread(program.runs, &StartupRun::mappedMs);
        const Spread rss = spread(program.runs, &StartupRun::peakRssMiB);
        // The window size comes from the last successful run and is flagged when it differs from
        // the screen's size.
        const QSize window = program.runs.back().window;
        const double longestWait = longestWaitOf(program);
        std::printf("%-26s %8.1f %8.1f %8.1f  %8.1f  %8.1f %8.1f %8.1f  %8.0f  %dx%d%s, %d\n",
            qPrintable(program.label), frame.median, frame.min, frame.max, mapped.median, rss.median, rss.min, rss.max,
            longestWait, window.width(), window.height(), window == screen ? "" : " (not the screen's size)",
            program.failed);
    }
    return allMeasured;
}

bool printGoal(const char* what, const ComparedProgram& program, const ComparedProgram& reference,
    double StartupRun::*figure, double limit)
{
    // A ratio of medians, for example 1.25 against a limit of 1.5, which is met.
    const double ratio = program.median(figure) / reference.median(figure);
    const bool met = ratio <= limit;
    std::printf("  %-26s %-12s %5.2fx %s's (goal at most %.1fx: %s)\n", qPrintable(program.label), what, ratio,
        qPrintable(reference.label), limit, met ? "met" : "MISSED");
    return met;
}

bool printDelayGoal(const ComparedProgram& program, const ComparedProgram& reference, double limitMs)
{
    // Positive when @p program paints later than the reference: 412.0 - 380.5 gives +31.5 ms.
    const double delay = program.median(&StartupRun::firstFrameMs) - reference.median(&StartupRun::firstFrameMs);
    const bool met = delay <= limitMs;
    std::printf("  %-26s %-12s %+6.1f ms after %s's (goal at most %+.0f ms: %s)\n", qPrintable(program.label),
        "first frame", delay, qPrintable(reference.label), limitMs, met ? "met" : "MISSED");
    return met;
}

bool printWaitGoal(const ComparedProgram& program, double limitMs)
{
    const double longest = longestWaitOf(program);
    // An unanswered ping (-1) misses the goal whatever the limit.
    const bool met = longest >= 0 && longest <= limitMs;
    std::printf("  %-26s %-12s %6.0f ms at most, after the first frame (goal at most %.0f ms: %s)\n",
        qPrintable(program.label), "GUI wait", longest, limitMs, met ? "met" : "MISSED");
    return met;
}

QString executablePath(const QString& program)
{
    // A name containing a slash is used as a path as it stands, with a relative one resolved by
    // absoluteFilePath; any other name is searched in PATH, and findExecutable returns an empty
    // string when nothing matches.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}
