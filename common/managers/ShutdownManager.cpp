// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ShutdownManager.h"

const QString ShutdownManager::ID = QStringLiteral("shutdown");

ShutdownManager::ShutdownManager(bool allowShutdownNone, QObject* parent)
    : QObject(parent)
    , Manager(ID)
    , m_allowShutdownNone(allowShutdownNone)
{
}

ShutdownManager::~ShutdownManager() = default;

bool ShutdownManager::allowShutdownNone() const
{
    return m_allowShutdownNone;
}

void ShutdownManager::setAllowShutdownNone(bool allowShutdownNone)
{
    // The early return keeps a repeated value from emitting allowShutdownNoneChanged, so themes
    // rebuild their power controls only on a real change.
    if (allowShutdownNone == m_allowShutdownNone)
        return;
    m_allowShutdownNone = allowShutdownNone;
    Q_EMIT allowShutdownNoneChanged(allowShutdownNone);
}

void ShutdownManager::doShutdown(ShutdownAction action)
{
    // The action is not checked against allowShutdownNone() here.
    Q_EMIT shutdownRequest(action);
}
