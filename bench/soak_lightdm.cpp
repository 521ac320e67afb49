// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A long life at the login screen: the LightDM greeter against the project's double of the
// daemon, on an X server of its own, through many failed logins and expired-password changes
// typed with xdotool. Prints the greeter's resident memory and open descriptors as it goes and,
// at the end, their growth after the first 50 rounds next to the goals (RSS under 2 MiB more,
// descriptors constant). It takes long (each failure has the theme's 2 s pause), so it is
// not part of the test suite.
//
//   soak_lightdm [failures [changes [program]]]     1000, 100 and this build's greeter by default
//
// Another program (a script that runs the greeter under a heap profiler) shows where memory goes;
// the figures are then that program's.
#include "LightDmDaemonDouble.h"
#include "PrivateXServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using Daemon = LightDmDaemonDouble;

namespace
{

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double rssMiB = 0;
    int descriptors = 0;
};

Figures figuresOf(qint64 pid)
{
    Figures figures;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                figures.rssMiB = line.mid(6).simplified().split(' ').value(0).toDouble() / 1024;
        }
    }
    figures.descriptors = QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                              .size();
    return figures;
}

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

void type(const QString& text)
{
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text });
}

void key(const QString& name)
{
    xdotool({ QStringLiteral("key"), name });
}

/// Waits for @p id and says on standard error what went wrong when it does not come.
bool expect(Daemon& daemon, quint32 id, Daemon::Message* message = nullptr)
{
    if (daemon.waitFor(id, message))
        return true;
    std::fprintf(stderr, "soak_lightdm: %s\n", qPrintable(daemon.lastError()));
    return false;
}

/**
 * Types @p password and Return until a login starts: on a loaded machine the theme's pause may
 * not be over yet, and what is typed during it is dropped.
 */
bool submit(Daemon& daemon, const QString& password)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        key(QStringLiteral("ctrl+a"));
        key(QStringLiteral("BackSpace"));
        type(password);
        key(QStringLiteral("Return"));
        if (daemon.waitFor(Daemon::Authenticate, nullptr, 4000))
            return true;
    }
    return expect(daemon, Daemon::Authenticate);
}

/// A wrong password, answered by PAM's failure; then the theme's pause.
bool failedLogin(Daemon& daemon, int round)
{
    if (!submit(daemon, QStringLiteral("Wrong-Pass-%1").arg(round)))
        return false;
    daemon.prompt(
        daemon.latestSequence(), daemon.latestUser(), { { Daemon::SecretPrompt, QStringLiteral("Password: ") } });
    if (!expect(daemon, Daemon::ContinueAuthentication))
        return false;
    daemon.endAuthentication(daemon.latestSequence(), daemon.latestUser(), Daemon::AuthenticationFailed);
    wait(2200);
    return true;
}

/// An expired password changed in the dialog; PAM then refuses the login all the same.
bool expiredChange(Daemon& daemon, int round)
{
    if (!submit(daemon, QStringLiteral("Old-Pass-%1").arg(round)))
        return false;
    daemon.prompt(
        daemon.latestSequence(), daemon.latestUser(), { { Daemon::SecretPrompt, QStringLiteral("Password: ") } });
    if (!expect(daemon, Daemon::ContinueAuthentication))
        return false;
    daemon.prompt(daemon.latestSequence(), daemon.latestUser(),
        { { Daemon::InfoMessage, QStringLiteral("You are required to change your password immediately") },
            { Daemon::SecretPrompt, QStringLiteral("New password: ") } });
    wait(600);
    key(QStringLiteral("Return"));
    wait(600);
    const QString fresh = QStringLiteral("Fresh-Pass-%1").arg(round);
    type(fresh);
    key(QStringLiteral("Tab"));
    type(fresh);
    key(QStringLiteral("Return"));
    if (!expect(daemon, Daemon::ContinueAuthentication))
        return false;
    daemon.prompt(daemon.latestSequence(), daemon.latestUser(),
        { { Daemon::SecretPrompt, QStringLiteral("Retype new password: ") } });
    if (!expect(daemon, Daemon::ContinueAuthentication))
        return false;
    daemon.endAuthentication(daemon.latestSequence(), daemon.latestUser(), Daemon::AuthenticationFailed);
    wait(2200);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int failures = arguments.value(1, QStringLiteral("1000")).toInt();
    const int changes = arguments.value(2, QStringLiteral("100")).toInt();
    const QString program = arguments.value(3, QStringLiteral(GREETER_PROGRAM));

    PrivateXServer xserver;
    QTemporaryDir home;
    if (!xserver.isRunning() || !home.isValid()) {
        std::fprintf(stderr, "soak_lightdm: no X server or temporary directory of its own\n");
        return 1;
    }
    QProcessEnvironment environment = Daemon::greeterEnvironment(home.path());
    environment.insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), QStringLiteral(SYSTEM_ROOT));

    Daemon daemon;
    daemon.setHints({ { QStringLiteral("hide-users"), QStringLiteral("true") } });
    if (!daemon.start(program, QStringList(), environment) || !expect(daemon, Daemon::Connect))
        return 1;
    wait(3000);
    type(QStringLiteral("kim"));
    key(QStringLiteral("Tab"));

    std::printf("%8s %10s %12s %8s\n", "round", "kind", "RSS MiB", "fds");
    const int rounds = failures + changes;
    // The password changes are spread evenly among the failures.
    const int every = changes > 0 ? std::max(1, rounds / changes) : rounds + 1;
    Figures first, afterWarmUp, last, peak;
    int changed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= rounds; ++round) {
        const bool change = changed < changes && round % every == 0;
        const bool ok = change ? expiredChange(daemon, round) : failedLogin(daemon, round);
        if (!ok || !daemon.isRunning()) {
            std::printf("round %d: the greeter %s\n", round, daemon.isRunning() ? "stopped answering" : "is gone");
            return 1;
        }
        changed += change;
        const Figures now = figuresOf(daemon.processId());
        if (round == 1)
            first = now;
        if (round == std::min(50, rounds))
            afterWarmUp = now;
        peak.rssMiB = std::max(peak.rssMiB, now.rssMiB);
        peak.descriptors = std::max(peak.descriptors, now.descriptors);
        last = now;
        if (round % 50 == 0 || round == 1)
            std::printf("%8d %10s %12.1f %8d\n", round, change ? "change" : "failure", now.rssMiB, now.descriptors);
        std::fflush(stdout);
    }

    std::printf("\n%d failed logins and %d password changes in %.0f s; the greeter runs on.\n", failures, changed,
        clock.elapsed() / 1000.0);
    std::printf("%-34s %10s %10s %10s %10s\n", "", "round 1", "round 50", "last", "peak");
    std::printf(
        "%-34s %10.1f %10.1f %10.1f %10.1f\n", "RSS MiB", first.rssMiB, afterWarmUp.rssMiB, last.rssMiB, peak.rssMiB);
    std::printf("%-34s %10d %10d %10d %10d\n", "open descriptors", first.descriptors, afterWarmUp.descriptors,
        last.descriptors, peak.descriptors);
    const double growth = last.rssMiB - afterWarmUp.rssMiB;
    std::printf("RSS growth after round 50: %.2f MiB (goal under 2 MiB: %s)\n", growth, growth < 2 ? "met" : "MISSED");
    std::printf("descriptors after round 50: %d -> %d (goal constant: %s)\n", afterWarmUp.descriptors, last.descriptors,
        afterWarmUp.descriptors == last.descriptors ? "met" : "MISSED");
    daemon.stop();
    return 0;
}
