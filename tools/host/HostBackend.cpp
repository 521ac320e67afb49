// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostBackend.h"

#include "Exceptions.h"
#include "LocalAuthManager.h"

LocalAuthManager& HostBackend::authenticationOf(GreeterManagers* managers)
{
    // A null managers pointer and a missing authentication manager both throw, so a returned
    // reference always points to a manager.
    auto* auth = managers ? managerOf<LocalAuthManager>(managers) : nullptr;
    if (!auth)
        throw CommonException(QStringLiteral("the greeter has no authentication manager"));
    return *auth;
}

bool HostBackend::asksToRestart(const QString& answer)
{
    // Only the exact answer "0" asks for a restart; any other text, an empty one included, does
    // not.
    return answer == QLatin1String("0");
}
