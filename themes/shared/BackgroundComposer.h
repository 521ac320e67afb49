// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BackgroundCache.h"
#include "BackgroundSettings.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSize>
#include <QString>

#include <future>

/**
 * A theme's backdrop for one output: the layers the theme's background settings choose for
 * its size (wallpaper, logo, veil, blur, keep-proportions), the pictures read with the bounds
 * of UntrustedImage, and one image composed of them. Both themes' screens and the host's
 * backdrops for the other monitors are made here.
 *
 * What was composed goes into the persistent cache once storeComposed() says the screen is
 * up, off the GUI thread; a later start finds it there and reads no picture at all.
 * GUI thread only, but for the composition prepare() starts on a thread of its own.
 */
class BackgroundComposer
{
public:
    /// A file a layer comes from, as it was when the layers were chosen: a changed file is another picture.
    struct Source {
        QString path;
        qint64 bytes = -1; ///< -1 when there is no such file
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;

        static Source of(const QString& path);
        bool operator==(const Source& other) const;
    };
    /// What the backdrop is made of at one size: the settings' choice, from files not yet read.
    struct Layers {
        Source picture;
        QSize pictureSize; ///< the picture is decoded just large enough to cover it
        Source logo;
        double blurRadius = 0.0;
        QColor color;
        bool keepProportions = false;

        bool operator==(const Layers& other) const;
    };

    /**
     * The backdrop of a theme whose settings.yaml gave @p settings: file names resolve against
     * @p themeDir; @p wallpaperDir is the host's wallpaper directory; composed images are kept
     * in @p cacheDir (empty: nowhere).
     */
    BackgroundComposer(const BackgroundSettings& settings, const QString& themeDir, const QString& wallpaperDir,
        const QString& cacheDir);
    /// Waits for a composition started by prepare() and not taken.
    ~BackgroundComposer();

    /// The layers for an output of @p size (in pixels of a scale of @p ratio).
    Layers layers(const QSize& size, qreal ratio) const;
    /// Starts composing the backdrop of @p size on a thread of its own, for image() to take.
    void prepare(const QSize& size, qreal ratio);
    /**
     * The backdrop of @p size, opaque: prepared, kept from an earlier start, or composed now,
     * in the output's own pixels (@p size × @p ratio, the image's device pixel ratio).
     */
    QImage image(const QSize& size, qreal ratio);
    /// The screen is up: what was composed, and what will be, is written to the cache.
    void storeComposed();

    /// Everything the pixels of the backdrop of @p size with @p layers depend on, as bytes.
    static QByteArray recipe(const Layers& layers, const QSize& size, qreal ratio);

private:
    struct Composed {
        QImage image;
        QList<QPair<QString, QString>> refused; ///< pictures not read, and why
        bool fromCache = false;
    };
    struct Prepared {
        QSize size;
        qreal ratio = 1.0;
        Layers layers;
        std::future<Composed> result;
    };

    static QImage read(const Source& source, const QSize& shownSize, Composed* composed);
    static QImage compose(QImage picture, const QImage& logo, const Layers& layers, const QSize& size, qreal ratio);
    /// The pixels of an output of @p size at @p ratio.
    static QSize pixels(const QSize& size, qreal ratio);
    QImage picture(const Layers& layers, Composed* composed);
    void report(const QList<QPair<QString, QString>>& refused);
    void keep(const QByteArray& recipe, const QImage& image);

    BackgroundSettings m_settings;
    QString m_themeDir;
    QString m_wallpaperDir;
    BackgroundCache m_cache;
    Prepared m_prepared;
    // The last wallpaper decoded: a resize to the same file, no larger, does not decode it again.
    Source m_wallpaperSource;
    QSize m_wallpaperShownSize;
    QImage m_wallpaper;
    QSet<QString> m_reported;
    bool m_storing = false;
    QList<QPair<QByteArray, QImage>> m_pending;
};
