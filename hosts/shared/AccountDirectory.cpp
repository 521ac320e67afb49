// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AccountDirectory.h"

#include "OffThread.h"
#include "SystemPaths.h"

#include <QFile>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <pwd.h>

namespace
{

/// An account as the C library gives it, copied without Qt: the thread that reads the database
/// may wait in it for ever, and must hold nothing of Qt's while it does.
struct Entry {
    // Own string copies, so an entry stays valid after the next getpwent call reuses the C
    // library's buffer.
    std::string name, passwd, gecos, dir, shell;
    uint32_t uid = 0, gid = 0;

    /// The account decoded as the user database's own entries are.
    PasswdLine line() const
    {
        // The struct points into this Entry's strings, so it is valid only during this call; the
        // const_casts are needed because struct passwd holds char pointers.
        struct passwd entry = {};
        entry.pw_name = const_cast<char*>(name.c_str());
        entry.pw_passwd = const_cast<char*>(passwd.c_str());
        entry.pw_uid = uid;
        entry.pw_gid = gid;
        entry.pw_gecos = const_cast<char*>(gecos.c_str());
        entry.pw_dir = const_cast<char*>(dir.c_str());
        entry.pw_shell = const_cast<char*>(shell.c_str());
        return PasswdLine::fromPasswd(entry);
    }
};

// A null field becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string text(const char* field)
{
    return field ? std::string(field) : std::string();
}

std::vector<Entry> directoryEntries(uint32_t minUid, uint32_t maxUid, const std::set<std::string>& known)
{
    std::vector<Entry> entries;
    // setpwent rewinds the enumeration to its first entry and endpwent closes it, so each call
    // walks the database from the start.
    setpwent();
    // Only kept entries count toward the limit, so with a limit of 1000 the loop may read far more
    // than 1000 entries.
    while (entries.size() < size_t(AccountDirectory::directoryLimit)) {
        const struct passwd* entry = getpwent();
        if (!entry)
            break;
        // Out-of-range uids, nameless entries and names already known are skipped, so an account
        // the caller already has is not brought twice.
        if (entry->pw_uid < minUid || entry->pw_uid > maxUid || !entry->pw_name || known.count(entry->pw_name))
            continue;
        entries.push_back({ text(entry->pw_name), text(entry->pw_passwd), text(entry->pw_gecos), text(entry->pw_dir),
            text(entry->pw_shell), entry->pw_uid, entry->pw_gid });
    }
    endpwent();
    return entries;
}

// Compares QStrings by UTF-16 code units, not by locale.
bool byName(const PasswdLine& a, const PasswdLine& b)
{
    return a.name < b.name;
}

} // namespace

QList<PasswdLine> AccountDirectory::localAccounts(uint32_t minUid, uint32_t maxUid)
{
    QList<PasswdLine> accounts;
    QFile file(SystemPaths::resolve(QStringLiteral("/etc/passwd")));
    // An unreadable passwd file gives an empty list, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
    QSet<QString> seen;
    while (!file.atEnd()) {
        // trimmed drops the line end; a line must split into exactly 7 fields, like
        // "alice:x:1000:1000:Alice:/home/alice:/bin/bash", so a blank line (one field) or a field
        // holding a colon is skipped.
        const QList<QByteArray> fields = file.readLine().trimmed().split(':');
        // "+" and "-" lines are NIS's, left to the directory.
        if (fields.size() != 7 || fields.at(0).isEmpty() || fields.at(0).startsWith('+') || fields.at(0).startsWith('-')
            || fields.at(0).startsWith('#'))
            continue;
        bool uidOk = false;
        bool gidOk = false;
        PasswdLine account;
        account.name = QString::fromUtf8(fields.at(0));
        account.passwd = QString::fromUtf8(fields.at(1));
        // toUInt fails on an empty or non-numeric field, and the line is then skipped below.
        account.uid = fields.at(2).toUInt(&uidOk);
        account.gid = fields.at(3).toUInt(&gidOk);
        account.gecos = QString::fromUtf8(fields.at(4));
        account.dir = QString::fromUtf8(fields.at(5));
        account.shell = QString::fromUtf8(fields.at(6));
        // The first line with a name wins; later duplicates are skipped.
        if (!uidOk || !gidOk || account.uid < minUid || account.uid > maxUid || seen.contains(account.name))
            continue;
        seen.insert(account.name);
        accounts << account;
    }
    std::stable_sort(accounts.begin(), accounts.end(), byName);
    return accounts;
}

bool AccountDirectory::canLogIn(const PasswdLine& account)
{
    // Only the shell's ending is looked at: "/usr/sbin/nologin" and "/bin/false" hide an account,
    // while an empty shell keeps it.
    return !account.shell.endsWith(QLatin1String("/nologin")) && !account.shell.endsWith(QLatin1String("/false"));
}

QList<PasswdLine> AccountDirectory::people(const QList<PasswdLine>& accounts)
{
    QList<PasswdLine> people;
    for (const PasswdLine& account : accounts) {
        if (canLogIn(account))
            people << account;
    }
    return people;
}

QList<PasswdLine> AccountDirectory::localPeople()
{
    // Both ends of the range are included, so uids 1000 and 60000 both count.
    return people(localAccounts(firstUserUid, lastUserUid));
}

QString AccountDirectory::adminFacesDir()
{
    return SystemPaths::resolve(QStringLiteral("/var/lib/AccountsService/icons"));
}

void AccountDirectory::enumerate(uint32_t minUid, uint32_t maxUid, const QSet<QString>& known)
{
    // The names are converted to std::string before the thread starts, so the worker holds nothing
    // of Qt's.
    std::set<std::string> names;
    for (const QString& name : known)
        names.insert(name.toStdString());
    // The worker gets copies of the range and the names; the second callable turns its result into
    // PasswdLines, sorts them by name as localAccounts does, and emits found.
    OffThread::run(
        this, [minUid, maxUid, names = std::move(names)] { return directoryEntries(minUid, maxUid, names); },
        [this](std::vector<Entry> entries) {
            QList<PasswdLine> accounts;
            for (const Entry& entry : entries)
                accounts << entry.line();
            std::stable_sort(accounts.begin(), accounts.end(), byName);
            emit found(accounts);
        });
}
