// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// greetd-double SOCKET SCENARIO SECONDS -- PROGRAM [ARGUMENTS...]: plays greetd for the greeter
// PROGRAM from the scenario file; see GreetdDouble. Ends with the greeter, or ends it after
// SECONDS, or on SIGTERM. Exit status: 0 when the greeter made no fault, 1 when it did, 2 when
// the double could not run.
#include "GreetdDouble.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int termination[2] = { -1, -1 };

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(termination[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 6 || arguments.at(4) != QLatin1String("--")) {
        std::fprintf(stderr, "usage: greetd-double SOCKET SCENARIO SECONDS -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    QFile scenario(arguments.at(2));
    GreetdDouble greetd;
    if (!scenario.open(QIODevice::ReadOnly | QIODevice::Text)
        || !greetd.setScenario(QString::fromUtf8(scenario.readAll()).split(QLatin1Char('\n')))
        || !greetd.start(arguments.at(1), arguments.at(5), arguments.mid(6))) {
        std::fprintf(stderr, "greetd-double: %s\n", qPrintable(greetd.errorString()));
        return 2;
    }
    // The test ends the double, and the double its greeter.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, termination) == 0) {
        auto* notifier = new QSocketNotifier(termination[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &greetd, &GreetdDouble::stop);
        signal(SIGTERM, onTerminate);
    }
    QTimer::singleShot(arguments.at(3).toInt() * 1000, &greetd, [&greetd] {
        std::printf("fault: the greeter still runs at the end of the scenario's time\n");
        greetd.stop();
    });
    QObject::connect(&greetd, &GreetdDouble::finished, &app, [&] { app.exit(greetd.faults() ? 1 : 0); });
    return QCoreApplication::exec();
}
