// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostBackend.h"

#include "Exceptions.h"
#include "LocalAuthManager.h"
#include "SessionsManager.h"

LocalAuthManager& HostBackend::authenticationOf(GreeterManagers* managers)
{
    auto* auth = managers ? managerOf<LocalAuthManager>(managers) : nullptr;
    if (!auth)
        throw CommonException(QStringLiteral("the greeter has no authentication manager"));
    return *auth;
}

void HostBackend::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    whenStopped();
}

void HostBackend::followSessionChoice(GreeterManagers* managers)
{
    if (auto* sessions = managers ? managerOf<SessionsManager>(managers) : nullptr) {
        connect(sessions, &SessionsManager::setNextSessionTypeRequest, this,
            [this](const QString& type) { m_nextSession = type; });
    }
}

QString HostBackend::sessionFor(const QString& user) const
{
    if (!m_nextSession.isEmpty())
        return m_nextSession;
    const QString last = lastSessionOf(user);
    return last.isEmpty() ? defaultSession() : last;
}
