// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SystemPaths.h"

#include <QFile>
#include <QString>

QString SystemPaths::root()
{
    // The root is read from the environment on every call, so a root set by setRoot() or inherited
    // from a parent process is used at once; an unset variable gives an empty root.
    return qEnvironmentVariable("VESTIBULE_SYSTEM_ROOT");
}

void SystemPaths::setRoot(const QString& root)
{
    // An empty root removes the variable instead of leaving it set to an empty value.
    if (root.isEmpty())
        qunsetenv("VESTIBULE_SYSTEM_ROOT");
    else
        qputenv("VESTIBULE_SYSTEM_ROOT", QFile::encodeName(root));
}

QString SystemPaths::resolve(const QString& absolutePath)
{
    QString base = root();
    // Trailing slashes are dropped so that the join gives a single slash: root "/tmp/r/" and
    // "/etc/a" give "/tmp/r/etc/a", and root "/" becomes empty, leaving the path unchanged.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + absolutePath;
}

QString SystemPaths::nimbDmConfigDir()
{
    return resolve(QStringLiteral("/etc/X11/nimb-dm/"));
}
QString SystemPaths::nimbDmConfigFile()
{
    return resolve(QStringLiteral("/etc/X11/nimb-dm/nimb-dmrc"));
}
QString SystemPaths::tokenFile()
{
    return resolve(QStringLiteral("/etc/X11/nimb-dm/token"));
}
QString SystemPaths::domainScriptsDir()
{
    return resolve(QStringLiteral("/etc/domains.list.d/"));
}
QString SystemPaths::securityLevelFile()
{
    return resolve(QStringLiteral("/etc/nimb/security-level"));
}
QString SystemPaths::translationsDir()
{
    return resolve(QStringLiteral("/usr/share/nimb/translations"));
}
QString SystemPaths::wallpapersDir()
{
    return resolve(QStringLiteral("/usr/share/wallpapers"));
}
QString SystemPaths::nimbDmWallpapersDir()
{
    return resolve(QStringLiteral("/usr/share/wallpapers/nimb-dm"));
}
QString SystemPaths::defaultLogoBase()
{
    return resolve(QStringLiteral("/usr/share/wallpapers/logo/pelio_logo"));
}
