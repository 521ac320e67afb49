// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreeterOptions.h"

#include "IniValueCheck.h"
#include "SystemPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

// Walks the arguments once, left to right, and never stops at a bad one: each argument it cannot
// use is kept in problems, so the greeter still comes up with whatever else was given.
GreeterOptions GreeterOptions::parse(const QStringList& arguments)
{
    GreeterOptions options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // An option that takes a value takes it only when another argument follows; for example,
        // "--theme" given last has none and falls through to the unknown or incomplete problem
        // below.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--debug")) {
            options.debug = true;
        } else if (argument == QLatin1String("--theme") && hasValue) {
            options.themeDir = arguments.at(++i);
        } else if (argument == QLatin1String("--plugin") && hasValue) {
            options.plugin = arguments.at(++i);
        } else if (argument == QLatin1String("--config") && hasValue) {
            options.configFile = arguments.at(++i);
        } else if (argument == QLatin1String("--geometry") && hasValue) {
            // For example, "800x600" splits into 800 and 600. "800" has no second part, so its
            // height is 0. "800x600x2" has three parts, so its height is also 0. "wide" converts
            // to 0. Each case with a zero width or height is refused.
            const QStringList size = arguments.at(++i).split(QLatin1Char('x'));
            const int width = size.value(0).toInt();
            const int height = size.size() == 2 ? size.at(1).toInt() : 0;
            // By here i has moved onto the value, so the problem message quotes the value and not
            // "--geometry".
            if (width > 0 && height > 0)
                options.geometry = QSize(width, height);
            else
                options.problems << QStringLiteral("--geometry wants WIDTHxHEIGHT, not '%1'").arg(arguments.at(i));
        } else {
            // Also reached by --theme, --plugin, --config or --geometry with nothing after it.
            options.problems << QStringLiteral("unknown or incomplete option '%1'").arg(argument);
        }
    }
    return options;
}

namespace
{

/**
 * A value of the [Greeter] group as it is written. QSettings ends a value at a ';', which
 * "active-monitor=HDMI-1;eDP-1" needs, as lightdm-gtk-greeter's users write it.
 */
QString rawValue(const QString& fileName, const QString& key)
{
    // Reads the file line by line without QSettings. A line starting with '[' opens a group, and
    // only the exact "[Greeter]" turns matching on. Each later line with the key overwrites value,
    // so the last one wins. The value is everything after the first '=', trimmed. For example,
    // "active-monitor = HDMI-1;eDP-1" gives "HDMI-1;eDP-1". An unreadable file or an absent key
    // gives an empty string.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inGroup = false;
    QString value;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Greeter]");
        else if (inGroup && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            value = line.section(QLatin1Char('='), 1).trimmed();
    }
    return value;
}

} // namespace

void GreeterOptions::readConfigFile()
{
    // A missing default file is not a problem; only a file named with --config must exist.
    const QString file = configFile.isEmpty() ? defaultConfigFile() : configFile;
    if (!QFileInfo::exists(file)) {
        if (!configFile.isEmpty())
            problems << QStringLiteral("the configuration file %1 does not exist").arg(file);
        return;
    }
    // Checked before QSettings parses the file; a file that fails here is ignored whole, and no
    // key of it is used.
    if (IniValueCheck::fileHoldsSerialisedObject(file)) {
        problems << QStringLiteral("the configuration file %1 holds values that are not text").arg(file);
        return;
    }
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        problems << QStringLiteral("the configuration file %1 cannot be read").arg(file);
        return;
    }
    settings.beginGroup(QStringLiteral("Greeter"));
    // The command line wins for theme and plug-in: parse() must run first for this order to hold.
    // The monitors and the scale come only from the file.
    if (themeDir.isEmpty())
        themeDir = settings.value(QStringLiteral("theme")).toString();
    if (plugin.isEmpty())
        plugin = settings.value(QStringLiteral("plugin")).toString();
    this->monitors.activeMonitor = ScreenLayout::parseNames(rawValue(file, QStringLiteral("active-monitor")));
    // The default of "false" lets an absent key pass without a problem. Any other spelling, such
    // as "yes" or "True", also gives false, but it is reported.
    const QString follows = settings.value(QStringLiteral("login-follows-pointer"), QStringLiteral("false")).toString();
    this->monitors.followPointer = follows == QLatin1String("true");
    if (follows != QLatin1String("true") && follows != QLatin1String("false"))
        problems << QStringLiteral("login-follows-pointer=%1 is neither true nor false; false is used").arg(follows);
    // Kept as text; empty when the key is absent.
    scale = settings.value(QStringLiteral("scale")).toString();
}

QString GreeterOptions::defaultConfigFile()
{
    return SystemPaths::resolve(QStringLiteral("/etc/lightdm/vestibule-greeter.conf"));
}

QString GreeterOptions::usage()
{
    // The keys listed under --config are the ones readConfigFile() reads.
    return QStringLiteral("Usage: vestibule-lightdm-greeter [OPTION...]\n"
                          "The login screen of the vestibule toolkit, run by LightDM as its greeter.\n\n"
                          "  --theme DIR         the theme directory to show\n"
                          "  --plugin NAME       the theme plug-in (standard-theme, generic-theme or a file)\n"
                          "  --config FILE       read the [Greeter] group of FILE: theme=, plugin=,\n"
                          "                      active-monitor=, login-follows-pointer= and scale=\n"
                          "                      (default /etc/lightdm/vestibule-greeter.conf)\n"
                          "  --geometry WxH      a window of that size instead of the whole screen\n"
                          "  --debug             let a debugger attach and a crash write a core file; without\n"
                          "                      it no process may read the greeter's memory\n"
                          "  --help              this text\n\n"
                          "Without a theme the default theme of the plug-in is shown; a theme that cannot be\n"
                          "shown falls back to the default theme, then to a plain built-in form.\n");
}
