// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool TestFiles::write(const QString& path, const QByteArray& content)
{
    // The mkpath result is not checked; directories that cannot be made show up as the open below
    // failing. Empty content gives an empty file and true.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, although the file then keeps what was written.
    return file.write(content) == content.size();
}

bool TestFiles::writeScript(const QString& path, const QByteArray& body)
{
    if (!write(path, QByteArrayLiteral("#!/bin/sh\n") + body))
        return false;
    // The execute bits are added to whatever permissions the new file got, for owner, group and
    // others, so the script can be run directly.
    return QFile::setPermissions(
        path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QString TestFiles::writeScenario(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("scenario.yaml"));
    write(path, text);
    return path;
}

QByteArray TestFiles::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TestFiles::copyTree(const QString& source, const QString& target)
{
    // Only files are walked, through subdirectories and links. Each is written at the same
    // relative path under target, and the first failed write stops the copy, leaving earlier files
    // in place. A file that cannot be read is copied as an empty one.
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!write(target + QLatin1Char('/') + QDir(source).relativeFilePath(file), read(file)))
            return false;
    }
    return true;
}
