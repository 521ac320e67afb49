// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SeenUsers.h"

#include "HostReport.h"
#include "OffThread.h"
#include "UntrustedImage.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QRegularExpression>
#include <QVariantMap>

#include <memory>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString accountsService = QStringLiteral("org.freedesktop.Accounts");
const QString accountsPath = QStringLiteral("/org/freedesktop/Accounts");
const QString userInterface = QStringLiteral("org.freedesktop.Accounts.User");
// AccountsService keeps the users who logged in; a directory's thousands are not among them.
constexpr int mostUsers = 1000;
// A ~/.dmrc is a few lines; anything larger is not one.
constexpr qint64 mostDmrcBytes = 64 * 1024;

/// The whole of a small regular file the user owns; never blocks on a pipe or a device, never follows a link.
QByteArray readSmallFile(const QString& path)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat info = {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= mostDmrcBytes) {
        bytes.resize(int(info.st_size));
        qint64 done = 0;
        while (done < info.st_size) {
            const ssize_t got = ::read(fd, bytes.data() + done, size_t(info.st_size - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        bytes.truncate(int(done));
    }
    ::close(fd);
    return bytes;
}

bool exists(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

/// What one thread reads from the home directories.
struct Homes {
    QMap<QString, QImage> faces;
    QList<QPair<QString, QString>> refused; ///< the user and the reason, for each face that is not shown
    QHash<QString, QString> sessions;
};

Homes readHomeFiles(const QList<PasswdLine>& accounts)
{
    Homes homes;
    QStringList faceUsers;
    QList<UntrustedImage::File> faceFiles;
    for (const PasswdLine& account : accounts) {
        if (account.dir.isEmpty())
            continue;
        const QString session = SeenUsers::dmrcSession(readSmallFile(account.dir + QStringLiteral("/.dmrc")));
        if (!session.isEmpty())
            homes.sessions.insert(account.name, session);
        const QString face = account.dir + QStringLiteral("/.face.icon");
        if (exists(face)) {
            // Only the account's own file (or root's), opened through its home directory.
            faceUsers << account.name;
            faceFiles << UntrustedImage::File { face, UntrustedImage::homeFaceLimits(account.uid) };
        }
    }
    QStringList errors;
    const QList<QImage> images = UntrustedImage::readAll(faceFiles, UntrustedImage::faceSize(), 2000, &errors);
    for (int i = 0; i < faceUsers.size(); ++i) {
        if (images.at(i).isNull())
            homes.refused << qMakePair(faceUsers.at(i), errors.value(i));
        else
            homes.faces.insert(faceUsers.at(i), images.at(i));
    }
    return homes;
}

QVariantMap propertiesOf(const QDBusMessage& reply)
{
    QVariantMap values;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        reply.arguments().constFirst().value<QDBusArgument>() >> values;
    return values;
}

} // namespace

bool SeenUsers::isSessionName(const QString& session)
{
    static const QRegularExpression sessionName(QStringLiteral("^[A-Za-z0-9._+-]{1,255}$"));
    return sessionName.match(session).hasMatch();
}

void SeenUsers::setInstalledSessions(const QStringList& types)
{
    m_installedSessions = QSet<QString>(types.cbegin(), types.cend());
}

bool SeenUsers::takesSession(const QString& user, const QString& session) const
{
    if (isSessionName(session) && m_installedSessions.contains(session))
        return true;
    // Said without the name: whoever set it may have made it to be shown, or to reach this log.
    reportOnStderr(
        QStringLiteral("the last session AccountsService keeps for %1 is not an installed session; it is ignored")
            .arg(user));
    return false;
}

QString SeenUsers::dmrcSession(const QByteArray& dmrc)
{
    bool inDesktop = false;
    QString session;
    for (const QByteArray& rawLine : dmrc.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inDesktop = line == "[Desktop]";
        } else if (inDesktop && line.startsWith("Session")) {
            const int equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == "Session")
                session = QString::fromUtf8(line.mid(equals + 1).trimmed());
        }
    }
    return isSessionName(session) ? session : QString();
}

QString SeenUsers::lastSession(const QString& user) const
{
    return m_accountsServiceSessions.value(user, m_dmrcSessions.value(user));
}

void SeenUsers::readHomes(const QList<PasswdLine>& accounts)
{
    OffThread::run(
        this, [accounts] { return readHomeFiles(accounts); },
        [this](Homes homes) {
            // The user's own name, never anything of the file: whoever wrote it may read this log.
            for (const auto& [user, reason] : qAsConst(homes.refused))
                reportOnStderr(QStringLiteral("the face of %1 is not shown: %2").arg(user, reason));
            m_dmrcSessions.insert(homes.sessions);
            if (!homes.faces.isEmpty())
                emit homesRead(homes.faces);
        });
}

void SeenUsers::askAccountsService()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    const QDBusMessage list = QDBusMessage::createMethodCall(
        accountsService, accountsPath, QStringLiteral("org.freedesktop.Accounts"), QStringLiteral("ListCachedUsers"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(list), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>> reply = *call;
        // Without AccountsService the sessions come from ~/.dmrc alone.
        if (reply.isError() || reply.value().isEmpty())
            return;
        QList<QDBusObjectPath> paths = reply.value();
        paths = paths.mid(0, mostUsers);
        auto remaining = std::make_shared<int>(paths.size());
        m_answer.clear();
        for (const QDBusObjectPath& path : qAsConst(paths)) {
            QDBusMessage ask = QDBusMessage::createMethodCall(accountsService, path.path(),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
            ask.setArguments({ userInterface });
            auto* details = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(ask), this);
            connect(
                details, &QDBusPendingCallWatcher::finished, this, [this, remaining](QDBusPendingCallWatcher* done) {
                    done->deleteLater();
                    const QVariantMap values = propertiesOf(done->reply());
                    PasswdLine account;
                    account.name = values.value(QStringLiteral("UserName")).toString();
                    account.gecos = values.value(QStringLiteral("RealName")).toString();
                    account.dir = values.value(QStringLiteral("HomeDirectory")).toString();
                    account.shell = values.value(QStringLiteral("Shell")).toString();
                    account.uid = uint32_t(values.value(QStringLiteral("Uid")).toULongLong());
                    // Older AccountsService names the session XSession, newer ones Session.
                    QString session = values.value(QStringLiteral("XSession")).toString();
                    if (session.isEmpty())
                        session = values.value(QStringLiteral("Session")).toString();
                    // Any user may set their own (SetXSession): it is taken only when it has the
                    // form ~/.dmrc's must have and names a session of this machine.
                    if (account.isValid() && !session.isEmpty() && takesSession(account.name, session))
                        m_accountsServiceSessions.insert(account.name, session);
                    if (account.isValid() && !values.value(QStringLiteral("SystemAccount")).toBool())
                        m_answer << account;
                    if (--*remaining > 0)
                        return;
                    emit accountsServiceAnswered(m_answer);
                    m_answer.clear();
                });
        }
    });
}
