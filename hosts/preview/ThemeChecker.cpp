// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeChecker.h"

#include "Exceptions.h"
#include "FormChecker.h"
#include "ThemeDescription.h"
#include "ThemeSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

#include <exception>
#include <functional>

namespace
{

// Name of the description file; it is used both to find the file in the theme directory and as the
// file name that starts each line about it.
const QString descriptionFile = QStringLiteral("RezGreeterTheme.desktop");
const QString settingsFile = QStringLiteral("settings.yaml");
// LoginWidget::load: the page dots under the user grid and the picture of token mode.
const QString loginIcons[] = { QStringLiteral("icon_white_circle.svg"), QStringLiteral("icon_empty_white_circle.svg"),
    QStringLiteral("icon-token.png") };

// Which plug-in the description names. Other covers a custom plug-in path, an unknown name and a
// missing or unreadable description, and the later checks treat it like Standard, since only
// Generic is exempted.
enum class Plugin { Standard, Generic, Other };

// Prefers the full details of a DetailsException to what(); the text of what() is decoded from the
// local 8-bit encoding.
QString cause(const std::exception& error)
{
    if (const auto* details = dynamic_cast<const DetailsException*>(&error))
        return details->fullDetails();
    return QString::fromLocal8Bit(error.what());
}

/// Runs one part of the check; whatever it throws becomes a line about @p file.
void guarded(const QString& file, QStringList& problems, const std::function<void()>& part)
{
    try {
        // The part appends its own lines to problems, so lines it added before throwing stay, and
        // the caught exception adds one more line after them.
        part();
    } catch (const std::exception& error) {
        problems << QStringLiteral("%1: check stopped by an unexpected error: %2").arg(file, cause(error));
    } catch (...) {
        // Something thrown that is not a std::exception carries no text, so only the file is
        // named.
        problems << QStringLiteral("%1: check stopped by an unexpected error").arg(file);
    }
}

// ---- The description ---------------------------------------------------------------------

Plugin checkDescription(const QDir& dir, QStringList& problems)
{
    const QString path = dir.filePath(descriptionFile);
    const QFileInfo info(path);
    // Each failure up to the group check returns Other at once, since no entry can be read without
    // the file and its group.
    if (!info.exists()) {
        problems << descriptionFile + QStringLiteral(": the file is missing");
        return Plugin::Other;
    }
    QFile file(path);
    // open is only tried on a regular file; a directory of that name is reported as "not a file"
    // instead of with an open error.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("%1: cannot be read: %2")
                        .arg(descriptionFile, info.isFile() ? file.errorString() : QStringLiteral("not a file"));
        return Plugin::Other;
    }
    // The file was opened only to prove it readable; QSettings and ThemeDescription read it again
    // from the path.
    file.close();
    if (!QSettings(path, QSettings::IniFormat).childGroups().contains(QStringLiteral("RezGreeterTheme"))) {
        problems << descriptionFile + QStringLiteral(": no [RezGreeterTheme] group");
        return Plugin::Other;
    }

    ThemeDescription description(path);
    description.read();
    // Each entry is tested on its own, so a description lacking two entries yields two lines.
    const std::pair<const char*, bool> entries[] = { { "Greeter", description.greeter().isEmpty() },
        { "Plugin", description.plugin().isEmpty() }, { "Widgets", description.widgets().isEmpty() } };
    for (const auto& [key, missing] : entries) {
        if (missing)
            problems
                << QStringLiteral("%1: [RezGreeterTheme] has no %2 entry").arg(descriptionFile, QLatin1String(key));
    }

    const QString plugin = description.plugin();
    if (plugin == QLatin1String("standard-theme"))
        return Plugin::Standard;
    if (plugin == QLatin1String("generic-theme"))
        return Plugin::Generic;
    // An absolute path names a plug-in file and is only checked for existence; an empty Plugin
    // entry was already reported above and adds nothing here.
    if (plugin.startsWith(QLatin1Char('/'))) {
        if (!QFileInfo(plugin).isFile())
            problems << QStringLiteral("%1: the plug-in file '%2' does not exist").arg(descriptionFile, plugin);
    } else if (!plugin.isEmpty()) {
        problems << QStringLiteral("%1: unknown plug-in '%2' (expected standard-theme, generic-theme or the absolute "
                                   "path of a plug-in file)")
                        .arg(descriptionFile, plugin);
    }
    // Custom and unknown plug-ins fall through to Other, so the theme is held to everything the
    // standard plug-in needs.
    return Plugin::Other;
}

void checkIcons(const QDir& dir, QStringList& problems)
{
    for (const QString& file : loginIcons) {
        const QString path = dir.filePath(file);
        // A missing icon gets one line and is not decoded, so each of the three icons yields at
        // most one line.
        if (!QFileInfo::exists(path)) {
            problems << file + QStringLiteral(": the icon is missing");
            continue;
        }
        QImageReader reader(path);
        // The whole image is decoded, so a file whose content is broken is caught too; errorString
        // gives the reader's reason.
        if (reader.read().isNull())
            problems << QStringLiteral("%1: not a picture: %2").arg(file, reader.errorString());
    }
}

} // namespace

QStringList ThemeChecker::check(const QString& themeDir)
{
    const QFileInfo info(themeDir);
    // A path that is missing or not a directory yields a single line, and no other check runs.
    if (!info.isDir()) {
        return { QStringLiteral("%1: %2").arg(
            themeDir, info.exists() ? QStringLiteral("not a directory") : QStringLiteral("no such directory")) };
    }
    const QDir dir(info.absoluteFilePath());

    QStringList problems;
    // Without a description the plug-in is unknown; the theme is then held to all the
    // standard plug-in needs.
    Plugin plugin = Plugin::Other;
    // The description is checked first because its plug-in decides the form and icon checks; if it
    // throws, plugin stays Other.
    guarded(descriptionFile, problems, [&] { plugin = checkDescription(dir, problems); });
    guarded(settingsFile, problems, [&] { problems << ThemeSettings::problems(dir.filePath(settingsFile)); });
    // The form check is told whether the theme must hold what the non-generic plug-ins look up.
    guarded(QStringLiteral("*.ui"), problems, [&] { FormChecker::check(dir, plugin != Plugin::Generic, problems); });
    if (plugin != Plugin::Generic)
        guarded(QStringLiteral("icons"), problems, [&] { checkIcons(dir, problems); });
    return problems;
}
