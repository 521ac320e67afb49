// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The LightDM greeter and the preview from their start to their first painted frame, and their
// peak RSS, side by side with the GTK greeter Debian ships and with the floor of a Qt Widgets
// program: a 100-widget Designer form loaded with QUiLoader, without GL integration or Designer
// plug-ins. Every LightDM greeter is started by the same stand-in for the daemon, which answers
// its CONNECT (ours by the command of its desktop file, as LightDM does); all run in turn on the
// X server of DISPLAY (see bench_startup). After its first frame each window is pinged for a
// second: the longest wait is how long its GUI thread stalled.
//
// The LightDM greeter starts from the backgrounds its first run kept, as it does under LightDM;
// a row of its own starts it each time with an empty cache.
//
// The LightDM greeter is also started where the machine keeps it waiting: a user directory of 25
// accounts that answers in 50 ms an entry or never (a preloaded getpwent over nss_wrapper), and
// a system bus on which AccountsService and logind own their names and never answer.
//
//   bench_greeters [--runs N] [--timeout S] [--settle MS]
//
// lightdm-gtk-greeter and slick-greeter are measured where they are installed
// (apt-get install --no-install-recommends lightdm-gtk-greeter starts no service).
#include "PrivateSystemBus.h"
#include "startup/FirstFrameWatcher.h"
#include "startup/StartedProgram.h"
#include "startup/StartupComparison.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    StartupLimits limits = options.limits(parser);
    limits.probeMs = 1000;

    // A greeter's home of its own, kept over all runs as LightDM's is, with the greeter's cache
    // in it; no session bus, as under LightDM.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_greeters: no temporary home: %s\n", qPrintable(home.errorString()));
        return 1;
    }
    // No system bus unless a row brings its own, as on this machine class.
    const QStringList greeterEnvironment { QStringLiteral("/usr/bin/env"), QStringLiteral("-u"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("-u"), QStringLiteral("XDG_CACHE_HOME"),
        QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_RUNTIME_DIR=") + home.path(),
        QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus") };
    const auto underDaemon = [&](const QString& greeter, const QStringList& extra = QStringList()) {
        return greeterEnvironment + extra + QStringList { QStringLiteral(DAEMON_STUB_PROGRAM), greeter };
    };
    // Ours as LightDM starts it: by the command of its desktop file, here from the build tree.
    QFile desktop(QStringLiteral(GREETER_DESKTOP_FILE));
    QStringList exec;
    if (desktop.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : desktop.readAll().split('\n')) {
            if (line.startsWith("Exec="))
                exec = QString::fromUtf8(line.mid(5)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    if (exec.isEmpty() || exec.last() != QLatin1String("vestibule-lightdm-greeter")) {
        std::fprintf(stderr, "bench_greeters: %s has no Exec line that starts the greeter\n", GREETER_DESKTOP_FILE);
        return 1;
    }
    exec.first() = executablePath(exec.first());
    exec.last() = QStringLiteral(GREETER_PROGRAM);
    const auto ours = [&](const QStringList& extra) {
        return greeterEnvironment + extra + QStringList { QStringLiteral(DAEMON_STUB_PROGRAM) } + exec;
    };
    const QString systemRoot = QStringLiteral("VESTIBULE_SYSTEM_ROOT=") + QStringLiteral(SYSTEM_ROOT);

    // The directory: nobody in the passwd file, 25 people in the user database.
    QByteArray people;
    for (int i = 1; i <= 25; ++i)
        people += QStringLiteral("user%1:x:%2:100:User %1:/nonexistent:/bin/bash\n").arg(i).arg(2000 + i).toUtf8();
    QFile database(home.filePath(QStringLiteral("nss-passwd")));
    QFile groups(home.filePath(QStringLiteral("nss-group")));
    if (!database.open(QIODevice::WriteOnly) || database.write(people) != people.size()
        || !groups.open(QIODevice::WriteOnly) || groups.write("users:x:100:\n") < 0) {
        std::fprintf(stderr, "bench_greeters: cannot write the user database in %s\n", qPrintable(home.path()));
        return 1;
    }
    database.close();
    groups.close();
    const auto directory = [&](const char* delay) {
        return QStringList { systemRoot, QStringLiteral("LD_PRELOAD=" SLOW_GETPWENT_LIBRARY ":" NSS_WRAPPER_LIBRARY),
            QStringLiteral("SLOW_GETPWENT_MS=") + QLatin1String(delay),
            QStringLiteral("NSS_WRAPPER_PASSWD=") + database.fileName(),
            QStringLiteral("NSS_WRAPPER_GROUP=") + groups.fileName(),
            QStringLiteral("NSS_WRAPPER_DISABLE_DEEPBIND=1") };
    };
    // The silent bus.
    PrivateSystemBus bus;
    if (!bus.start()
        || !bus.startStandIn(
            QStringLiteral(FAKE_LOGIN1), QStringLiteral("org.freedesktop.login1"), { QStringLiteral("*=silent") })
        || !bus.startStandIn(
            QStringLiteral(FAKE_LOGIN1), QStringLiteral("org.freedesktop.Accounts"), { QStringLiteral("*=silent") })) {
        std::fprintf(stderr, "bench_greeters: no private system bus with silent services\n");
        return 1;
    }

    std::vector<ComparedProgram> programs {
        { QStringLiteral("Qt floor"), { QStringLiteral(BARE_FORM_PROGRAM), QStringLiteral("--lean") }, {}, 0 },
        { QStringLiteral("vestibule-lightdm-greeter"), ours({ systemRoot }), {}, 0 },
        { QStringLiteral("vestibule-preview"), { QStringLiteral(PREVIEW_PROGRAM), QStringLiteral("--fullscreen") }, {},
            0 },
        { QStringLiteral("greeter, directory 50 ms"), ours(directory("50")), {}, 0 },
        { QStringLiteral("greeter, directory never"), ours(directory("never")), {}, 0 },
        { QStringLiteral("greeter, silent bus"),
            ours({ systemRoot, QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + PrivateSystemBus::address() }), {}, 0 },
        // Every run a first start: the backgrounds are composed and written down after the frame.
        { QStringLiteral("greeter, first start"),
            ours({ systemRoot, QStringLiteral("XDG_CACHE_HOME=") + home.filePath(QStringLiteral("first-start")),
                QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                QStringLiteral(R"(rm -rf "$XDG_CACHE_HOME" && exec "$@")"), QStringLiteral("sh") }),
            {}, 0 },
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
    // The runs after the warm-up start from the backgrounds it composed.
    const QDir backgrounds(home.filePath(QStringLiteral(".cache/vestibule/backgrounds")));
    std::printf("\nBackgrounds kept in the greeter's cache: %d\n", int(backgrounds.entryList(QDir::Files).size()));
    std::printf("\nGoals, medians:\n");
    bool met = true;
    if (gtk)
        met &= printGoal("first frame", greeter, *gtk, &StartupRun::firstFrameMs, 1);
    met &= printGoal("first frame", greeter, floor, &StartupRun::firstFrameMs, 2);
    met &= printGoal("peak RSS", greeter, floor, &StartupRun::peakRssMiB, 1.6);
    met &= printGoal("first frame", preview, floor, &StartupRun::firstFrameMs, 2);
    met &= printGoal("peak RSS", preview, floor, &StartupRun::peakRssMiB, 2);
    for (size_t waiting = 3; waiting < 6; ++waiting)
        met &= printDelayGoal(programs[waiting], greeter, 50);
    for (size_t i = 1; i < 7; ++i)
        met &= printWaitGoal(programs[i], 50);
    std::printf("%s\n", met ? "Every goal is met." : "Some goals are missed.");
    return 0;
}
