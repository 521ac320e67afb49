// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PrivateRuntimeDir.h"

#include "HostReport.h"

#include <QDir>
#include <QFile>

PrivateRuntimeDir::PrivateRuntimeDir()
{
    // A runtime directory the session already set is left alone. m_dir then stays null, so the
    // destructor leaves the variable too.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vestibule-runtime-XXXXXX"));
    if (!dir->isValid()) {
        reportOnStderr(QStringLiteral("no runtime directory could be made: %1").arg(dir->errorString()));
        return;
    }
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set only after the directory exists and is private to its owner.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
    m_dir = std::move(dir);
}

PrivateRuntimeDir::~PrivateRuntimeDir()
{
    // Unset before m_dir's destruction removes the directory, so the variable never names a
    // directory that is gone.
    if (m_dir)
        qunsetenv("XDG_RUNTIME_DIR");
}
