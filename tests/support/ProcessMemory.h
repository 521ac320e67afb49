// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/**
 * Looks into another process from outside, as another program of the machine could: what
 * its writable memory holds (through /proc/PID/mem, which needs root or ptrace rights) and
 * what /proc says of it.
 */
class ProcessMemory
{
public:
    explicit ProcessMemory(qint64 pid);

    /// Whether the memory can be read at all; false with the reason in error() where not.
    bool readable();
    /**
     * Where @p secret stands in writable memory, in UTF-8, UTF-16 and Latin-1, whole or as
     * its first eight characters, and whole with its characters spread one every 4 to 64
     * bytes (as a list of records keeps them): one line per find ("UTF-16 prefix in [heap]",
     * "UTF-16 every 16 bytes in [heap]"); none if clean. With VESTIBULE_SCAN_CONTEXT set,
     * each find is followed by the bytes around it in hex.
     */
    QStringList findSecret(const QString& secret);
    /// A "Name:" line's value of /proc/PID/status, such as "VmLck" (in kB) or "Uid".
    QString status(const QString& name) const;
    QString error() const { return m_error; }

private:
    qint64 m_pid;
    QString m_error;
};
