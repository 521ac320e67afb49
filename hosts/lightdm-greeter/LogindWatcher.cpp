// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LogindWatcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>

namespace
{

const QString service = QStringLiteral("org.freedesktop.login1");

/// logind's object path of a seat: its name with every byte but letters and digits escaped.
QString seatPath(const QString& seat)
{
    QString escaped;
    for (const char byte : seat.toUtf8()) {
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            escaped += QLatin1Char(byte);
        else
            escaped += QStringLiteral("_%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/login1/seat/") + escaped;
}

/// The session id in an ActiveSession value, a structure (id, object path).
QString sessionId(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return QString();
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return id;
}

} // namespace

LogindWatcher::LogindWatcher(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    bus.connect(service, seatPath(qEnvironmentVariable("XDG_SEAT", QStringLiteral("seat0"))),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
        SLOT(onSeatChanged(QString, QVariantMap, QStringList)));
}

void LogindWatcher::onPrepareForSleep(bool sleeping)
{
    if (sleeping)
        emit screenLeft();
}

void LogindWatcher::onSeatChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interface != QLatin1String("org.freedesktop.login1.Seat"))
        return;
    const QString key = QStringLiteral("ActiveSession");
    // Without its own session id the greeter cannot tell coming back from going: either resets.
    const QString own = qEnvironmentVariable("XDG_SESSION_ID");
    if (invalidated.contains(key) || (changed.contains(key) && (own.isEmpty() || sessionId(changed.value(key)) != own)))
        emit screenLeft();
}
