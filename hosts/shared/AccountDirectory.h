// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PasswdLine.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

/**
 * The accounts a login screen offers, gathered without waiting on the user database: the
 * machine's own accounts straight from its passwd file, at once, and those of a directory (NIS,
 * LDAP with enumeration) from the whole database, on a thread of its own. A database that
 * answers slowly, or never, only delays the directory's users; the screen comes at once.
 */
class AccountDirectory : public QObject
{
    Q_OBJECT
public:
    /// The most accounts taken from a directory; the rest are typed by name.
    static constexpr int directoryLimit = 1000;
    /// The uids of people's accounts, as LightDM's own user list takes them.
    static constexpr uint32_t firstUserUid = 1000;
    static constexpr uint32_t lastUserUid = 60000;

    using QObject::QObject;

    /// The passwd file's accounts with a uid in [@p minUid, @p maxUid], by login name.
    static QList<PasswdLine> localAccounts(uint32_t minUid, uint32_t maxUid);
    /// Whether anybody logs in to @p account: a nologin or false shell says not, as LightDM hides them.
    static bool canLogIn(const PasswdLine& account);
    /// @p accounts without those nobody logs in to.
    static QList<PasswdLine> people(const QList<PasswdLine>& accounts);
    /// The machine's own accounts that people log in to, from the passwd file below the system root.
    static QList<PasswdLine> localPeople();
    /// The faces the administrator gave users (AccountsService's icons), below the system root.
    static QString adminFacesDir();

    /**
     * Starts going through the whole user database for accounts in the uid range that are not
     * in @p known; found() brings them on this object's thread, by login name, once the
     * database has been gone through or directoryLimit accounts have been found.
     */
    void enumerate(uint32_t minUid, uint32_t maxUid, const QSet<QString>& known);

Q_SIGNALS:
    void found(const QList<PasswdLine>& accounts);
};
