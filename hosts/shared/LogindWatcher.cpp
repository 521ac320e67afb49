// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LogindWatcher.h"

#include "HostReport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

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
    // A logind that starts, restarts or is replaced knows of no inhibitor of ours.
    auto* owner = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) {
            releaseSleep();
            m_awaited = 0;
            if (!newOwner.isEmpty())
                holdSleep();
        });
    holdSleep();
}

void LogindWatcher::holdSleep()
{
    if (m_sleepInhibitor >= 0 || m_awaited)
        return;
    QDBusMessage ask = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    ask.setArguments({ QStringLiteral("sleep"), QStringLiteral("vestibule"),
        QStringLiteral("Wiping what was typed at the login screen"), QStringLiteral("delay") });
    // Never waited for: a logind that does not answer leaves the screen alone.
    const int request = m_awaited = ++m_requests;
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // A logind that has gone since it was asked holds nothing for us.
        if (request != m_awaited)
            return;
        m_awaited = 0;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
        if (reply.isError() || !reply.value().isValid()) {
            // logind's own delay before sleep then runs without us: the wipe may come too late.
            if (reply.error().type() != QDBusError::ServiceUnknown)
                reportOnStderr(QStringLiteral("logind does not let the screen wipe typed secrets before sleep: %1")
                                   .arg(reply.error().message()));
            return;
        }
        // Our own copy: the reply's closes with it, and only ours then holds the inhibitor.
        m_sleepInhibitor = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    });
}

void LogindWatcher::releaseSleep()
{
    if (m_sleepInhibitor >= 0)
        ::close(m_sleepInhibitor);
    m_sleepInhibitor = -1;
}

LogindWatcher::~LogindWatcher()
{
    releaseSleep();
}

void LogindWatcher::onPrepareForSleep(bool sleeping)
{
    if (!sleeping) {
        holdSleep();
        return;
    }
    emit screenLeft();
    // Wiped: now the machine may sleep.
    releaseSleep();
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
