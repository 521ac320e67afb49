// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The least of LightDM's daemon a greeter needs to show its screen: it starts the greeter given on
// its command line with the daemon's two pipes, answers its CONNECT and ends when the greeter ends.
// bench_greeters starts every LightDM greeter it times through it.
#include "LightDmDaemonDouble.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: daemon_stub GREETER [ARGUMENTS...]\n");
        return 2;
    }
    const QString greeter = arguments.takeFirst();
    LightDmDaemonDouble daemon;
    if (!daemon.start(greeter, arguments)) {
        std::fprintf(stderr, "daemon_stub: %s\n", qPrintable(daemon.lastError()));
        return 1;
    }
    // Answers CONNECT by itself; what the greeter prints is told when it ends.
    QTimer::singleShot(0, &daemon, [&daemon, &app] {
        daemon.waitForFinished(24 * 3600 * 1000);
        std::fwrite(daemon.output().constData(), 1, size_t(daemon.output().size()), stderr);
        app.exit(daemon.exitCode());
    });
    return app.exec();
}
