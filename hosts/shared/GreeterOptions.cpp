// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreeterOptions.h"

#include "HostCommandLine.h"
#include "IniValueCheck.h"
#include "SystemPaths.h"
#include "ToolkitPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace
{

/// The greeters' own options; those of every host come with HostCommandLine.
std::unique_ptr<HostCommandLine> commandLine(const GreeterProgram& program)
{
    // Each of parse, usage and versionText builds its own command line through this function, so
    // the help and version texts describe exactly the options that parse accepts.
    auto line = std::make_unique<HostCommandLine>(program.name, program.summary,
        QStringLiteral("Without a theme the default theme of the plug-in is shown; a theme that cannot be\n"
                       "shown falls back to the default theme, then to a plain built-in form."));
    QString keys;
    // Each of the program's own keys adds one line to the --config help; a pair ("x", "some help")
    // adds "x=: some help" after the list of shared keys.
    for (const auto& [key, help] : program.ownKeys)
        keys += QStringLiteral("\n%1=: %2").arg(key, help);
    line->addOption({ QStringLiteral("config"),
        QStringLiteral("read the [Greeter] group of FILE: theme=, plugin=, active-monitor=,\n"
                       "login-follows-pointer=, scale= and numlock= (default %1)%2")
            .arg(program.configFile, keys),
        QStringLiteral("FILE") });
    line->addOption({ QStringLiteral("debug"),
        QStringLiteral("let a debugger attach and a crash write a core file; without it no\n"
                       "process may read the greeter's memory") });
    line->addOption({ QStringLiteral("wayland"),
        QStringLiteral("start a Wayland compositor of the greeter's own (sway) and show the\n"
                       "screen in it, without an X server") });
    return line;
}

} // namespace

// Never fails: whatever is wrong goes into problems, and the caller reports it and carries on with
// the remaining values.
GreeterOptions GreeterOptions::parse(const GreeterProgram& program, const QStringList& arguments)
{
    // The display manager starts the greeter whatever it is given: what is wrong is reported and ignored.
    GreeterOptions options;
    options.program = program;
    const std::unique_ptr<HostCommandLine> line = commandLine(program);
    // A bad argument does not stop the rest: its error text is kept, and every field below is
    // still read from the line.
    if (!line->parse(arguments))
        options.problems << line->errorText();
    options.help = line->helpAsked();
    options.version = line->versionAsked();
    options.debug = line->isSet(QStringLiteral("debug"));
    options.wayland = line->isSet(QStringLiteral("wayland"));
    options.themeDir = line->themeDir();
    options.plugin = line->plugin();
    options.configFile = line->value(QStringLiteral("config"));
    QString problem;
    // A bad geometry is reported through the out-parameter, and whatever geometry() returned is
    // kept.
    options.geometry = line->geometry(&problem);
    if (!problem.isEmpty())
        options.problems << problem;
    return options;
}

QString GreeterOptions::usage(const GreeterProgram& program)
{
    return commandLine(program)->helpText();
}

QString GreeterOptions::versionText(const GreeterProgram& program)
{
    return commandLine(program)->versionText();
}

namespace
{

/**
 * A value of the [Greeter] group as it is written. QSettings ends a value at a ';', which
 * "active-monitor=HDMI-1;eDP-1" needs, as lightdm-gtk-greeter's users write it.
 */
QString rawValue(const QString& fileName, const QString& key)
{
    // A file that cannot be opened gives an empty value, the same as a key that is absent.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inGroup = false;
    QString value;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each section header switches the group on or off, so keys in other groups are skipped
        // and a second [Greeter] header makes its keys count again.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Greeter]");
        else if (inGroup && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            value = line.section(QLatin1Char('='), 1).trimmed();
    }
    return value;
}

} // namespace

// The command line wins for the theme and the plug-in; the monitors, scale, numlock and own keys
// come from the file only.
void GreeterOptions::readConfigFile()
{
    const QString file = configFile.isEmpty() ? SystemPaths::resolve(program.configFile) : configFile;
    if (!QFileInfo::exists(file)) {
        // A missing default file is normal and stays silent; only a file named with --config is
        // reported.
        if (!configFile.isEmpty())
            problems << QStringLiteral("the configuration file %1 does not exist").arg(file);
        return;
    }
    // Checked before QSettings reads the file, and such a file is ignored as a whole.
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
    if (themeDir.isEmpty())
        themeDir = settings.value(QStringLiteral("theme")).toString();
    if (plugin.isEmpty())
        plugin = settings.value(QStringLiteral("plugin")).toString();
    // Read raw, because QSettings would end the value at the first ';'.
    this->monitors.activeMonitor = ScreenLayout::parseNames(rawValue(file, QStringLiteral("active-monitor")));
    const QString follows = settings.value(QStringLiteral("login-follows-pointer"), QStringLiteral("false")).toString();
    this->monitors.followPointer = follows == QLatin1String("true");
    // A missing key means false without a report; any other word, such as "yes" or "True", also
    // gives false but is reported.
    if (follows != QLatin1String("true") && follows != QLatin1String("false"))
        problems << QStringLiteral("login-follows-pointer=%1 is neither true nor false; false is used").arg(follows);
    scale = settings.value(QStringLiteral("scale")).toString();
    // A missing key gives "keep", which parses without a report.
    const QString numLockWord = settings.value(QStringLiteral("numlock"), QStringLiteral("keep")).toString();
    if (!HostKeyboard::parseNumLock(numLockWord, &numLock))
        problems << QStringLiteral("numlock=%1 is none of on, off and keep; keep is used").arg(numLockWord);
    // Read as written, so that a value may hold a ';' (a command line).
    for (const auto& [key, help] : qAsConst(program.ownKeys)) {
        // QSettings only says whether the key is in the group; the value itself is read raw, so it
        // keeps any ';'.
        if (settings.contains(key))
            own.insert(key, rawValue(file, key));
    }
}

QString GreeterOptions::compositorConfigFile()
{
    return ToolkitPaths::installed(QStringLiteral("data/wayland/sway.conf"),
        QStringLiteral("share/vestibule/wayland/sway.conf"), QStringLiteral("/usr/share/vestibule/wayland/sway.conf"));
}
