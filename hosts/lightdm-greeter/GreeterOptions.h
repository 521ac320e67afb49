// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ScreenCoverage.h"

#include <QSize>
#include <QString>
#include <QStringList>

/**
 * What the greeter shows: the theme and plug-in from the command line, else from its
 * configuration file, else the default theme. A greeter that LightDM starts must come
 * up whatever it is given, so a mistake here is reported and the default used instead.
 */
struct GreeterOptions {
    QString themeDir;
    QString plugin;
    QString configFile; ///< empty: the installed one
    QSize geometry; ///< a window of this size instead of the whole screen (for trying a theme)
    MonitorOptions monitors; ///< active-monitor= and login-follows-pointer= of the file
    QString scale; ///< scale= of the file: "auto" or one factor for every monitor
    bool help = false;
    bool version = false;
    bool debug = false; ///< dumpable, for a debugger and core files (handled before parsing)
    bool wayland = false; ///< in a Wayland compositor of its own (LightDM's Wayland greeter session)
    QStringList problems; ///< what was wrong with the command line or the file, and ignored

    static GreeterOptions parse(const QStringList& arguments);
    /// Fills in the theme and plug-in from the configuration file where the command line left them open.
    void readConfigFile();
    static QString usage();
    /// The program's name and version, for --version.
    static QString versionText();
    /// The configuration file read when none is given.
    static QString defaultConfigFile();
    /// The configuration the greeter's own compositor runs with.
    static QString compositorConfigFile();
};
