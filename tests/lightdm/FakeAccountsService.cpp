// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FakeAccountsService.h"

#include <QDBusMetaType>

namespace
{

// The bus name that the constructor claims and the destructor releases.
const QString service = QStringLiteral("org.freedesktop.Accounts");

/// One account's object: its properties are what Properties.GetAll gives.
class FakeAccountsUser : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Accounts.User")
    Q_PROPERTY(QString UserName MEMBER m_name)
    Q_PROPERTY(QString RealName MEMBER m_name)
    Q_PROPERTY(QString HomeDirectory MEMBER m_home)
    Q_PROPERTY(QString Shell MEMBER m_shell)
    Q_PROPERTY(qulonglong Uid MEMBER m_uid)
    Q_PROPERTY(QString XSession MEMBER m_session)
    Q_PROPERTY(bool SystemAccount MEMBER m_system)
public:
    FakeAccountsUser(const QString& name, qulonglong uid, const QString& home, const QString& session, QObject* parent)
        : QObject(parent)
        , m_name(name)
        , m_home(home)
        , m_uid(uid)
        , m_session(session)
    {
    }

private:
    // Backs both UserName and RealName, so each fake account's real name equals its login name.
    QString m_name;
    QString m_home;
    // Shell and SystemAccount are the same for every fake account.
    QString m_shell = QStringLiteral("/bin/bash");
    qulonglong m_uid;
    QString m_session;
    bool m_system = false;
};

} // namespace

// The connection is named so that the destructor can disconnect it by that name.
FakeAccountsService::FakeAccountsService(const QString& address)
    : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake-accounts-service")))
{
    // The list type has to be registered with QtDBus before export, so that ListCachedUsers'
    // return value can be marshalled as an array of object paths.
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    // The chain short-circuits: the name is claimed only on a live connection, and the object is
    // exported only once the name is owned; ExportScriptableSlots exposes only Q_SCRIPTABLE slots,
    // which here means ListCachedUsers.
    m_running = m_bus.isConnected() && m_bus.registerService(service)
        && m_bus.registerObject(
            QStringLiteral("/org/freedesktop/Accounts"), this, QDBusConnection::ExportScriptableSlots);
}

FakeAccountsService::~FakeAccountsService()
{
    // The name is released before the connection is dropped.
    m_bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-accounts-service"));
}

void FakeAccountsService::addUser(const QString& name, qulonglong uid, const QString& home, const QString& session)
{
    // The path comes from the uid, so uid 1000 gives /org/freedesktop/Accounts/User1000.
    const QString path = QStringLiteral("/org/freedesktop/Accounts/User%1").arg(uid);
    // Parented to the service, so each user object is deleted along with it.
    auto* user = new FakeAccountsUser(name, uid, home, session, this);
    // ExportAllProperties serves the Q_PROPERTY values through org.freedesktop.DBus.Properties,
    // which is where GetAll reads them.
    m_bus.registerObject(path, user, QDBusConnection::ExportAllProperties);
    // ListCachedUsers returns paths in the order addUser was called.
    m_users << QDBusObjectPath(path);
}

QList<QDBusObjectPath> FakeAccountsService::ListCachedUsers() const
{
    return m_users;
}

#include "FakeAccountsService.moc"
