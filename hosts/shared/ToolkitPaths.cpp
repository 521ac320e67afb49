// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ToolkitPaths.h"

#include "Exceptions.h"
#include "ThemeInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace
{

/// The directory of this program, also before the application object exists.
QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

/**
 * The build tree this program runs from, when it was built to look there; empty otherwise,
 * and always in a build to be installed, which holds no build path at all.
 */
QString buildTree()
{
#ifdef VESTIBULE_BUILD_TREE
    const QString tree = QStringLiteral(VESTIBULE_BUILD_TREE);
    const QString hosts = QDir(tree + QStringLiteral("/hosts")).canonicalPath();
    if (!hosts.isEmpty() && QDir(programDir()).canonicalPath().startsWith(hosts + QLatin1Char('/')))
        return tree;
#endif
    return QString();
}

/// The first of @p candidates that exists, or the last one.
QString firstExisting(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return candidates.last();
}

/// @p relative below the prefix this program is installed in (its directory's parent).
QString besideInstallation(const QString& relative)
{
    return QDir(programDir() + QStringLiteral("/..")).absoluteFilePath(relative);
}

} // namespace

QString ToolkitPaths::plugin(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString file = QStringLiteral("vestibule_%1.so").arg(name);
    if (const QString tree = buildTree(); !tree.isEmpty())
        return tree + QStringLiteral("/plugins/") + file;
    const QString besideUs = besideInstallation(QStringLiteral(INSTALL_LIBDIR "/") + file);
    return QFileInfo::exists(besideUs) ? besideUs : name;
}

QString ToolkitPaths::defaultTheme(const QString& pluginName)
{
    const QString theme
        = pluginName == QLatin1String("generic-theme") ? QStringLiteral("modern-generic") : QStringLiteral("modern");
    return installed(QStringLiteral("data/themes/") + theme, QStringLiteral(INSTALL_THEMES_DIR "/") + theme,
        QStringLiteral(INSTALL_FULL_THEMES_DIR "/") + theme);
}

QString ToolkitPaths::installed(const QString& inBuildTree, const QString& belowPrefix, const QString& systemPath)
{
    if (const QString tree = buildTree(); !tree.isEmpty())
        return tree + QLatin1Char('/') + inBuildTree;
    return firstExisting({ besideInstallation(belowPrefix), systemPath });
}

QString ToolkitPaths::pluginOfTheme(const QString& themeDir)
{
    ThemeInfo info(themeDir);
    info.read();
    return info.description().plugin();
}

ToolkitPaths::ThemeChoice ToolkitPaths::chooseTheme(const QString& themeDir, const QString& pluginName)
{
    QString name = pluginName;
    if (name.isEmpty() && !themeDir.isEmpty()) {
        try {
            name = pluginOfTheme(themeDir);
        } catch (const DetailsException&) {
            // The theme fails again when it is built, and says why there.
        }
    }
    if (name.isEmpty())
        name = QStringLiteral("standard-theme");
    return { themeDir.isEmpty() ? defaultTheme(name) : themeDir, plugin(name) };
}
