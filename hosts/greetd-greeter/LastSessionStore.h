// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QHash>
#include <QString>

/**
 * The session each user started last, kept in a file of the greeter's own state directory,
 * since greetd keeps none. The file is read as untrusted data (whoever could write there may
 * have written anything): a regular file of a bounded size, never through a link, each line
 * "user<TAB>session" taken only when both have a name's form, the rest ignored.
 */
class LastSessionStore
{
public:
    /// The most users kept; the file of a machine with more forgets the oldest.
    static constexpr int mostUsers = 1000;

    /// The store in @p file; read() fills it.
    explicit LastSessionStore(const QString& file);

    /// Reads the file; a missing one is an empty store. Why it could not be read, or empty.
    QString read();
    /// The session @p user started last; empty when unknown.
    QString lastSession(const QString& user) const { return m_sessions.value(user); }
    /// Keeps @p session as @p user's last and writes the file whole; why it could not be, or empty.
    QString remember(const QString& user, const QString& session);

    /// Whether @p user has the form of a login name (no blank, no control character, at most 256 bytes).
    static bool isUserName(const QString& user);

private:
    QString m_file;
    QHash<QString, QString> m_sessions;
    QStringList m_order; ///< the users, the one who logged in last at the end
};
