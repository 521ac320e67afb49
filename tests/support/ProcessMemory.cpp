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

// One address range from /proc/PID/maps, from start up to but not including end, with its path, or
// "[anonymous]" when it has none.
struct Mapping {
    quint64 start = 0;
    quint64 end = 0;
    QString name;
};

// A maps line reads "range perms offset dev inode [path]", with runs of spaces that simplified()
// collapses. For "7f00-7f10 rw-p 00000000 00:00 0 [heap]", the second permission character is 'w',
// giving start 0x7f00, end 0x7f10 and name "[heap]". Lines with fewer than five fields, such as
// the empty one after the last newline, are skipped. The list is empty when the file cannot be
// opened.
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
    // A secret of 8 characters or fewer has a prefix equal to itself, so each of its finds is
    // reported under both names.
    const QString prefix = secret.left(8);
    QList<QPair<QString, QByteArray>> result;
    const auto add = [&result](const QString& name, const QByteArray& whole, const QByteArray& start) {
        result << qMakePair(name, whole) << qMakePair(name + QStringLiteral(" prefix"), start);
    };
    add(QStringLiteral("UTF-8"), secret.toUtf8(), prefix.toUtf8());
    // These are the QChar units in the byte order QString keeps in memory.
    add(QStringLiteral("UTF-16"), QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2),
        QByteArray(reinterpret_cast<const char*>(prefix.utf16()), prefix.size() * 2));
    // For a secret with no character above U+007F, Latin-1 and UTF-8 give the same bytes, so the
    // Latin-1 pair is added only when they differ.
    if (secret.toLatin1() != secret.toUtf8())
        add(QStringLiteral("Latin-1"), secret.toLatin1(), prefix.toLatin1());
    return result;
}

/// The secret's characters one by one, as UTF-16 units and, where they fit, as Latin-1 bytes.
QList<QPair<QString, QList<QByteArray>>> spreadNeedles(const QString& secret)
{
    // Fewer characters at some stride turn up in any memory by chance.
    if (secret.size() < 6)
        return {};
    QList<QByteArray> utf16;
    QList<QByteArray> latin1;
    for (const QChar c : secret) {
        // Each unit is one character: two bytes as a QChar, or its low byte for Latin-1. Within
        // one list, every unit has the same size as the first.
        utf16 << QByteArray(reinterpret_cast<const char*>(&c), sizeof(QChar));
        latin1 << QByteArray(1, char(c.unicode()));
    }
    QList<QPair<QString, QList<QByteArray>>> result { qMakePair(QStringLiteral("UTF-16"), utf16) };
    // Latin-1 units are added only when every character survives the round trip, that is, when
    // none is above U+00FF.
    if (QString::fromLatin1(secret.toLatin1()) == secret)
        result << qMakePair(QStringLiteral("Latin-1"), latin1);
    return result;
}

constexpr int smallestStride = 4;
constexpr int largestStride = 64;

/**
 * The first place below @p limit where @p units stand one every stride bytes, with that
 * stride; -1 if none.
 */
QPair<int, int> findSpread(const QByteArray& buffer, int limit, const QList<QByteArray>& units)
{
    // memchr finds each candidate start by the first unit's first byte. The whole first unit is
    // then compared, and each stride from 4 to 64 is tried with unit i at at + i×stride. For
    // "secret" in UTF-16 at stride 16, the units stand at at, at+16, …, at+80, with span 5. The
    // stride test keeps the last unit inside the buffer, which may reach past limit.
    const char* data = buffer.constData();
    const int size = buffer.size();
    const QByteArray& first = units.first();
    const int span = units.size() - 1;
    for (int at = 0; at < limit;) {
        const void* hit = std::memchr(data + at, first.at(0), std::size_t(limit - at));
        if (!hit)
            break;
        at = int(static_cast<const char*>(hit) - data);
        // qMin keeps the comparison inside the buffer when the hit is within the first unit's size
        // of its end.
        if (std::memcmp(data + at, first.constData(), std::size_t(qMin(first.size(), size - at))) == 0) {
            for (int stride = smallestStride; stride <= largestStride && at + span * stride + first.size() <= size;
                 ++stride) {
                int i = 1;
                while (i <= span && std::memcmp(data + at + i * stride, units.at(i).constData(), first.size()) == 0)
                    ++i;
                if (i > span)
                    return qMakePair(at, stride);
            }
        }
        ++at;
    }
    return qMakePair(-1, 0);
}

} // namespace

ProcessMemory::ProcessMemory(qint64 pid)
    : m_pid(pid)
{
}

// Opening the file is enough to check the permission; nothing is read.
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

// Each writable mapping is read in 1 MiB steps, and each read takes an extra overlap so that a
// find starting near a step's end still lies whole in the buffer. Finds count only when they start
// inside the step's first chunk, so the next step does not report them again. Only the first match
// of each needle per step is reported.
QStringList ProcessMemory::findSecret(const QString& secret)
{
    QStringList finds;
    const QByteArray path = QStringLiteral("/proc/%1/mem").arg(m_pid).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return { QStringLiteral("cannot read the memory: %1").arg(QString::fromLocal8Bit(strerror(errno))) };
    const auto wanted = needles(secret);
    const auto spread = spreadNeedles(secret);
    constexpr quint64 chunk = 1 << 20;
    // Enough for the widest spread of the whole secret to lie in one read.
    const quint64 overlap = qMax<quint64>(256, quint64(secret.size()) * 2 * largestStride);
    QByteArray buffer;
    for (const Mapping& mapping : writableMappings(m_pid)) {
        for (quint64 at = mapping.start; at < mapping.end; at += chunk) {
            const quint64 size = qMin(chunk + overlap, mapping.end - at);
            buffer.resize(int(size));
            const ssize_t got = pread(fd, buffer.data(), size, off_t(at));
            // Some ranges cannot be read through mem. The rest of that mapping is then skipped,
            // and the scan goes on with the next one.
            if (got <= 0)
                break;
            buffer.truncate(int(got));
            const auto report = [&](const QString& what, int found) {
                // The address is the step's start plus the offset in the buffer, written in hex.
                finds << QStringLiteral("%1 in %2 at 0x%3").arg(what, mapping.name).arg(at + quint64(found), 0, 16);
                if (qEnvironmentVariableIsSet("VESTIBULE_SCAN_CONTEXT"))
                    finds << QString::fromLatin1(buffer.mid(qMax(0, found - 96), 192).toHex(' '));
            };
            for (const auto& [name, bytes] : wanted) {
                const int found = buffer.indexOf(bytes);
                if (found >= 0 && quint64(found) < chunk)
                    report(name, found);
            }
            // Spread finds are also limited to starts within this step's first chunk.
            const int limit = int(qMin<quint64>(chunk, quint64(buffer.size())));
            for (const auto& [name, units] : spread) {
                const auto [found, stride] = findSpread(buffer, limit, units);
                if (found >= 0)
                    report(QStringLiteral("%1 every %2 bytes").arg(name).arg(stride), found);
            }
        }
    }
    ::close(fd);
    return finds;
}

// Lines read like "VmLck:\t    0 kB". The key includes the colon, so "Vm" never matches "VmLck",
// and the value comes back simplified as "0 kB". The result is empty when the file cannot be read
// or no line matches.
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
