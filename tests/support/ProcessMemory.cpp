// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessMemory.h"

#include <QFile>
#include <QPair>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

struct Mapping {
    quint64 start = 0;
    quint64 end = 0;
    QString name;
};

QList<Mapping> writableMappings(qint64 pid)
{
    QList<Mapping> mappings;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return mappings;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || fields.at(1).size() < 2 || fields.at(1).at(1) != 'w')
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        Mapping mapping { range.value(0).toULongLong(nullptr, 16), range.value(1).toULongLong(nullptr, 16),
            fields.size() > 5 ? QString::fromLocal8Bit(fields.at(5)) : QStringLiteral("[anonymous]") };
        mappings << mapping;
    }
    return mappings;
}

/// The encodings a secret may be found in, with the length that counts as its prefix.
QList<QPair<QString, QByteArray>> needles(const QString& secret)
{
    const QString prefix = secret.left(8);
    QList<QPair<QString, QByteArray>> result;
    const auto add = [&result](const QString& name, const QByteArray& whole, const QByteArray& start) {
        result << qMakePair(name, whole) << qMakePair(name + QStringLiteral(" prefix"), start);
    };
    add(QStringLiteral("UTF-8"), secret.toUtf8(), prefix.toUtf8());
    add(QStringLiteral("UTF-16"), QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2),
        QByteArray(reinterpret_cast<const char*>(prefix.utf16()), prefix.size() * 2));
    if (secret.toLatin1() != secret.toUtf8())
        add(QStringLiteral("Latin-1"), secret.toLatin1(), prefix.toLatin1());
    return result;
}

} // namespace

ProcessMemory::ProcessMemory(qint64 pid)
    : m_pid(pid)
{
}

bool ProcessMemory::readable()
{
    const QByteArray path = QStringLiteral("/proc/%1/mem").arg(m_pid).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    ::close(fd);
    return true;
}

QStringList ProcessMemory::findSecret(const QString& secret)
{
    QStringList finds;
    const QByteArray path = QStringLiteral("/proc/%1/mem").arg(m_pid).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return { QStringLiteral("cannot read the memory: %1").arg(QString::fromLocal8Bit(strerror(errno))) };
    const auto wanted = needles(secret);
    constexpr quint64 chunk = 1 << 20;
    constexpr quint64 overlap = 256;
    QByteArray buffer;
    for (const Mapping& mapping : writableMappings(m_pid)) {
        for (quint64 at = mapping.start; at < mapping.end; at += chunk) {
            const quint64 size = qMin(chunk + overlap, mapping.end - at);
            buffer.resize(int(size));
            const ssize_t got = pread(fd, buffer.data(), size, off_t(at));
            if (got <= 0)
                break;
            buffer.truncate(int(got));
            for (const auto& [name, bytes] : wanted) {
                const int found = buffer.indexOf(bytes);
                if (found >= 0 && quint64(found) < chunk) {
                    finds << QStringLiteral("%1 in %2 at 0x%3").arg(name, mapping.name).arg(at + quint64(found), 0, 16);
                    if (qEnvironmentVariableIsSet("VESTIBULE_SCAN_CONTEXT"))
                        finds << QString::fromLatin1(buffer.mid(qMax(0, found - 96), 192).toHex(' '));
                }
            }
        }
    }
    ::close(fd);
    return finds;
}

QString ProcessMemory::status(const QString& name) const
{
    QFile file(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key = name.toLatin1() + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(key.size()).simplified());
    }
    return QString();
}
