// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>

/**
 * AccountsService as the greeter asks it, on a private system bus and in the test's own
 * process: ListCachedUsers and each user's properties (Properties.GetAll), with the session
 * the user chose last, which any user may set for their own account. It answers while the
 * test's event loop runs.
 */
class FakeAccountsService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Accounts")
public:
    /// Owns org.freedesktop.Accounts on the bus at @p address; isRunning() says whether it could.
    explicit FakeAccountsService(const QString& address);
    ~FakeAccountsService() override;

    bool isRunning() const { return m_running; }
    /// Adds the account @p name (uid, home) whose last session is @p session.
    void addUser(const QString& name, qulonglong uid, const QString& home, const QString& session);

public Q_SLOTS:
    Q_SCRIPTABLE QList<QDBusObjectPath> ListCachedUsers() const;

private:
    QDBusConnection m_bus;
    QList<QDBusObjectPath> m_users;
    bool m_running = false;
};
