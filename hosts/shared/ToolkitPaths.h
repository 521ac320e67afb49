// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>

/**
 * Where a host finds what the toolkit installs: in the build tree when it runs from there
 * (only a build made for that looks there), else beside its own installed copy, else in the
 * system's usual places.
 */
class ToolkitPaths
{
public:
    /// The plug-in file for @p name ("standard-theme"), or @p name itself for the library to resolve.
    static QString plugin(const QString& name);
    /// The default theme directory for the plug-in @p name.
    static QString defaultTheme(const QString& pluginName);
    /**
     * Where a part of the toolkit is: @p inBuildTree (relative to the build tree's root) when
     * this program runs from the build tree, else @p belowPrefix beside its installed copy, else @p systemPath.
     */
    static QString installed(const QString& inBuildTree, const QString& belowPrefix, const QString& systemPath);
    /// The plug-in the description of @p themeDir names (its Plugin entry).
    static QString pluginOfTheme(const QString& themeDir);

    struct ThemeChoice {
        QString themeDir;
        QString plugin; ///< the plug-in file, or a name for the library to resolve
    };
    /**
     * The theme directory and plug-in a host shows, from what it was given (either may be
     * empty): a theme without a plug-in takes the one its description names, a plug-in
     * without a theme its default theme, and nothing given the standard theme.
     */
    static ThemeChoice chooseTheme(const QString& themeDir, const QString& pluginName);
};
