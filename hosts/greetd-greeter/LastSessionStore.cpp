// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LastSessionStore.h"

#include "SeenUsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A line is a name, a tab and a session: a thousand users take far less than this.
constexpr qint64 mostFileBytes = 1024 * 1024;

} // namespace

LastSessionStore::LastSessionStore(const QString& file)
    : m_file(file)
{
}

bool LastSessionStore::isUserName(const QString& user)
{
    if (user.isEmpty() || user.toUtf8().size() > 256)
        return false;
    for (const QChar c : user) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('/'))
            return false;
    }
    return true;
}

QString LastSessionStore::read()
{
    m_sessions.clear();
    m_order.clear();
    const int fd
        = ::open(QFile::encodeName(m_file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    QFile file;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > mostFileBytes
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file of at most %1 bytes").arg(mostFileBytes);
    }
    // From the end: a user's last line counts, and only the most recent users are kept.
    const QList<QByteArray> lines = file.read(mostFileBytes).split('\n');
    for (auto line = lines.crbegin(); line != lines.crend() && m_order.size() < mostUsers; ++line) {
        const int tab = line->indexOf('\t');
        const QString user = QString::fromUtf8(line->left(tab));
        const QString session = QString::fromUtf8(line->mid(tab + 1));
        if (tab <= 0 || m_sessions.contains(user) || !isUserName(user) || !SeenUsers::isSessionName(session))
            continue;
        m_order.prepend(user);
        m_sessions.insert(user, session);
    }
    return QString();
}

QString LastSessionStore::remember(const QString& user, const QString& session)
{
    if (!isUserName(user) || !SeenUsers::isSessionName(session))
        return QStringLiteral("the user or the session has no name's form");
    m_order.removeOne(user);
    m_order << user;
    m_sessions.insert(user, session);
    while (m_order.size() > mostUsers)
        m_sessions.remove(m_order.takeFirst());
    QDir().mkpath(QFileInfo(m_file).path());
    // Written beside and renamed over, so that a greeter ended half-way leaves the old file
    // whole; never through a link, which the writer would follow.
    struct stat info = {};
    if (lstat(QFile::encodeName(m_file).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& name : qAsConst(m_order))
        file.write(name.toUtf8() + '\t' + m_sessions.value(name).toUtf8() + '\n');
    return file.commit() ? QString() : file.errorString();
}
