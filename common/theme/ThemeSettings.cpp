// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeSettings.h"

#include "ThemeSettingsReview_p.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cstdio>
#include <exception>
#include <vector>

#include <yaml-cpp/yaml.h>

namespace
{

QString text(const YAML::Node& node)
{
    return QString::fromStdString(node.as<std::string>());
}

/// Sets @p has and converts into @p value when @p map holds @p key; throws yaml-cpp's error when it does not convert.
template<typename T>
void readOptional(const YAML::Node& map, const char* key, bool& has, T& value)
{
    if (const YAML::Node node = map[key]) {
        has = true;
        value = node.as<T>();
    }
}

QColor overlayColor(const std::vector<int>& items)
{
    if (items.size() != 3 && items.size() != 4)
        return QColor();
    for (int item : items) {
        if (item < 0 || item > 255)
            return QColor();
    }
    return QColor(items[0], items[1], items[2], items.size() == 4 ? items[3] : 255);
}

/// A settings file as read and reviewed: what is left of it, and what it gets wrong.
struct Reading {
    std::unique_ptr<YAML::Node> root; ///< null when the file could not be read
    std::exception_ptr error; ///< why not
    QStringList problems;
};

Reading readFile(const QString& path, ThemeSettingsReview::Pictures pictures)
{
    const QFileInfo info(path);
    ThemeSettingsReview review(info.fileName(), info.absoluteDir(), pictures);
    Reading reading;
    try {
        // A directory opens as an empty stream, which would read as an empty file.
        if (info.exists() && (!info.isFile() || !info.isReadable()))
            throw YAML::BadFile(QFile::encodeName(path).toStdString());
        reading.root = std::make_unique<YAML::Node>(YAML::LoadFile(QFile::encodeName(path).toStdString()));
    } catch (const YAML::BadFile&) {
        // Without the file there is nothing to say: the settings are optional.
        if (info.exists())
            reading.problems << review.line(YAML::Mark::null_mark(), QStringLiteral("cannot be read"));
        reading.error = std::current_exception();
        return reading;
    } catch (const YAML::Exception& error) {
        reading.problems << review.line(
            error.mark, QStringLiteral("syntax error: ") + QString::fromStdString(error.msg));
        reading.error = std::current_exception();
        return reading;
    }
    reading.problems << review.review(*reading.root);
    return reading;
}

/// Says each of @p problems of the file at @p path on standard error, unless it was said before.
void report(const QString& path, const QStringList& problems)
{
    static QMutex mutex;
    static QSet<QString> said;
    // The lines name the file as the theme does; the log names the theme too.
    const QString dir = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QMutexLocker lock(&mutex);
    for (const QString& problem : problems) {
        const QString line = dir + problem;
        if (said.contains(line))
            continue;
        said.insert(line);
        std::fprintf(stderr, "nimb-qdm: %s\n", qUtf8Printable(line));
    }
}

} // namespace

ThemeSettings::ThemeSettings()
    : m_root(std::make_unique<YAML::Node>())
{
}

ThemeSettings::~ThemeSettings() = default;

void ThemeSettings::load(const QString& path)
{
    Reading reading = readFile(path, ThemeSettingsReview::Pictures::Exist);
    report(path, reading.problems);
    if (reading.error)
        std::rethrow_exception(reading.error);
    m_root = std::move(reading.root);
}

QStringList ThemeSettings::problems(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringList();
    return readFile(path, ThemeSettingsReview::Pictures::Decode).problems;
}

QMap<QString, QString> ThemeSettings::sessionAliases(const QString& language) const
{
    return ThemeSettingsDocument::sessionAliases(*m_root, language);
}

std::optional<bool> ThemeSettings::revealSecrets() const
{
    return ThemeSettingsDocument::revealSecrets(*m_root);
}

BackgroundSettings ThemeSettings::background() const
{
    return ThemeSettingsDocument::background(*m_root);
}

QMap<QString, QString> ThemeSettingsDocument::sessionAliases(const YAML::Node& root, const QString& language)
{
    QMap<QString, QString> aliases;
    const YAML::Node entries = root["menu_session_aliases"];
    if (!entries || !entries.IsSequence())
        return aliases;

    const std::string key = language.toStdString();
    for (const YAML::Node& entry : entries) {
        const YAML::Node sessionType = entry["session_type"];
        // An entry without an "alias" map makes this lookup throw yaml-cpp's invalid-node error.
        const YAML::Node& alias = entry["alias"];
        const YAML::Node translated = alias[key];
        if (sessionType && translated)
            aliases.insert(text(sessionType), text(translated));
    }
    return aliases;
}

std::optional<bool> ThemeSettingsDocument::revealSecrets(const YAML::Node& root)
{
    if (const YAML::Node node = root["reveal_secrets"])
        return node.as<bool>();
    return std::nullopt;
}

BackgroundSettings ThemeSettingsDocument::background(const YAML::Node& root)
{
    BackgroundSettings settings;
    const YAML::Node background = root["background"];
    if (!background)
        return settings;
    settings.present = true;

    const YAML::Node& map = background;
    if (const YAML::Node path = map["path"]) {
        settings.hasPath = true;
        settings.path = text(path);
    }
    readOptional(map, "keep_proportions", settings.hasKeepProportions, settings.keepProportions);
    if (const YAML::Node overlay = map["color_overlay"]) {
        settings.hasColorOverlay = true;
        settings.colorOverlay = overlayColor(overlay.as<std::vector<int>>());
    }
    if (const YAML::Node blurNode = map["blur"]) {
        const YAML::Node& blur = blurNode;
        settings.blur.present = true;
        readOptional(blur, "enable", settings.blur.hasEnable, settings.blur.enable);
        readOptional(blur, "radius", settings.blur.hasRadius, settings.blur.radius);
    }
    if (const YAML::Node logoNode = map["logo"]) {
        const YAML::Node& logo = logoNode;
        settings.logo.present = true;
        readOptional(logo, "enable", settings.logo.hasEnable, settings.logo.enable);
        if (const YAML::Node path = logo["path"]) {
            settings.logo.hasPath = true;
            settings.logo.path = text(path);
        }
    }
    return settings;
}
