// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostKeyboard.h"
#include "ScreenCoverage.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

/// Which display manager's greeter a program is: what its command line and its file say.
struct GreeterProgram {
    QString name; ///< "vestibule-lightdm-greeter": the program's messages, window title and --version
    QString summary; ///< the help text's first line
    QString configFile; ///< the configuration file read when --config names none
    /// Keys of the [Greeter] group that this greeter alone reads, with a line of help each.
    QList<QPair<QString, QString>> ownKeys;
};

/**
 * What a display manager's greeter shows: the theme and plug-in from the command line, else
 * from its configuration file, else the default theme. A greeter that a display manager
 * starts must come up whatever it is given, so a mistake here is reported and the default
 * used instead. Every such greeter takes the same command line and the same file.
 */
struct GreeterOptions {
    GreeterProgram program;
    QString themeDir;
    QString plugin;
    QString configFile; ///< empty: the installed one
    QSize geometry; ///< a window of this size instead of the whole screen (for trying a theme)
    MonitorOptions monitors; ///< active-monitor= and login-follows-pointer= of the file
    QString scale; ///< scale= of the file: "auto" or one factor for every monitor
    HostKeyboard::NumLock numLock = HostKeyboard::NumLock::Keep; ///< numlock= of the file
    bool help = false;
    bool version = false;
    bool debug = false; ///< dumpable, for a debugger and core files (handled before parsing)
    bool wayland = false; ///< in a Wayland compositor of its own (sway), without an X server
    QMap<QString, QString> own; ///< the values of the program's own keys that the file gives
    QStringList problems; ///< what was wrong with the command line or the file, and ignored

    static GreeterOptions parse(const GreeterProgram& program, const QStringList& arguments);
    /// Fills in the theme and plug-in from the configuration file where the command line left them open.
    void readConfigFile();
    static QString usage(const GreeterProgram& program);
    /// The program's name and version, for --version.
    static QString versionText(const GreeterProgram& program);
    /// The configuration the greeter's own compositor runs with.
    static QString compositorConfigFile();
};
