// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FirstFrameWatcher.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <vector>

/// One program a comparison starts again and again, and what its runs gave.
struct ComparedProgram {
    QString label;
    QStringList command; ///< an absolute path and its arguments
    std::vector<StartupRun> runs;
    int failed = 0;

    /// The median of @p figure over the successful runs.
    double median(double StartupRun::*figure) const;
};

/**
 * Programs started in turn on the watcher's X server, each to its first painted frame: a warm-up
 * round unless told otherwise, then @p runs rounds, every run printed as it ends, and a table of
 * medians and spreads at the end. Returns false when a program had no successful run.
 */
bool compareStartups(FirstFrameWatcher& watcher, std::vector<ComparedProgram>& programs, int runs,
    const StartupLimits& limits, bool warmUp);

/// Prints "@p what: @p value is RATIO x @p reference's (goal at most LIMIT x: met)" and whether it was.
bool printGoal(const char* what, const ComparedProgram& program, const ComparedProgram& reference,
    double StartupRun::*figure, double limit);

/// Prints how much later @p program's first frame came than @p reference's, and whether that is within @p limitMs.
bool printDelayGoal(const ComparedProgram& program, const ComparedProgram& reference, double limitMs);
/// Prints the longest wait of @p program's GUI thread over its runs, and whether it is within @p limitMs.
bool printWaitGoal(const ComparedProgram& program, double limitMs);

class QCommandLineParser;

/// The options every start-up benchmark takes: --runs, --timeout and --settle.
struct StartupOptions {
    StartupOptions();
    void addTo(QCommandLineParser& parser) const;
    /// The values given; a value that is not a whole number in range ends the program with a message.
    int runs(const QCommandLineParser& parser) const;
    StartupLimits limits(const QCommandLineParser& parser) const;

    QCommandLineOption runsOption;
    QCommandLineOption timeoutOption;
    QCommandLineOption settleOption;
};

/// @p program as the path execv() takes, or an empty string when it names nothing runnable.
QString executablePath(const QString& program);
