// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

/**
 * Composed backgrounds kept on disk between starts, so that a greeter started again shows
 * its backdrop without drawing a vector wallpaper or blurring anything.
 *
 * An entry is found by its recipe: bytes that name everything the composed pixels depend on
 * (the pictures' identities on disk, the settings, the output size), of which the file keeps
 * only a digest. The directory is the greeter user's own; it is made mode 0700 and its files
 * 0600. Each file is a small header (magic, version, width, height, image format, bytes per
 * line, the recipe's digest) and the raw pixels. A file that is not exactly what its header
 * and the request promise, or that is a link, is never read from: it is a miss, and the next
 * store replaces it. The newest few entries are kept, the others removed.
 *
 * Any thread may use one; nothing is shared between calls but the directory.
 */
class VESTIBULE_COMMON_EXPORT BackgroundCache
{
public:
    /// The most entries kept: the login screen's monitor and those beside it, at a few sizes.
    static constexpr int maxEntries = 8;

    /// The store in @p directory; an empty path keeps nothing.
    explicit BackgroundCache(const QString& directory);

    /**
     * The directory the host keeps composed backgrounds in, for the theme it builds next: set
     * before the theme is created. Empty, the default, keeps none (a preview, a test, a host
     * without a home of its own).
     */
    static void setHostDirectory(const QString& directory);
    static QString hostDirectory();

    bool isEnabled() const;
    QString directory() const;

    /// The image stored for @p recipe, of exactly @p size pixels; a null image when there is none to trust.
    QImage find(const QByteArray& recipe, const QSize& size) const;
    /**
     * Keeps @p image (32 bits a pixel) for @p recipe, written whole or not at all; removes the
     * oldest entries beyond maxEntries. False when nothing could be written.
     */
    bool store(const QByteArray& recipe, const QImage& image) const;

private:
    QString m_directory;
};
