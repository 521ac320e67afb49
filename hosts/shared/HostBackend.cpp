// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostBackend.h"

#include "ConnectionManager.h"
#include "ConsoleAuthManager.h"
#include "Exceptions.h"
#include "FingerprintReader.h"
#include "HostReport.h"
#include "LocalAuthManager.h"
#include "LogindSeat.h"
#include "OffThread.h"
#include "PamConversation.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "UsersManager.h"

#include <QPointer>

QString HostBackend::unreachableText()
{
    return tr("The display manager cannot be reached.");
}

QString HostBackend::nameTooLongText()
{
    return tr("The user name is too long.");
}

QString HostBackend::answerTooLongText(int mostBytes)
{
    return tr("The answer is too long: at most %1 bytes can be sent. Please start again.").arg(mostBytes);
}

QString HostBackend::sessionNotStartedText(const QString& session)
{
    return tr("The session \"%1\" could not be started.").arg(session);
}

LocalAuthManager& HostBackend::authenticationOf(GreeterManagers* managers)
{
    // A null registry skips the lookup, and managerOf() casts what the registry holds for the ID,
    // so a missing manager or one of another type both end in the exception.
    auto* auth = managers ? managerOf<LocalAuthManager>(managers) : nullptr;
    if (!auth)
        throw CommonException(QStringLiteral("the greeter has no authentication manager"));
    return *auth;
}

void HostBackend::stop()
{
    // Repeated calls do nothing, so whenStopped() runs at most once. The flag is set before it
    // runs, so isStopped() is already true inside whenStopped().
    if (m_stopped)
        return;
    m_stopped = true;
    whenStopped();
}

namespace
{

/// Shutting down or restarting ends the sessions of everyone logged in, with their unsaved
/// work; sleep keeps them.
bool endsSessions(ShutdownAction action)
{
    return action == ShutdownAction::Shutdown || action == ShutdownAction::Reboot;
}

} // namespace

void HostBackend::confirmPower(ShutdownAction action, int openSessions, std::function<void()> go)
{
    // Asks only when all three hold: the action ends sessions, at least one session is open, and a
    // confirmation is set. For example, a suspend with 3 open sessions, or a shutdown with 0, runs
    // go at once.
    if (endsSessions(action) && openSessions > 0 && m_powerConfirmation)
        m_powerConfirmation(action, openSessions, std::move(go));
    else
        go();
}

std::function<void()> HostBackend::throughGate(std::function<void()> start)
{
    // The returned function holds this without a guard, so it must only be called while the
    // backend lives; only the gate's callback below checks for that.
    return [this, start = std::move(start)] {
        if (!m_sessionGate) {
            start();
            return;
        }
        // The gate may hold the start past a stop (the screen going to sleep): then nothing starts.
        m_sessionGate([backend = QPointer<HostBackend>(this), start] {
            if (backend && !backend->isStopped())
                start();
        });
    };
}

void HostBackend::followSessionChoice(GreeterManagers* managers)
{
    if (auto* sessions = managers ? managerOf<SessionsManager>(managers) : nullptr) {
        // The choice stays until the theme sends another; an empty type clears it, so sessionFor()
        // falls back to the last or default session.
        connect(sessions, &SessionsManager::setNextSessionTypeRequest, this,
            [this](const QString& type) { m_nextSession = type; });
    }
}

QString HostBackend::sessionFor(const QString& user) const
{
    // Order of preference: the theme's choice, then the user's last session, then the default.
    // With no choice and a last session of "plasma" the result is "plasma"; with neither,
    // defaultSession().
    if (!m_nextSession.isEmpty())
        return m_nextSession;
    const QString last = lastSessionOf(user);
    return last.isEmpty() ? defaultSession() : last;
}

void HostBackend::answerLastSessions(GreeterManagers* managers)
{
    auto* users = managers ? managerOf<UsersManager>(managers) : nullptr;
    if (!users)
        return;
    // The answer goes out on the same manager that asked, unless the backend has stopped.
    connect(users, &UsersManager::askPamForLastUserSession, this, [this, users](const QString& user) {
        if (!isStopped())
            emit users->updateLastUserSession(lastSessionOf(user));
    });
}

void HostBackend::startEarlyLogins(GreeterManagers* managers, PamConversation& conversation, ReaderQuestion reader)
{
    auto* users = managers ? managerOf<UsersManager>(managers) : nullptr;
    if (!users)
        return;
    // Throws before the fingerprint reader is made or any signal is connected.
    LocalAuthManager* auth = &authenticationOf(managers);
    // Made even when @p reader is given, because touched() is read from it for every early start;
    // it is parented to the backend.
    auto* fprintd = new FingerprintReader(this);
    if (!reader)
        reader = [fprintd](std::function<void(bool)> then) { fprintd->ask(std::move(then)); };
    connect(users, &UsersManager::askPamForLastUserSession, this,
        [this, auth, fprintd, reader, &conversation](const QString& user) {
            // Recorded before the stop and theme checks, so a late fingerprint answer is compared
            // against the latest user shown.
            m_shownUser = user;
            // A theme that shows no fingerprint line would get the reader's words in a box
            // before the user did anything: its logins start on Enter, as ever.
            if (isStopped() || !auth->showsFingerprintLine())
                return;
            // An empty name stands for the user-name page: the conversation restarts without a
            // user, which ends an early login begun for the previous one.
            if (user.isEmpty()) {
                conversation.startEarly(QString(), false);
                return;
            }
            // The conversation is captured by reference, so it must outlive every pending reader
            // answer.
            reader([this, fprintd, &conversation, user](bool present) {
                // Only for the user still shown: the answer may come after another was chosen.
                if (present && !isStopped() && user == m_shownUser)
                    conversation.startEarly(user, fprintd->touched());
            });
        });
}

void HostBackend::answerSeatRequests(GreeterManagers* managers, const QString& displayManager)
{
    if (auto* console = managers ? managerOf<ConsoleAuthManager>(managers) : nullptr) {
        connect(console, &ConsoleAuthManager::consoleLoginRequest, this, [displayManager] {
            reportOnStderr(QStringLiteral("a console login was asked for; %1 has none").arg(displayManager));
        });
    }
    auto* connection = managers ? managerOf<ConnectionManager>(managers) : nullptr;
    if (!connection)
        return;
    // A failed switch is only reported, with the reason LogindSeat gives; the theme gets no
    // answer.
    connect(connection, &ConnectionManager::switchDisplayRequest, this, [](int vt) {
        QString error;
        if (!LogindSeat::switchTo(vt, &error))
            reportOnStderr(QStringLiteral("cannot switch to the virtual terminal %1: %2").arg(vt).arg(error));
    });
    connect(connection, &ConnectionManager::displaySessionsRequest, this, [this, connection] {
        if (!isStopped())
            emit connection->updateDisplaySessions(LogindSeat::sessions());
    });
    // The themes offer none of these, since the connection data says they are unavailable.
    const auto unavailable = [displayManager](const char* what) {
        return [what, displayManager] {
            reportOnStderr(
                QStringLiteral("%1 was asked for; %2 cannot do it").arg(QLatin1String(what), displayManager));
        };
    };
    connect(connection, &ConnectionManager::restartXServerRequest, this, unavailable("restarting the X server"));
    connect(connection, &ConnectionManager::exitConnectionRequest, this, unavailable("leaving the display"));
    connect(connection, &ConnectionManager::reloadToXDMCPDialog, this, unavailable("the XDMCP chooser"));
}

void HostBackend::answerPowerRequests(GreeterManagers* managers, std::function<bool(ShutdownAction)> act)
{
    auto* shutdown = managers ? managerOf<ShutdownManager>(managers) : nullptr;
    if (!shutdown)
        return;
    connect(shutdown, &ShutdownManager::shutdownRequest, this, [this, act](ShutdownAction action) {
        if (isStopped())
            return;
        // go may run much later, after the user confirms, so it checks again that the backend
        // still exists and is not stopped.
        const auto go = [backend = QPointer<HostBackend>(this), act, action] {
            if (!backend || backend->isStopped())
                return;
            // act may block on the power service, so it runs off the GUI thread; only its bool
            // result comes back to the backend's thread.
            OffThread::run(
                backend.data(), [act, action] { return act(action); },
                [action](bool done) {
                    if (!done)
                        reportOnStderr(QStringLiteral("the power action %1 was refused").arg(int(action)));
                });
        };
        // Counting open sessions is skipped when no confirmation could be asked anyway.
        if (!endsSessions(action) || !m_powerConfirmation) {
            go();
            return;
        }
        // The session count comes from logind, so it too is asked off the GUI thread.
        OffThread::run(
            this, [] { return LogindSeat::openUserSessions(); },
            [this, action, go](int open) {
                if (!isStopped())
                    confirmPower(action, open, go);
            });
    });
}
