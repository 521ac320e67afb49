// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Cold start of a login screen host to its first painted frame, and its peak RSS, next to a
// bare Qt Widgets program that loads a 100-widget Designer form with QUiLoader and shows it
// full screen. Both are started and watched from outside on the X server of DISPLAY (see
// FirstFrameWatcher); their runs alternate, so that a load that comes and goes on the machine
// weighs on both alike.
//
//   bench_startup [--runs N] [--timeout S] [--settle MS] [--no-warm-up] [--greeter-malloc]
//                 [program [arguments...]]
//
// Without a program it measures this build tree's vestibule-preview --fullscreen when that has
// been built. The page cache is warm for every counted run ("cold" is a new process, not a
// cold disk): the first run of each program only fills it. With --greeter-malloc the program
// runs a second time in each round with the malloc settings the LightDM greeter gives itself
// (freed memory overwritten, no per-thread cache), so that their cost shows side by side.
#include "ProcessGuard.h"
#include "startup/FirstFrameWatcher.h"
#include "startup/StartedProgram.h"
#include "startup/StartupComparison.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times a program from its start to its first painted frame and reads its peak RSS, next to a bare "
        "Qt Widgets program that shows a 100-widget Designer form full screen, on the X server of DISPLAY."));
    parser.addHelpOption();
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const StartupOptions options;
    options.addTo(parser);
    const QCommandLineOption noWarmUpOption(QStringLiteral("no-warm-up"),
        QStringLiteral("Count the first run of each program too (by default it only fills the page cache)."));
    const QCommandLineOption greeterMallocOption(QStringLiteral("greeter-malloc"),
        QStringLiteral("Also run the program with the LightDM greeter's malloc settings."));
    parser.addOptions({ noWarmUpOption, greeterMallocOption });
    parser.addPositionalArgument(QStringLiteral("program"),
        QStringLiteral("The program to measure and its arguments; by default this build's "
                       "vestibule-preview --fullscreen when it has been built."),
        QStringLiteral("[program [arguments...]]"));
    parser.process(app);
    const int runs = options.runs(parser);
    const StartupLimits limits = options.limits(parser);

    std::vector<ComparedProgram> programs { { QStringLiteral("bare form"), { QStringLiteral(BARE_FORM_PROGRAM) }, {},
        0 } };
    QStringList command = parser.positionalArguments();
    if (command.isEmpty() && QFileInfo(QStringLiteral(PREVIEW_PROGRAM)).isExecutable())
        command = QStringList { QStringLiteral(PREVIEW_PROGRAM), QStringLiteral("--fullscreen") };
    if (!command.isEmpty()) {
        const QString path = executablePath(command.first());
        if (path.isEmpty()) {
            std::fprintf(stderr, "bench_startup: %s is not a program that can be run\n", qPrintable(command.first()));
            return 1;
        }
        const QString label = QFileInfo(path).fileName();
        command.first() = path;
        programs.push_back({ label, command, {}, 0 });
        if (parser.isSet(greeterMallocOption))
            programs.push_back({ label + QStringLiteral("+malloc"),
                QStringList { QStringLiteral("/usr/bin/env"),
                    QStringLiteral("GLIBC_TUNABLES=") + QLatin1String(ProcessGuard::scrubbingTunables) }
                    + command,
                {}, 0 });
    }

    QString error;
    const std::unique_ptr<FirstFrameWatcher> watcher = FirstFrameWatcher::connect(&error);
    if (!watcher) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
        return 1;
    }
    StartedProgram::installCleanup();

    if (programs.size() == 1)
        std::printf("(no program to compare: %s is not built and none was given)\n", PREVIEW_PROGRAM);
    const bool allMeasured = compareStartups(*watcher, programs, runs, limits, !parser.isSet(noWarmUpOption));
    for (size_t i = 1; i < programs.size() && allMeasured; ++i) {
        std::printf("\n%s against the bare program, medians:\n", qPrintable(programs[i].label));
        printGoal("first frame", programs[i], programs[0], &StartupRun::firstFrameMs, 2);
        printGoal("peak RSS", programs[i], programs[0], &StartupRun::peakRssMiB, 2);
    }
    const QSize screen = watcher->screenSize();
    if (programs.size() >= 2 && allMeasured) {
        for (const ComparedProgram& program : programs)
            if (program.runs.back().window != screen)
                std::printf("  (%s painted its first frame at %dx%d, not over the whole screen: the goals are not "
                            "measured)\n",
                    qPrintable(program.label), program.runs.back().window.width(), program.runs.back().window.height());
    }
    return allMeasured ? 0 : 1;
}
