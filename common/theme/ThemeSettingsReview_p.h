// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BackgroundSettings.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

#include <yaml-cpp/yaml.h>

/// The questions ThemeSettings answers, on a document of its kind; yaml-cpp's errors pass out.
namespace ThemeSettingsDocument
{
QMap<QString, QString> sessionAliases(const YAML::Node& root, const QString& language);
BackgroundSettings background(const YAML::Node& root);
std::optional<bool> revealSecrets(const YAML::Node& root);
} // namespace ThemeSettingsDocument

/**
 * Goes through a parsed settings file value by value. Each value the settings cannot use
 * gets a line ("settings.yaml:LINE:COLUMN: text", in the words the greeter and --check both
 * say it) and is taken out of the document, so that what is left reads without an error and
 * every other value keeps its effect: one mistyped value costs that value only.
 */
class ThemeSettingsReview
{
public:
    /// How far the pictures the file names are followed: found on disk, or also decoded.
    enum class Pictures { Exist, Decode };

    /// @p file names the file in the lines; pictures resolve against @p themeDir.
    ThemeSettingsReview(const QString& file, const QDir& themeDir, Pictures pictures);

    /// Reviews @p root, which may be replaced by an empty document; returns the lines.
    QStringList review(YAML::Node& root);

    /// The line for @p text at @p mark (no position when the mark is null).
    QString line(const YAML::Mark& mark, const QString& text) const;

private:
    void add(const YAML::Mark& mark, const QString& text);
    void aliases(YAML::Node root);
    bool aliasEntry(int number, YAML::Node entry);
    void background(YAML::Node root);
    YAML::Node section(YAML::Node background, const char* key);
    template<typename T>
    void value(YAML::Node map, const char* prefix, const char* key, const char* kind);
    bool text(YAML::Node map, const char* prefix, const char* key, QString& result);
    void picture(const YAML::Mark& mark, const QString& key, const QString& path, const QString& written);
    void revealSecrets(YAML::Node root);
    /// The library's own questions on what is left: anything the walk above missed.
    void askTheLibrary(YAML::Node& root);

    QString m_file;
    QDir m_themeDir;
    Pictures m_pictures;
    QStringList m_lines;
    QSet<QString> m_languages;
};
