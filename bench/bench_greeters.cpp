// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The LightDM greeter and the preview from their start to their first painted frame, and their
// peak RSS, side by side with the GTK greeter Debian ships and with the floor of a Qt Widgets
// program: a 100-widget Designer form loaded with QUiLoader, without GL integration or Designer
// plug-ins. Every LightDM greeter is started by the same stand-in for the daemon, which answers
// its CONNECT; all run in turn on the X server of DISPLAY (see bench_startup).
//
//   bench_greeters [--runs N] [--timeout S] [--settle MS]
//
// lightdm-gtk-greeter and slick-greeter are measured where they are installed
// (apt-get install --no-install-recommends lightdm-gtk-greeter starts no service).
#include "startup/FirstFrameWatcher.h"
#include "startup/StartedProgram.h"
#include "startup/StartupComparison.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the LightDM greeter and the preview to their first painted frame next to "
                       "lightdm-gtk-greeter and a bare Qt Widgets floor, on the X server of DISPLAY."));
    parser.addHelpOption();
    const StartupOptions options;
    options.addTo(parser);
    parser.process(app);
    const StartupLimits limits = options.limits(parser);

    // A greeter's home of its own; no session bus, as under LightDM.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_greeters: no temporary home: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    const QStringList greeterEnvironment { QStringLiteral("/usr/bin/env"), QStringLiteral("-u"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("HOME=") + home.path(),
        QStringLiteral("XDG_RUNTIME_DIR=") + home.path() };
    const auto underDaemon = [&](const QString& greeter, const QStringList& extra = QStringList()) {
        return greeterEnvironment + extra + QStringList { QStringLiteral(DAEMON_STUB_PROGRAM), greeter };
    };

    std::vector<ComparedProgram> programs {
        { QStringLiteral("Qt floor"), { QStringLiteral(BARE_FORM_PROGRAM), QStringLiteral("--lean") }, {}, 0 },
        { QStringLiteral("vestibule-lightdm-greeter"),
            underDaemon(QStringLiteral(GREETER_PROGRAM),
                { QStringLiteral("VESTIBULE_SYSTEM_ROOT=") + QStringLiteral(SYSTEM_ROOT) }),
            {}, 0 },
        { QStringLiteral("vestibule-preview"), { QStringLiteral(PREVIEW_PROGRAM), QStringLiteral("--fullscreen") }, {},
            0 },
    };
    const ComparedProgram* gtk = nullptr;
    for (const char* peer : { "/usr/sbin/lightdm-gtk-greeter", "/usr/sbin/slick-greeter" }) {
        if (executablePath(QString::fromLatin1(peer)).isEmpty()) {
            std::printf("(%s is not installed: not measured)\n", peer);
            continue;
        }
        programs.push_back(
            { QString::fromLatin1(peer).section(QLatin1Char('/'), -1), underDaemon(QString::fromLatin1(peer)), {}, 0 });
    }

    QString error;
    const std::unique_ptr<FirstFrameWatcher> watcher = FirstFrameWatcher::connect(&error);
    if (!watcher) {
        std::fprintf(stderr, "bench_greeters: %s\n", qPrintable(error));
        return 1;
    }
    StartedProgram::installCleanup();
    if (!compareStartups(*watcher, programs, options.runs(parser), limits, true))
        return 1;

    const ComparedProgram& floor = programs[0];
    const ComparedProgram& greeter = programs[1];
    const ComparedProgram& preview = programs[2];
    for (const ComparedProgram& program : programs) {
        if (program.label == QLatin1String("lightdm-gtk-greeter"))
            gtk = &program;
    }
    std::printf("\nGoals, medians:\n");
    bool met = true;
    if (gtk)
        met &= printGoal("first frame", greeter, *gtk, &StartupRun::firstFrameMs, 1);
    met &= printGoal("first frame", greeter, floor, &StartupRun::firstFrameMs, 2);
    met &= printGoal("peak RSS", greeter, floor, &StartupRun::peakRssMiB, 1.6);
    met &= printGoal("first frame", preview, floor, &StartupRun::firstFrameMs, 2);
    met &= printGoal("peak RSS", preview, floor, &StartupRun::peakRssMiB, 2);
    std::printf("%s\n", met ? "Every goal is met." : "Some goals are missed.");
    return 0;
}
