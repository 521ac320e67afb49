// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeSettingsReview_p.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace
{

// A background path equal to this name is neither looked for on disk nor decoded; background()
// skips the picture check for it.
const QString defaultWallpaper = QStringLiteral("nimb-default-modern");
// Endings appended to a line, saying what becomes of the value named: no renaming, left out,
// default used or ignored.
const QString noRenaming = QStringLiteral("; it renames nothing");
const QString leftOut = QStringLiteral("; it is left out");
const QString byDefault = QStringLiteral("; the default is used instead");
const QString ignored = QStringLiteral("; it is ignored");

template<typename T>
bool converts(const YAML::Node& node)
{
    // True when yaml-cpp can read the node as T; for example, a scalar such as abc fails
    // as<bool>() and yields false.
    try {
        (void)node.as<T>();
        return true;
    } catch (const YAML::Exception&) {
        return false;
    }
}

} // namespace

ThemeSettingsReview::ThemeSettingsReview(const QString& file, const QDir& themeDir, Pictures pictures)
    : m_file(file)
    , m_themeDir(themeDir)
    , m_pictures(pictures)
{
}

QString ThemeSettingsReview::line(const YAML::Mark& mark, const QString& text) const
{
    if (mark.is_null())
        return QStringLiteral("%1: %2").arg(m_file, text);
    return QStringLiteral("%1:%2:%3: %4").arg(m_file).arg(mark.line + 1).arg(mark.column + 1).arg(text);
}

void ThemeSettingsReview::add(const YAML::Mark& mark, const QString& text)
{
    m_lines << line(mark, text);
}

QStringList ThemeSettingsReview::review(YAML::Node& root)
{
    // Cleared first, so a reused review reports and queries only this document.
    m_lines.clear();
    m_languages.clear();
    // A null root, as from an empty file, passes as a document with no settings; a scalar or list
    // root is reported once and reset, so no question sees it.
    if (!root.IsMap() && !root.IsNull()) {
        add(root.Mark(), QStringLiteral("the file is not a map of settings; the greeter ignores it"));
        root.reset();
        return m_lines;
    }
    // The walks run first and take out each value they can name; askTheLibrary runs last, so it
    // catches only what they let through.
    aliases(root);
    background(root);
    revealSecrets(root);
    askTheLibrary(root);
    return m_lines;
}

// ---- Session renamings -------------------------------------------------------------------

void ThemeSettingsReview::aliases(YAML::Node root)
{
    const YAML::Node entries = std::as_const(root)["menu_session_aliases"];
    if (!entries || entries.IsNull())
        return;
    if (!entries.IsSequence()) {
        add(entries.Mark(), QStringLiteral("menu_session_aliases is not a list; no session is renamed"));
        return;
    }
    // An entry the library would stop at is left out; the others keep renaming.
    YAML::Node kept(YAML::NodeType::Sequence);
    // Counted from 1, so the first entry is reported as "menu_session_aliases entry 1".
    int number = 0;
    bool changed = false;
    for (YAML::Node entry : entries) {
        if (aliasEntry(++number, entry))
            kept.push_back(entry);
        else
            changed = true;
    }
    // Replaced only when an entry was dropped: of three entries whose second is plain text, kept
    // holds the first and third, and one line names entry 2.
    if (changed)
        root["menu_session_aliases"] = kept;
}

// False drops the whole entry. A usable entry is kept even when some translations are removed from
// its alias map.
bool ThemeSettingsReview::aliasEntry(int number, YAML::Node entry)
{
    const QString where = QStringLiteral("menu_session_aliases entry %1").arg(number);
    if (!entry.IsMap()) {
        add(entry.Mark(), where + QStringLiteral(" is not a map of session_type and alias") + noRenaming);
        return false;
    }
    const YAML::Node type = std::as_const(entry)["session_type"];
    if (!type) {
        add(entry.Mark(), where + QStringLiteral(" has no session_type") + noRenaming);
        return false;
    }
    if (!type.IsScalar()) {
        add(type.Mark(), where + QStringLiteral(": session_type is not text") + noRenaming);
        return false;
    }
    YAML::Node alias = std::as_const(entry)["alias"];
    if (!alias) {
        add(entry.Mark(), where + QStringLiteral(" has no alias") + noRenaming);
        return false;
    }
    if (!alias.IsMap()) {
        add(alias.Mark(), where + QStringLiteral(": alias is not a map of languages") + noRenaming);
        return false;
    }
    // Bad keys are collected and removed only after the loop, so the map is not changed while it
    // is being walked.
    std::vector<YAML::Node> unusable;
    for (const auto& translation : alias) {
        if (!translation.first.IsScalar()) {
            add(translation.first.Mark(), where + QStringLiteral(": a language is not text") + leftOut);
            unusable.push_back(translation.first);
            continue;
        }
        const QString language = QString::fromStdString(translation.first.Scalar());
        // Each language key that is text is recorded, even when its alias is then dropped, so
        // askTheLibrary asks the aliases for every language the file names.
        m_languages.insert(language);
        if (translation.second.IsNull()) {
            add(translation.second.Mark(), QStringLiteral("%1: alias '%2' is empty").arg(where, language) + leftOut);
            unusable.push_back(translation.first);
        } else if (!translation.second.IsScalar()) {
            add(translation.second.Mark(), QStringLiteral("%1: alias '%2' is not text").arg(where, language) + leftOut);
            unusable.push_back(translation.first);
        }
    }
    for (const YAML::Node& key : unusable)
        alias.remove(key);
    return true;
}

// ---- The background ----------------------------------------------------------------------

void ThemeSettingsReview::background(YAML::Node root)
{
    const YAML::Node background = std::as_const(root)["background"];
    if (!background || background.IsNull())
        return;
    if (!background.IsMap()) {
        add(background.Mark(), QStringLiteral("background is not a map") + ignored);
        // Every non-map background gets a line, but only a scalar is removed; a list stays in the
        // document.
        if (background.IsScalar())
            root.remove("background");
        return;
    }
    QString path;
    // The path is resolved against the theme directory. text() has already removed an empty or
    // non-text path, so it reports no missing file for it.
    if (text(background, "background", "path", path) && path != defaultWallpaper)
        picture(background["path"].Mark(), QStringLiteral("background.path"), m_themeDir.absoluteFilePath(path), path);
    value<bool>(background, "background", "keep_proportions", "true or false");
    value<std::vector<int>>(background, "background", "color_overlay", "a list of numbers");
    // By now value<> has removed a color_overlay that is not a list of numbers, so the as<>()
    // below reads it without throwing. For example, [0, 0, 0, 300] gets a line because 300 is out
    // of range, and [0, 0] because it has two items; both stay in the document.
    if (const YAML::Node overlay = background["color_overlay"]) {
        const std::vector<int> items = overlay.as<std::vector<int>>();
        // Read as a colour that is not valid, which draws no overlay at all.
        if ((items.size() != 3 && items.size() != 4)
            || !std::all_of(items.begin(), items.end(), [](int v) { return v >= 0 && v <= 255; })) {
            add(overlay.Mark(),
                QStringLiteral("background.color_overlay must be 3 or 4 numbers from 0 to 255 (red, green, blue "
                               "and an optional alpha); the overlay is left out"));
        }
    }
    // section() returns an undefined node, which tests false, for an absent, empty or non-map
    // section, so its keys are not checked.
    if (const YAML::Node blur = section(background, "blur")) {
        value<bool>(blur, "background.blur", "enable", "true or false");
        value<double>(blur, "background.blur", "radius", "a number");
    }
    if (const YAML::Node logo = section(background, "logo")) {
        value<bool>(logo, "background.logo", "enable", "true or false");
        if (text(logo, "background.logo", "path", path)) {
            // The plug-ins load the logo as written, so a relative one depends on where the
            // greeter happens to be started.
            if (QDir::isRelativePath(path)) {
                add(logo["path"].Mark(),
                    QStringLiteral("background.logo.path '%1' is relative: the greeter looks for it in its "
                                   "working directory, not in the theme; give an absolute path")
                        .arg(path));
            } else {
                picture(logo["path"].Mark(), QStringLiteral("background.logo.path"), path, path);
            }
        }
    }
}

/// The map @p key of @p background; an undefined node when it is absent, empty or no map.
YAML::Node ThemeSettingsReview::section(YAML::Node background, const char* key)
{
    const YAML::Node node = std::as_const(background)[key];
    if (node && node.IsMap())
        return node;
    if (node && !node.IsNull()) {
        add(node.Mark(), QStringLiteral("background.%1 is not a map").arg(QLatin1String(key)) + ignored);
        // A list is read as a map without keys; only text in its place stops the library.
        if (node.IsScalar())
            background.remove(key);
    }
    // Undefined rather than null, so the caller's if skips the section.
    return YAML::Node(YAML::NodeType::Undefined);
}

/// Takes @p key out of @p map, with a line, when it is there but no @p T.
template<typename T>
void ThemeSettingsReview::value(YAML::Node map, const char* prefix, const char* key, const char* kind)
{
    const YAML::Node node = std::as_const(map)[key];
    // An absent key is left alone: the setting's question then answers as if the file did not give
    // it.
    if (!node || converts<T>(node))
        return;
    add(node.Mark(),
        QStringLiteral("%1.%2 is not %3").arg(QLatin1String(prefix), QLatin1String(key), QLatin1String(kind))
            + byDefault);
    // Removed, so the question falls back to its default instead of failing on this value.
    map.remove(key);
}

/// The text @p key of @p map in @p result; false, and the key taken out, when it is none.
bool ThemeSettingsReview::text(YAML::Node map, const char* prefix, const char* key, QString& result)
{
    const YAML::Node node = std::as_const(map)[key];
    if (!node)
        return false;
    // An empty value would be read as the word "null".
    if (!node.IsScalar()) {
        add(node.Mark(),
            QStringLiteral("%1.%2 is %3")
                    .arg(QLatin1String(prefix), QLatin1String(key))
                    .arg(node.IsNull() ? QStringLiteral("empty") : QStringLiteral("not text"))
                + byDefault);
        map.remove(key);
        return false;
    }
    // result is written only here, so on false it keeps whatever the caller passed in.
    result = QString::fromStdString(node.Scalar());
    return true;
}

void ThemeSettingsReview::picture(
    const YAML::Mark& mark, const QString& key, const QString& path, const QString& written)
{
    // path is the resolved file that is checked; written is the path as the file gives it, and it
    // is what the line quotes.
    if (!QFileInfo(path).isFile()) {
        add(mark, QStringLiteral("%1: no file '%2'").arg(key, written));
        return;
    }
    // Decoding a large picture takes long; the greeter leaves that to the background, which
    // says so itself when it refuses one.
    if (m_pictures == Pictures::Exist)
        return;
    QImageReader reader(path);
    // A null image means decoding failed; the reader's errorString() says why.
    if (reader.read().isNull())
        add(mark, QStringLiteral("%1: '%2' is not a picture: %3").arg(key, written, reader.errorString()));
}

// ---- The switch of the eye on secret fields -----------------------------------------------

void ThemeSettingsReview::revealSecrets(YAML::Node root)
{
    const YAML::Node node = std::as_const(root)["reveal_secrets"];
    // An absent switch is fine; one that does not read as a bool is removed, so revealSecrets()
    // answers as if the file did not give it.
    if (!node || converts<bool>(node))
        return;
    add(node.Mark(),
        QStringLiteral("reveal_secrets is not true or false; the greeter then keeps the button that shows a password"));
    root.remove("reveal_secrets");
}

void ThemeSettingsReview::askTheLibrary(YAML::Node& root)
{
    // Whatever still makes a question fail takes its whole group with it, as it would have
    // without this review.
    const auto ask = [this, &root](const char* key, const std::function<void()>& question) {
        // Each question runs the same code ThemeSettings uses. A YAML::Exception turns into a line
        // at the error's own mark.
        try {
            question();
        } catch (const YAML::Exception& error) {
            add(error.mark,
                QStringLiteral("%1: %2").arg(QLatin1String(key), QString::fromStdString(error.msg)) + ignored);
            // The whole top-level key goes: a background question that still throws drops every
            // background value, not just the one at fault.
            root.remove(key);
        }
    };
    // The empty language is asked too, alongside each language the file names.
    m_languages << QString();
    ask("menu_session_aliases", [this, &root] {
        for (const QString& language : qAsConst(m_languages))
            ThemeSettingsDocument::sessionAliases(root, language);
    });
    // Asked after the aliases, so a failure there cannot remove the background group.
    ask("background", [&root] { ThemeSettingsDocument::background(root); });
    ask("reveal_secrets", [&root] { ThemeSettingsDocument::revealSecrets(root); });
}
