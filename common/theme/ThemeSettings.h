// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BackgroundSettings.h"
#include "vestibule_common_export.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace YAML
{
class Node;
}

/**
 * A theme's settings.yaml: session-menu renamings per language, the background, and whether
 * secret fields offer to show what was typed.
 * Failures are yaml-cpp's own exceptions (all std::exception), passed to the caller. A value
 * of the wrong kind in a file that load() read is no failure: it is left out, and said.
 */
class VESTIBULE_COMMON_EXPORT ThemeSettings
{
public:
    ThemeSettings();
    virtual ~ThemeSettings();
    ThemeSettings(const ThemeSettings&) = delete;
    ThemeSettings& operator=(const ThemeSettings&) = delete;

    /**
     * Parses @p path and replaces the document; on an error the previous document stays.
     * Every value the file gets wrong is left out, so that its question answers as if the
     * file did not give it, and is said once per process on standard error, in the words of
     * problems(); so is a file that cannot be parsed. A missing file is said nowhere.
     */
    void load(const QString& path);
    /**
     * What the settings file at @p path gets wrong, one line each ("settings.yaml:LINE:COLUMN:
     * text"), pictures decoded to be sure; empty when it is fine or missing. Never throws.
     */
    static QStringList problems(const QString& path);
    /// Session type → text to show for @p language (later entries win).
    QMap<QString, QString> sessionAliases(const QString& language) const;
    BackgroundSettings background() const;
    /// The top-level reveal_secrets switch, when the file gives it as true or false.
    std::optional<bool> revealSecrets() const;

private:
    std::unique_ptr<YAML::Node> m_root;
};
