// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PreviewOptions.h"

#include "HostCommandLine.h"
#include "PreviewStates.h"

#include <memory>
#include <utility>

namespace
{

/// The preview's own options; the shared ones (--theme, --plugin, --geometry, --help,
/// --version) come with HostCommandLine.
std::unique_ptr<HostCommandLine> commandLine()
{
    // The program name and description passed here end up in helpText() and versionText(); usage()
    // and versionText() each build a fresh command line to get them.
    auto line = std::make_unique<HostCommandLine>(QStringLiteral("vestibule-preview"),
        QStringLiteral("Shows the real login screen of a theme, driven by a scenario instead of a display manager.\n"
                       "Every request and answer is printed on standard output as one JSON line."));
    // A null value makes a flag that takes no argument; a value name makes the option take one,
    // shown under that name in the help.
    const auto option = [&line](const char* name, const char* description, const char* value = nullptr) {
        line->addOption(QCommandLineOption(
            QLatin1String(name), QString::fromUtf8(description), value ? QLatin1String(value) : QString()));
    };
    option("scenario", "accounts and machine to simulate (default: the built-in demo)", "FILE");
    option("system", "the machine's own users and session files, read-only");
    option("scale", "device pixels per pixel (QT_SCALE_FACTOR), 0.5 to 4", "N");
    option("fullscreen", "full screen instead of a window (default: a 1280x800 window)");
    option("lang", "language of the screen, for example ru_RU.UTF-8", "LOCALE");
    option("stay", "after a login, show the screen again instead of ending");
    option("set-layouts", "set the scenario's keyboard layouts and Num Lock on the X server (changes it!)");
    option("sysroot", "read the system files from DIR instead of a private root", "DIR");
    option("screenshot",
        "write the screen in --state NAME to FILE (PNG) and end; with\n"
        "--fullscreen the whole root window, every monitor",
        "FILE");
    // The list of states in the help comes from PreviewStates::names(), so it follows the states
    // that exist.
    option("state", qPrintable(QStringLiteral("one of: %1").arg(PreviewStates::names().join(QStringLiteral(", ")))),
        "NAME");
    option("screenshot-all", "write every state to DIR/<state>.png", "DIR");
    option("contrast", "with a screenshot: print the contrast ratio of every text");
    option("check", "check a theme directory, list every problem, end with 1 if any", "DIR");
    return line;
}

} // namespace

bool PreviewOptions::parse(const QStringList& arguments, PreviewOptions& options, QString* error)
{
    // Parsing stops at the first error, with the command line's own error text copied into error.
    const std::unique_ptr<HostCommandLine> line = commandLine();
    if (!line->parse(arguments)) {
        *error = line->errorText();
        return false;
    }
    options.help = line->helpAsked();
    options.version = line->versionAsked();
    options.themeDir = line->themeDir();
    options.plugin = line->plugin();
    // A geometry is read only when given; otherwise the 1280x800 default stays. An invalid size
    // fails the parse, leaving error as geometry() left it.
    if (line->isSet(QStringLiteral("geometry"))) {
        options.geometry = line->geometry(error);
        if (!options.geometry.isValid())
            return false;
    }
    // An option that was not given yields an empty value; show(), run() and screenArguments()
    // treat an empty string as not asked for.
    options.scenarioFile = line->value(QStringLiteral("scenario"));
    options.language = line->value(QStringLiteral("lang"));
    options.screenshotFile = line->value(QStringLiteral("screenshot"));
    options.screenshotDir = line->value(QStringLiteral("screenshot-all"));
    options.checkDir = line->value(QStringLiteral("check"));
    options.sysroot = line->value(QStringLiteral("sysroot"));
    // Each flag name is paired with the field it sets, and each field is assigned whether the flag
    // appeared, so a flag that is absent sets its field to false.
    for (const auto& [name, flag] :
        { std::pair<const char*, bool*> { "system", &options.systemUsers }, { "fullscreen", &options.fullscreen },
            { "stay", &options.stay }, { "set-layouts", &options.setLayouts }, { "contrast", &options.contrast } }) {
        *flag = line->isSet(QLatin1String(name));
    }
    // The scale stays as text so it can be passed on as QT_SCALE_FACTOR and to child previews. It
    // is only checked as a number between 0.5 and 4: "1.5" passes, while "5" or "abc" fail with
    // the text quoted back.
    if (line->isSet(QStringLiteral("scale"))) {
        bool ok = false;
        options.scale = line->value(QStringLiteral("scale"));
        const double scale = options.scale.toDouble(&ok);
        if (!ok || scale < 0.5 || scale > 4.0) {
            *error = QStringLiteral("--scale cannot be '%1'").arg(options.scale);
            return false;
        }
    }
    options.state = line->value(QStringLiteral("state"));
    // An empty state is allowed; a named one must be among PreviewStates::names().
    if (!options.state.isEmpty() && !PreviewStates::names().contains(options.state)) {
        *error = QStringLiteral("unknown state '%1'; the states are: %2")
                     .arg(options.state, PreviewStates::names().join(QStringLiteral(", ")));
        return false;
    }
    // A screenshot asked for without --state photographs the "user-info" state.
    if (!options.screenshotFile.isEmpty() && options.state.isEmpty())
        options.state = QStringLiteral("user-info");
    return true;
}

QString PreviewOptions::usage()
{
    // The command line is built only for its help text; nothing is parsed.
    return commandLine()->helpText();
}

QString PreviewOptions::versionText()
{
    return commandLine()->versionText();
}

// Rebuilds the screen's options for a child preview; the add helper leaves out any option whose
// value is empty.
QStringList PreviewOptions::screenArguments() const
{
    QStringList arguments;
    const auto add = [&arguments](const char* option, const QString& value) {
        if (!value.isEmpty())
            arguments << QString::fromLatin1(option) << value;
    };
    add("--theme", themeDir);
    add("--plugin", plugin);
    add("--scenario", scenarioFile);
    add("--lang", language);
    add("--scale", scale);
    add("--sysroot", sysroot);
    // The geometry is always passed as WIDTHxHEIGHT, so with the default the child gets "1280x800"
    // even when --geometry was not given.
    arguments << QStringLiteral("--geometry") << QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height());
    // Of the flags, only --system and --contrast are passed on.
    if (systemUsers)
        arguments << QStringLiteral("--system");
    if (contrast)
        arguments << QStringLiteral("--contrast");
    return arguments;
}
