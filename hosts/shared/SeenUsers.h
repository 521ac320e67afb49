// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PasswdLine.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

/**
 * What this machine keeps about its users besides their accounts: AccountsService's users (a
 * domain user who logged in here before among them) with the session each chose last, and the
 * faces and last sessions in the users' own home directories (~/.face.icon, ~/.dmrc), as
 * LightDM's own library reads them where AccountsService is missing. Nothing is waited for:
 * AccountsService is asked over the bus without blocking and the home directories are read on
 * a thread of their own, so a service or a server that never answers leaves the screen alone.
 */
class SeenUsers : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Asks AccountsService for the users it keeps; accountsServiceAnswered() brings them, or never comes.
    void askAccountsService();
    /// Reads the faces and last sessions in the home directories of @p accounts; homesRead() brings the faces.
    void readHomes(const QList<PasswdLine>& accounts);
    /// The session types of this machine: a last session from AccountsService that names none of them is ignored.
    void setInstalledSessions(const QStringList& types);
    /// The session @p user chose last, as far as known yet: AccountsService's, else ~/.dmrc's; empty when unknown.
    QString lastSession(const QString& user) const;

    /// The Session key of a ~/.dmrc file's [Desktop] group; empty when it has none that names a session.
    static QString dmrcSession(const QByteArray& dmrc);
    /// Whether @p session has the form of a session type (a desktop file's name, no path, no markup).
    static bool isSessionName(const QString& session);

Q_SIGNALS:
    /// The people's accounts AccountsService keeps.
    void accountsServiceAnswered(const QList<PasswdLine>& accounts);
    /// The faces read from home directories, by login name.
    void homesRead(const QMap<QString, QImage>& faces);

private:
    /// Whether @p session, which AccountsService keeps for @p user, is one of this machine's; says so when not.
    bool takesSession(const QString& user, const QString& session) const;

    QSet<QString> m_installedSessions;
    QHash<QString, QString> m_accountsServiceSessions;
    QHash<QString, QString> m_dmrcSessions;
    QList<PasswdLine> m_answer; ///< AccountsService's users while their details come
};
