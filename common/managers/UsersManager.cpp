// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UsersManager.h"

#include "TokenWatcher.h"
#include "UserInfo.h"

#include <QSet>

#include <algorithm>

#include <unistd.h>

const QString UsersManager::ID = QStringLiteral("users");

namespace
{

/**
 * The person's name from the comment field of an account: its first comma-separated part,
 * as chfn writes "Full Name,Room,Work phone,Home phone,Other". Empty when there is none.
 */
QString fullNameOf(const PasswdLine& account)
{
    // Example: gecos "Ann Lee ,Room 4,555" gives section "Ann Lee " and then "Ann Lee"; an empty
    // gecos gives "".
    return account.gecos.section(QLatin1Char(','), 0, 0).trimmed();
}

UserData userFrom(
    const PasswdLine& line, const QMap<QString, QIcon>& faces, const QString& hostname, const QSet<QString>& tokenNames)
{
    UserData user;
    user.username = line.name;
    user.fullName = fullNameOf(line);
    user.hostname = hostname;
    const auto face = faces.constFind(line.name);
    // A user without a face of their own gets the default under key ""; with no default either,
    // faces.value() yields a null QIcon.
    user.icon = face != faces.cend() ? face.value() : faces.value(QString());
    user.hasToken = tokenNames.contains(line.name);
    return user;
}

} // namespace

UsersManager::UsersManager(const QList<PasswdLine>& passwdLines, const QMap<QString, QIcon>& faces, bool tokenUsersOnly,
    bool userListEnabled, QString defaultUser, UsersManager::PreselUser preselUser, bool userCompletion,
    UsersManager::FirstScreen firstScreen, bool showUserList, QObject* parent)
    : QObject(parent)
    , Manager(ID)
    , m_tokenUsersOnly(tokenUsersOnly)
    , m_userListEnabled(userListEnabled)
    , m_showUserList(showUserList)
    , m_defaultUser(defaultUser)
    , m_preselUser(preselUser)
    , m_userCompletion(userCompletion)
    , m_firstScreen(firstScreen)
    , m_hostname(getHostname())
{

    // The manager is connected before start() hands back the current list, so every later
    // announcement reaches tokenUsersChanged().
    TokenWatcher* watcher = TokenWatcher::instance();
    connect(watcher, &TokenWatcher::tokenUsersChanged, this, &UsersManager::tokenUsersChanged);
    // start() connects anew on each call, so it is called once per manager.
    m_tokenUsersList = watcher->start();
    const QSet<QString> tokenNames(m_tokenUsersList.cbegin(), m_tokenUsersList.cend());

    // Users keep the order of passwdLines; addUsers() inserts by binary search on the name, so the
    // list stays sorted only if passwdLines arrive sorted by name.
    m_allUsers.reserve(passwdLines.size());
    for (const PasswdLine& line : passwdLines) {
        const UserData user = userFrom(line, faces, m_hostname, tokenNames);
        // m_tokenOnlyUsers is filled only in token-only mode and stays empty otherwise.
        if (user.hasToken && m_tokenUsersOnly)
            m_tokenOnlyUsers.append(user);
        m_allUsers.append(user);
    }
}

UsersManager::~UsersManager() = default;

void UsersManager::addUsers(const QList<PasswdLine>& passwdLines, const QMap<QString, QIcon>& faces)
{
    // Names already listed are collected first; adding each new name at 771 also drops duplicates
    // within passwdLines.
    QSet<QString> known;
    for (const UserData& user : qAsConst(m_allUsers))
        known.insert(user.username);
    const QSet<QString> tokenNames(m_tokenUsersList.cbegin(), m_tokenUsersList.cend());
    const auto byName = [](const UserData& a, const UserData& b) { return a.username < b.username; };
    bool added = false;
    for (const PasswdLine& line : passwdLines) {
        // Unlike the constructor, invalid lines are skipped here.
        if (!line.isValid() || known.contains(line.name))
            continue;
        known.insert(line.name);
        const UserData user = userFrom(line, faces, m_hostname, tokenNames);
        // upper_bound keeps name order: adding "bob" to [ann, carl] inserts before carl, giving
        // [ann, bob, carl].
        m_allUsers.insert(std::upper_bound(m_allUsers.begin(), m_allUsers.end(), user, byName), user);
        if (user.hasToken && m_tokenUsersOnly)
            m_tokenOnlyUsers.insert(
                std::upper_bound(m_tokenOnlyUsers.begin(), m_tokenOnlyUsers.end(), user, byName), user);
        added = true;
    }
    // One signal for the whole batch, and only when something was added and the list is enabled.
    if (added && m_userListEnabled)
        Q_EMIT usersChanged(users());
}

void UsersManager::setFaces(const QMap<QString, QIcon>& faces)
{
    changeUsers([&faces](UserData& user) {
        const auto face = faces.constFind(user.username);
        // A missing or null face keeps the icon the user already has, so a failed read never
        // blanks a picture.
        if (face == faces.constEnd() || face->isNull())
            return false;
        user.icon = *face;
        return true;
    });
}

void UsersManager::setHostname(const QString& hostname)
{
    // Stored first so users added later through userFrom() or userInSystem() get the new name.
    m_hostname = hostname;
    changeUsers([&hostname](UserData& user) {
        if (user.hostname == hostname)
            return false;
        user.hostname = hostname;
        return true;
    });
}

void UsersManager::changeUsers(const std::function<bool(UserData&)>& change)
{
    bool changed = false;
    // The two lists hold separate copies of each user, so the change is applied to both.
    for (UsersData* list : { &m_allUsers, &m_tokenOnlyUsers }) {
        for (UserData& user : *list)
            changed |= change(user);
    }
    if (changed && m_userListEnabled)
        Q_EMIT usersChanged(users());
}

UsersData UsersManager::users() const
{
    // A disabled list yields nothing in either mode.
    if (!m_userListEnabled)
        return UsersData();
    return m_tokenUsersOnly ? m_tokenOnlyUsers : m_allUsers;
}

UsersData UsersManager::tokenUsers() const
{
    UsersData result;
    // Drawn from all users whatever the mode, and also when the list is disabled.
    for (const UserData& user : m_allUsers) {
        if (user.hasToken)
            result.append(user);
    }
    return result;
}

QString UsersManager::defaultUser() const
{
    return m_defaultUser;
}
UsersManager::PreselUser UsersManager::preselUser() const
{
    return m_preselUser;
}
bool UsersManager::userCompletion() const
{
    return m_userCompletion;
}
bool UsersManager::tokenUsersOnly() const
{
    return m_tokenUsersOnly;
}
bool UsersManager::userListEnabled() const
{
    return m_userListEnabled;
}
UsersManager::FirstScreen UsersManager::firstScreen() const
{
    return m_firstScreen;
}
void UsersManager::setInDomain(bool inDomain)
{
    m_inDomain = inDomain;
}

QString UsersManager::getHostname()
{
    char buffer[256] = {};
    // One byte is kept back and set to NUL below, because a truncated name need not be terminated
    // by gethostname.
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        return QStringLiteral("localhost");
    buffer[sizeof(buffer) - 1] = '\0';
    return QString::fromLocal8Bit(buffer);
}

UserData UsersManager::userInSystem(const QString& name) const
{
    // Built from the system database with no icon and no token; an unknown name gives an empty
    // UserData, which callers test through its bool conversion.
    const PasswdLine account = UserInfo::getUser(name);
    if (!account.isValid())
        return UserData();
    UserData user;
    user.username = account.name;
    user.fullName = fullNameOf(account);
    user.hostname = m_hostname;
    return user;
}

UserData UsersManager::tokenUser(const QString& name) const
{
    // In a domain, accounts need not be in m_allUsers, so the lookup goes to the system database.
    return m_inDomain ? tokenUserSystem(name) : tokenUserInternalList(name);
}

UserData UsersManager::tokenUserSystem(const QString& name) const
{
    if (!m_tokenUsersList.contains(name))
        return UserData();
    UserData user = userInSystem(name);
    // hasToken is set only when the account exists.
    if (user)
        user.hasToken = true;
    return user;
}

UserData UsersManager::tokenUserInternalList(const QString& name) const
{
    for (const UserData& user : m_allUsers) {
        if (user.hasToken && user.username == name)
            return user;
    }
    return UserData();
}

UserData UsersManager::singleTokenUser() const
{
    return m_inDomain ? singleTokenUserSystemFromList(m_tokenUsersList) : singleTokenUserFromInternalList(m_allUsers);
}

UserData UsersManager::singleTokenUserSystemFromList(const QStringList& names) const
{
    UserData result;
    bool found = false;
    // The first account found is kept; a second clears the result and stops. Example: ["ann",
    // "ghost", "bob"] with ghost unknown gives ann, then bob clears it, so nobody; names without
    // accounts do not count.
    for (const QString& name : names) {
        UserData user = userInSystem(name);
        if (!user)
            continue;
        if (found) {
            result.clear();
            break;
        }
        user.hasToken = true;
        result = user;
        found = true;
    }
    return result;
}

UserData UsersManager::singleTokenUserFromInternalList(const QList<UserData>& users) const
{
    UserData result;
    bool found = false;
    // Same rule as above: a result only when exactly one listed user has a token.
    for (const UserData& user : users) {
        if (!user.hasToken)
            continue;
        if (found) {
            result.clear();
            break;
        }
        result = user;
        found = true;
    }
    return result;
}

void UsersManager::tokenUsersChanged(const QStringList& tokenUsersList)
{
    m_tokenUsersList = tokenUsersList;
    const QSet<QString> tokenNames(tokenUsersList.cbegin(), tokenUsersList.cend());
    QList<UserData> withToken;
    // Every user's flag is recomputed, both gained and lost; the token-only copies are not updated
    // one by one but replaced below.
    for (UserData& user : m_allUsers) {
        user.hasToken = tokenNames.contains(user.username);
        if (user.hasToken)
            withToken.append(user);
    }

    // These emissions neither check userListEnabled() nor compare with the old list, so a repeat
    // announcement is sent again.
    if (m_tokenUsersOnly) {
        m_tokenOnlyUsers = withToken;
        Q_EMIT usersChanged(m_tokenOnlyUsers);
    } else if (m_showUserList) {
        Q_EMIT usersChanged(m_allUsers);
    } else {
        // Runs after the updates above, so singleTokenUser() sees the new list.
        Q_EMIT selectedSingleTokenUser(singleTokenUser());
    }
}
