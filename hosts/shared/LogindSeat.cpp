// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LogindSeat.h"

#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

namespace
{

// Every call below goes to logind on the system bus: the manager path and interface reach seats
// and sessions, and the properties interface reads their values.
const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString seatInterface = QStringLiteral("org.freedesktop.login1.Seat");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// A greeter must not hang on a bus that does not answer.
constexpr int callTimeoutMs = 3000;

// A failure, a timeout included, comes back as a message whose type is not ReplyMessage rather
// than as an exception, so every caller checks the reply's type.
QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().call(message, QDBus::Block, callTimeoutMs);
}

/// The object path of the seat the display manager started this greeter on, or an empty one.
QString seatPath()
{
    // Without XDG_SEAT the greeter takes itself to be on seat0, the same default hasTerminals()
    // and LogindWatcher use.
    const QString seat = qEnvironmentVariable("XDG_SEAT", QStringLiteral("seat0"));
    // GetSeat turns the seat's name into its object path; an unknown seat or no logind gives an
    // error and so an empty path, which callers treat as nothing to ask.
    const QDBusMessage reply = call(managerPath, managerInterface, QStringLiteral("GetSeat"), { seat });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

QVariant property(const QString& path, const QString& interface, const QString& name)
{
    // Properties.Get wraps its value in a variant; unwrapping it gives the bare value, or an
    // invalid QVariant when the call failed.
    const QDBusMessage reply = call(path, propertiesInterface, QStringLiteral("Get"), { interface, name });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QVariantMap properties(const QString& path, const QString& interface)
{
    const QDBusMessage reply = call(path, propertiesInterface, QStringLiteral("GetAll"), { interface });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariantMap();
    QVariantMap values;
    // GetAll answers a map of names to variants, which arrives as a QDBusArgument and has to be
    // streamed out into the map.
    reply.arguments().constFirst().value<QDBusArgument>() >> values;
    return values;
}

/// The session objects of the seat: its "Sessions" property, an array of (id, path).
QStringList sessionPaths(const QString& seat)
{
    const QVariant value = property(seat, seatInterface, QStringLiteral("Sessions"));
    // A failed Get gives an invalid QVariant that cannot convert, so an unanswered seat has no
    // sessions rather than a broken read.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    QStringList paths;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QDBusObjectPath path;
        // Each element is a structure of session id and object path, read in that order; only the
        // path is kept, as properties() needs nothing else.
        argument.beginStructure();
        argument >> id >> path;
        argument.endStructure();
        paths << path.path();
    }
    argument.endArray();
    return paths;
}

} // namespace

bool LogindSeat::hasTerminals()
{
    // Only seat0 owns the kernel's virtual terminals, and the tty0 'active' file is only there
    // when the kernel has a virtual console.
    return qEnvironmentVariable("XDG_SEAT", QStringLiteral("seat0")) == QLatin1String("seat0")
        && QFileInfo::exists(SystemPaths::resolve(QStringLiteral("/sys/class/tty/tty0/active")));
}

DpyDescriptions LogindSeat::sessions()
{
    DpyDescriptions sessions;
    // No seat path means no logind or an unknown seat: the list stays empty.
    const QString seat = seatPath();
    if (seat.isEmpty())
        return sessions;
    // The greeter's own terminal, or 0 when XDG_VTNR is unset or not a number, which no listed
    // session matches because each of them has a terminal above 0.
    const int ownVt = qEnvironmentVariableIntValue("XDG_VTNR");
    for (const QString& path : sessionPaths(seat)) {
        const QVariantMap values = properties(path, sessionInterface);
        const int vt = values.value(QStringLiteral("VTNr")).toInt();
        // Sessions without a terminal, such as remote ones, and those not of class user, such as
        // the greeter's own, are left out.
        if (vt <= 0 || values.value(QStringLiteral("Class")).toString() != QLatin1String("user"))
            continue;
        DpyDescription session;
        session.user = values.value(QStringLiteral("Name")).toString();
        session.display = values.value(QStringLiteral("Display")).toString();
        session.session = values.value(QStringLiteral("Type")).toString();
        session.vt = vt;
        session.caption = session.user;
        // Example: a graphical session on display :0 and terminal 2 reads "display :0, terminal
        // 2"; a console login on terminal 3 has no display and reads "terminal 3".
        session.detail = session.display.isEmpty()
            ? QCoreApplication::translate("LogindSeat", "terminal %1").arg(vt)
            : QCoreApplication::translate("LogindSeat", "display %1, terminal %2").arg(session.display).arg(vt);
        session.current = vt == ownVt;
        sessions << session;
    }
    return sessions;
}

int LogindSeat::openUserSessions()
{
    // Every user's session on the machine, on any seat or none (a remote login's): the greeter's
    // own is of the class "greeter", and one that is closing has no one working in it.
    const QDBusMessage reply = call(managerPath, managerInterface, QStringLiteral("ListSessions"), {});
    // A failed or unanswered ListSessions counts as 0, the same answer as no open session.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    QStringList paths;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id, user, seat;
        uint uid = 0;
        QDBusObjectPath path;
        argument.beginStructure();
        // Each element is (id, uid, user name, seat, path); all five are streamed in order to
        // reach the path, the only one kept.
        argument >> id >> uid >> user >> seat >> path;
        argument.endStructure();
        paths << path.path();
    }
    argument.endArray();
    int open = 0;
    // Each session costs one more blocking GetAll of up to callTimeoutMs; one whose properties
    // cannot be read gives an empty map and is not counted.
    for (const QString& path : qAsConst(paths)) {
        const QVariantMap values = properties(path, sessionInterface);
        if (values.value(QStringLiteral("Class")).toString() == QLatin1String("user")
            && values.value(QStringLiteral("State")).toString() != QLatin1String("closing"))
            ++open;
    }
    return open;
}

bool LogindSeat::switchTo(int vt, QString* error)
{
    // The caller must pass a non-null error, which is written only when false is returned.
    const QString seat = seatPath();
    if (seat.isEmpty()) {
        *error = QStringLiteral("logind does not know this seat");
        return false;
    }
    // SwitchTo takes the terminal as an unsigned 32-bit number; only an error reply fails, and
    // logind's own text is passed on as it is.
    const QDBusMessage reply = call(seat, seatInterface, QStringLiteral("SwitchTo"), { quint32(vt) });
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = reply.errorMessage();
        return false;
    }
    return true;
}

bool LogindSeat::hybridSleep()
{
    // Goes through act() like every other power action, so it too is asked for without
    // interaction.
    return act(ShutdownAction::HybridSleep);
}

bool LogindSeat::canPowerOff()
{
    // "challenge" would need a password the greeter's user cannot give.
    for (const char* method : { "CanPowerOff", "CanReboot" }) {
        // Any answer but "yes", or a failed call, falls through to the next method: a machine that
        // may reboot but not power off still counts.
        const QDBusMessage reply = call(managerPath, managerInterface, QLatin1String(method), {});
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toString() == QLatin1String("yes"))
            return true;
    }
    return false;
}

bool LogindSeat::act(ShutdownAction action)
{
    QString method;
    // Each enumerator gets a method name; any other value leaves it empty and is refused below
    // without a call.
    switch (action) {
    case ShutdownAction::Shutdown:
        method = QStringLiteral("PowerOff");
        break;
    case ShutdownAction::Reboot:
        method = QStringLiteral("Reboot");
        break;
    case ShutdownAction::Suspend:
        method = QStringLiteral("Suspend");
        break;
    case ShutdownAction::Hibernate:
        method = QStringLiteral("Hibernate");
        break;
    case ShutdownAction::HybridSleep:
        method = QStringLiteral("HybridSleep");
        break;
    }
    if (method.isEmpty())
        return false;
    // Not interactive: nobody at a login screen can answer polkit's question.
    const QDBusMessage reply = call(managerPath, managerInterface, method, { false });
    // These methods answer nothing on success, so only the reply's type tells whether logind
    // accepted the request.
    return reply.type() == QDBusMessage::ReplyMessage;
}
