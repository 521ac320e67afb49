// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreetdGreeter.h"

#include "GreetdBackend.h"
#include "HostReport.h"
#include "LogindSeat.h"
#include "SystemPaths.h"
#include "UsersManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace
{

// The key in the options' own section naming the X wrapper; program() lists it among the settings
// it documents.
const QString wrapperKey = QStringLiteral("xsession-wrapper");

QString wrapperOf(const GreeterOptions& options)
{
    // A blank or whitespace-only value falls back to the default wrapper.
    const QString wrapper = options.own.value(wrapperKey).trimmed();
    return wrapper.isEmpty() ? GreetdSessions::defaultWrapper() : wrapper;
}

} // namespace

// Members are built in declaration order: the session directories are read here, and the
// last-session and last-user files live under stateDir().
GreetdGreeter::GreetdGreeter(const GreeterOptions& options, QObject* parent)
    : QObject(parent)
    , m_sessions(SystemPaths::resolve(QStringLiteral("/usr/share/wayland-sessions")),
          SystemPaths::resolve(QStringLiteral("/usr/share/xsessions")), wrapperOf(options))
    , m_lastSessions(stateDir() + QStringLiteral("/last-sessions"))
    , m_screen(options, stateDir() + QStringLiteral("/prev-user.ini"))
{
    connect(&m_connection, &GreetdConnection::lost, this, &GreetdGreeter::onLost);
    // A started session makes the greeter save the choice and leave.
    connect(&m_screen.host(), &GreeterHost::sessionStarted, this, &GreetdGreeter::onSessionStarted);
}

GreetdGreeter::~GreetdGreeter() = default;

GreeterProgram GreetdGreeter::program()
{
    return { QStringLiteral("vestibule-greetd-greeter"),
        QStringLiteral("The login screen of the vestibule toolkit, run by greetd as its greeter."),
        QStringLiteral("/etc/greetd/vestibule-greeter.conf"),
        { qMakePair(wrapperKey,
            QStringLiteral("the command that starts an X session's server and runs the session's\n"
                           "command line after it (default \"%1\"); without it installed only\n"
                           "Wayland sessions are offered")
                .arg(GreetdSessions::defaultWrapper())) } };
}

QString GreetdGreeter::stateDir()
{
    return SystemPaths::resolve(QStringLiteral("/var/lib/vestibule/greetd"));
}

bool GreetdGreeter::start()
{
    // Set by greetd for the greeter it runs; without it there is nothing to connect to.
    const QString socket = qEnvironmentVariable("GREETD_SOCK");
    if (socket.isEmpty()) {
        reportOnStderr(QStringLiteral("GREETD_SOCK is not set: the greeter must be started by greetd"));
        return false;
    }
    if (!m_connection.open(socket)) {
        reportOnStderr(QStringLiteral("cannot connect to greetd at %1: %2").arg(socket, m_connection.errorString()));
        return false;
    }
    // A greeter that ended in the middle of a login leaves greetd with a session that refuses
    // every other until it is cancelled.
    m_connection.cancelSession();
    if (!m_sessions.notice().isEmpty())
        reportOnStderr(m_sessions.notice());
    // read() returns the reason on failure; the greeter still starts, with the last sessions
    // unknown.
    const QString unread = m_lastSessions.read();
    if (!unread.isEmpty())
        reportOnStderr(QStringLiteral("the users' last sessions cannot be read: %1").arg(unread));
    return m_screen.show(
        setup(),
        [this](GreeterManagers* managers) -> std::unique_ptr<HostBackend> {
            // The backend shares this greeter's connection and sessions and looks up last sessions
            // through the lambda, which captures this.
            return std::make_unique<GreetdBackend>(
                m_connection, m_sessions,
                [this](const QString& user) {
                    // The greeter's own store first, then whatever the screen itself recorded.
                    const QString last = m_lastSessions.lastSession(user);
                    return last.isEmpty() ? m_screen.lastSession(user) : last;
                },
                managers);
        },
        &LogindSeat::canPowerOff);
}

HostSetup GreetdGreeter::setup()
{
    HostSetup setup = m_screen.machineSetup();
    setup.sessions = m_sessions.sessions();
    setup.hostname = QSysInfo::machineHostName();
    // With no accounts listed, the name has to be typed.
    setup.firstScreen = setup.accounts.isEmpty() ? UsersManager::EnterUsernameScreen : UsersManager::AutoScreen;
    // greetd has no console login, no XDMCP chooser and does not restart the X server on request.
    setup.console = false;
    // Switching displays is offered only when logind reports terminals.
    setup.connection.switchDisplayAvailable = LogindSeat::hasTerminals();
    return setup;
}

void GreetdGreeter::onSessionStarted(const QString& user, const QString& session)
{
    // A failure to save is only reported; it does not keep the greeter from exiting.
    const QString unwritten = m_lastSessions.remember(user, session);
    if (!unwritten.isEmpty())
        reportOnStderr(QStringLiteral("the last session of %1 cannot be kept: %2").arg(user, unwritten));
    // greetd starts the session once the greeter has gone, and ends a greeter that stays.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void GreetdGreeter::onLost(const QString& reason)
{
    reportOnStderr(QStringLiteral("the connection to greetd is lost (%1); the greeter ends").arg(reason));
    // Queued: the connection may break before the event loop runs, when exit() does nothing.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}
