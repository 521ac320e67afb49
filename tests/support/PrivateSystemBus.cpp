// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PrivateSystemBus.h"

#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <signal.h>
#include <sys/prctl.h>

namespace
{

/// The directory of this process's bus socket and configuration, kept for the process's life.
QTemporaryDir& busDir()
{
    // One directory for the whole process, made on the first call; QTemporaryDir removes it again
    // when it is destroyed at process exit. The socket and the configuration both live here, so
    // every PrivateSystemBus shares them.
    static QTemporaryDir dir;
    return dir;
}

QString busConfig()
{
    return busDir().filePath(QStringLiteral("bus.conf"));
}

QString busAddress()
{
    return QStringLiteral("unix:path=") + PrivateSystemBus::socket();
}

} // namespace

// This runs in the child between fork and exec. PR_SET_PDEATHSIG has the kernel send the child
// SIGTERM when its parent dies, so a crashed test leaves no daemon behind.
void TiedProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The process is asked to end, then killed after 3 s. It is then waited for without limit, so it
// is always reaped before the QProcess goes away.
ChildProcess::~ChildProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

// The wait loops until a whole line is buffered, because output may arrive in pieces. One deadline
// covers every wait, so the whole start takes at most 10 s, not 10 s per piece. Once the deadline
// has passed, remainingTime() is 0 and the next wait fails at once.
QByteArray ChildProcess::start(const QString& program, const QStringList& arguments)
{
    m_process.start(program, arguments);
    const QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            // Its complaints matter only when it fails (a daemon started as root also
            // reports that it may not raise its file limit).
            qWarning().noquote() << program << "did not start:" << m_process.errorString()
                                 << m_process.readAllStandardError();
            return {};
        }
    }
    return m_process.readLine().trimmed();
}

// This works like start(): a line already buffered before this call is returned ahead of the
// answer to @p line, and the result is empty when no line arrives within 10 s.
QByteArray ChildProcess::ask(const QByteArray& line)
{
    m_process.write(line + '\n');
    const QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return m_process.readLine().trimmed();
}

PrivateSystemBus::PrivateSystemBus()
{
    // The static runs the lambda once per process. DBUS_SYSTEM_BUS_ADDRESS is set before any bus
    // is connected, and later constructions reuse the same configuration file.
    static const bool prepared = [] {
        const QString config
            = QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress().toUtf8());
        // The socket path is escaped because it goes into the XML text of the listen element.
        return TestFiles::write(busConfig(), config.arg(socket().toHtmlEscaped()).toUtf8());
    }();
    Q_UNUSED(prepared)
}

// Members are destroyed in reverse order of declaration, which would end m_bus first. The explicit
// resets end the fake services before the daemon they are connected to.
PrivateSystemBus::~PrivateSystemBus()
{
    m_standIns.clear();
    m_logind.reset();
    m_bus.reset();
}

QString PrivateSystemBus::socket()
{
    return busDir().filePath(QStringLiteral("system_bus_socket"));
}

bool PrivateSystemBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        qWarning("dbus-daemon is missing (scripts/install-dependencies installs it)");
        return false;
    }
    // Calling start() again replaces m_bus, and the earlier daemon is ended by its destructor.
    m_bus = std::make_unique<ChildProcess>();
    // The daemon prints its address once it listens.
    const QByteArray address = m_bus->start(daemon,
        { QStringLiteral("--config-file=") + busConfig(), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address") });
    // The printed address may carry more after the socket path, such as the bus's guid, hence the
    // prefix test. An empty line from a timed-out start fails here too.
    if (!address.startsWith(busAddress().toUtf8())) {
        qWarning().noquote() << "the private bus listens elsewhere:" << address;
        return false;
    }
    return true;
}

QString PrivateSystemBus::address()
{
    return busAddress();
}

QByteArray PrivateSystemBus::logindSignal(const QByteArray& command)
{
    return m_logind ? m_logind->ask(command) : QByteArray();
}

// Replies are matched to methods by position, and any after the third are ignored. For example,
// replies {"yes", null, "na"} add CanSuspend=yes and CanHibernate=na.
bool PrivateSystemBus::startLogind(const QString& fakeLogind, const QStringList& replies, const QStringList& answers)
{
    const QStringList methods { QStringLiteral("CanSuspend"), QStringLiteral("CanHybridSleep"),
        QStringLiteral("CanHibernate") };
    // Like logind, it hands out a sleep inhibitor to whoever asks.
    QStringList arguments { busAddress(), QStringLiteral("org.freedesktop.login1"), QStringLiteral("Inhibit=fd") };
    for (int i = 0; i < replies.size() && i < methods.size(); ++i) {
        if (!replies.at(i).isNull())
            arguments << methods.at(i) + QLatin1Char('=') + replies.at(i);
    }
    arguments << answers;
    m_logind = std::make_unique<ChildProcess>();
    // It prints "ready" once it owns the name, so later calls never race its start.
    return m_logind->start(fakeLogind, arguments) == "ready";
}

bool PrivateSystemBus::startStandIn(const QString& fakeLogind, const QString& name, const QStringList& answers)
{
    // A failed start still stays in m_standIns, and is ended only when this bus is destroyed.
    m_standIns.push_back(std::make_unique<ChildProcess>());
    return m_standIns.back()->start(fakeLogind, QStringList { busAddress(), name } + answers) == "ready";
}
