// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LocalAuthManager.h"

#include <QMetaMethod>

const QString LocalAuthManager::ID = QStringLiteral("localAuth");

LocalAuthManager::LocalAuthManager(int autoLoginDelay, const QString& autoLoginUser, QObject* parent)
    : QObject(parent)
    , Manager(ID)
    , m_autoLoginDelay(autoLoginDelay)
    , m_autoLoginUser(autoLoginUser)
{
}

LocalAuthManager::~LocalAuthManager() = default;

bool LocalAuthManager::autoLoginEnabled() const
{
    // Only the delay is tested: an empty autoLoginUser with a nonzero delay still counts as
    // enabled.
    return m_autoLoginDelay != 0;
}
int LocalAuthManager::autoLoginDelay() const
{
    return m_autoLoginDelay;
}
QString LocalAuthManager::autoLoginUser() const
{
    return m_autoLoginUser;
}
QString LocalAuthManager::hostname() const
{
    return m_hostname;
}
void LocalAuthManager::setHostname(const QString& hostname)
{
    m_hostname = hostname;
}
// Stays false until the host calls setFocusPassword().
bool LocalAuthManager::focusPassword() const
{
    return m_focusPassword;
}
bool LocalAuthManager::showsFingerprintLine() const
{
    // True as soon as any receiver is connected to fingerprintMessage, so a theme opts in just by
    // connecting; asked before the theme connects, this gives false.
    return isSignalConnected(QMetaMethod::fromSignal(&LocalAuthManager::fingerprintMessage));
}

void LocalAuthManager::setFocusPassword(bool focusPassword)
{
    m_focusPassword = focusPassword;
}

void LocalAuthManager::performLoginRequest(AuthData data)
{
    // The data goes to whoever listens to loginRequest, normally the host's PAM code.
    Q_EMIT loginRequest(data);
}
void LocalAuthManager::performAutoLoginRequest()
{
    Q_EMIT autoLoginRequest();
}
