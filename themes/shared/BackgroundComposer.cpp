// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BackgroundComposer.h"

#include "BackgroundWidget.h"
#include "SystemPaths.h"
#include "UntrustedImage.h"
#include "WallpaperUtils.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <cstdio>

#include <sys/stat.h>

namespace
{

// A theme whose path is exactly this name gets the host's wallpaper for the output's size instead
// of a file from its own directory, and the default settings filled in below.
const QString defaultWallpaperName = QStringLiteral("nimb-default-modern");
// Raised whenever the same layers would be composed into other pixels: what earlier versions
// kept is then never found again.
constexpr quint32 compositionVersion = 1;

/// The settings the default wallpaper implies wherever the theme's file leaves a value out.
void completeDefaultWallpaperSettings(BackgroundSettings& settings)
{
    if (!settings.blur.hasEnable) {
        settings.blur.hasEnable = true;
        settings.blur.enable = true;
    }
    if (!settings.blur.hasRadius) {
        settings.blur.hasRadius = true;
        settings.blur.radius = 5.0;
    }
    if (!settings.logo.hasEnable) {
        settings.logo.hasEnable = true;
        settings.logo.enable = true;
    }
    if (!settings.hasColorOverlay) {
        settings.hasColorOverlay = true;
        // Black at about 40% opacity (0x6666 of 0xffff), applied only when the theme's file sets
        // no overlay of its own.
        settings.colorOverlay = QColor::fromRgba64(0, 0, 0, 0x6666);
    }
    if (!settings.hasKeepProportions) {
        settings.hasKeepProportions = true;
        settings.keepProportions = false;
    }
}

} // namespace

// An empty path or a failed stat leaves bytes at -1 and the rest at zero, with the path kept: two
// missing files with the same path compare equal.
BackgroundComposer::Source BackgroundComposer::Source::of(const QString& path)
{
    Source source;
    source.path = path;
    struct stat info;
    // Through links: a theme may name its wallpaper by one, and the picture is what it leads to.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return source;
    source.bytes = info.st_size;
    // Nanoseconds since the epoch, e.g. tv_sec 10 and tv_nsec 5 give 10000000005, so two writes
    // within the same second still differ.
    source.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    source.inode = info.st_ino;
    source.device = info.st_dev;
    return source;
}

bool BackgroundComposer::Source::operator==(const Source& other) const
{
    // A file rewritten under the same path differs in size, time or inode, so it counts as another
    // picture and gets another recipe.
    return path == other.path && bytes == other.bytes && modifiedNs == other.modifiedNs && inode == other.inode
        && device == other.device;
}

bool BackgroundComposer::Layers::operator==(const Layers& other) const
{
    return picture == other.picture && pictureSize == other.pictureSize && logo == other.logo
        && blurRadius == other.blurRadius && color == other.color && keepProportions == other.keepProportions;
}

BackgroundComposer::BackgroundComposer(
    const BackgroundSettings& settings, const QString& themeDir, const QString& wallpaperDir, const QString& cacheDir)
    : m_settings(settings)
    , m_themeDir(themeDir)
    , m_wallpaperDir(wallpaperDir)
    , m_cache(cacheDir)
{
}

BackgroundComposer::~BackgroundComposer() = default;

BackgroundComposer::Layers BackgroundComposer::layers(const QSize& size, qreal ratio) const
{
    // The layers of the prepared size are known already: looking for the wallpaper again would
    // also report its misses again.
    if (m_prepared.result.valid() && m_prepared.size == size && m_prepared.ratio == ratio)
        return m_prepared.layers;

    // A copy, so that filling in the default wallpaper's settings never changes m_settings for
    // later sizes.
    BackgroundSettings settings = m_settings;
    Layers layers;
    // Device pixels choose the wallpaper and logo, e.g. 1280×720 at ratio 1.5 gives 1920×1080.
    const int deviceWidth = qRound(size.width() * ratio);
    const int deviceHeight = qRound(size.height() * ratio);
    const QDir themeDir(m_themeDir);
    if (settings.hasPath) {
        QString picture;
        if (settings.path == defaultWallpaperName) {
            completeDefaultWallpaperSettings(settings);
            bool found = false;
            picture
                = QString::fromStdString(Utils::FindNimbWallPaper(deviceWidth, deviceHeight, &found, m_wallpaperDir));
        } else {
            picture = themeDir.absoluteFilePath(settings.path);
        }
        layers.picture = Source::of(picture);
        // Set only with a path; without one the picture's Source keeps an empty path, and read()
        // then returns a null image without reporting anything.
        layers.pictureSize = QSize(deviceWidth, deviceHeight);
    }
    // The theme's own logo path is used as given; only the default logo's name is resolved against
    // the theme directory.
    if (settings.logo.hasEnable && settings.logo.enable) {
        layers.logo = Source::of(settings.logo.hasPath
                ? settings.logo.path
                : themeDir.absoluteFilePath(QString::fromStdString(
                    Utils::NimbDefaultLogoPath(QFile::encodeName(SystemPaths::defaultLogoBase()).toStdString(),
                        deviceWidth, deviceHeight, "white"))));
    }
    if (settings.blur.hasEnable && settings.blur.enable)
        layers.blurRadius = settings.blur.hasRadius ? settings.blur.radius : 0.0;
    if (settings.hasColorOverlay)
        layers.color = settings.colorOverlay;
    if (settings.hasKeepProportions)
        layers.keepProportions = settings.keepProportions;
    return layers;
}

QByteArray BackgroundComposer::recipe(const Layers& layers, const QSize& size, qreal ratio)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    // First, so that raising compositionVersion changes every recipe and no older cache entry
    // matches.
    stream << compositionVersion;
    // Each file's path and stat fields are all written, so a replaced wallpaper or logo yields a
    // new recipe even under the same path.
    for (const Source* source : { &layers.picture, &layers.logo })
        stream << source->path << source->bytes << source->modifiedNs << source->inode << source->device;
    stream << layers.pictureSize << layers.blurRadius << layers.color << layers.keepProportions << size << ratio;
    return bytes;
}

void BackgroundComposer::prepare(const QSize& size, qreal ratio)
{
    // Assigning a new Prepared releases the earlier future; a std::async future waits for its task
    // on release, so an unfinished earlier composition finishes first.
    m_prepared = Prepared();
    const Layers layers = this->layers(size, ratio);
    m_prepared.size = size;
    m_prepared.ratio = ratio;
    m_prepared.layers = layers;
    // The task captures copies of the layers, the recipe and the cache and calls only static
    // members, so it never touches this object's state while the GUI thread runs.
    m_prepared.result
        = std::async(std::launch::async, [layers, size, ratio, recipe = recipe(layers, size, ratio), cache = m_cache] {
              Composed composed;
              composed.image = cache.find(recipe, pixels(size, ratio));
              composed.image.setDevicePixelRatio(ratio);
              // A cache hit skips reading any picture; fromCache also tells image() not to store
              // the result again.
              composed.fromCache = !composed.image.isNull();
              if (composed.fromCache)
                  return composed;
              QImage picture = read(layers.picture, layers.pictureSize, &composed);
              const QImage logo = read(layers.logo, QSize(), &composed);
              composed.image = compose(std::move(picture), logo, layers, size, ratio);
              return composed;
          });
}

QImage BackgroundComposer::image(const QSize& size, qreal ratio)
{
    const Layers chosen = layers(size, ratio);
    const QByteArray recipe = BackgroundComposer::recipe(chosen, size, ratio);
    // Only a preparation for exactly this size and ratio is used; get() waits for it and leaves
    // the future invalid, so a second call for the same size goes to the cache or composes.
    if (m_prepared.result.valid() && m_prepared.size == size && m_prepared.ratio == ratio) {
        const Composed prepared = m_prepared.result.get();
        // Refusals found on the worker thread are reported here, on the GUI thread, where
        // m_reported is kept.
        report(prepared.refused);
        if (!prepared.fromCache)
            keep(recipe, prepared.image);
        return prepared.image;
    }
    if (QImage found = m_cache.find(recipe, pixels(size, ratio)); !found.isNull()) {
        found.setDevicePixelRatio(ratio);
        return found;
    }
    Composed composed;
    // Goes through picture(), which can reuse the wallpaper decoded for an earlier size; the logo
    // is read each time.
    QImage picture = this->picture(chosen, &composed);
    const QImage logo = read(chosen.logo, QSize(), &composed);
    report(composed.refused);
    composed.image = compose(std::move(picture), logo, chosen, size, ratio);
    keep(recipe, composed.image);
    return composed.image;
}

void BackgroundComposer::storeComposed()
{
    // From now on keep() stores each new image at once instead of holding it in m_pending.
    m_storing = true;
    for (const QPair<QByteArray, QImage>& entry : qAsConst(m_pending)) {
        // Each image is written on the global thread pool with its own copy of the cache, so the
        // GUI thread never waits for the disk.
        QThreadPool::globalInstance()->start(
            [cache = m_cache, recipe = entry.first, image = entry.second] { cache.store(recipe, image); });
    }
    m_pending.clear();
}

void BackgroundComposer::keep(const QByteArray& recipe, const QImage& image)
{
    // With no cache directory, or nothing composed, there is nothing to keep.
    if (!m_cache.isEnabled() || image.isNull())
        return;
    m_pending << qMakePair(recipe, image);
    // Before the screen is up the disk is left to what shows it.
    if (m_storing)
        storeComposed();
}

// Static, so the worker thread of prepare() can call it; each failure is recorded with its path
// for report().
QImage BackgroundComposer::read(const Source& source, const QSize& shownSize, Composed* composed)
{
    if (source.path.isEmpty())
        return QImage();
    QString error;
    QImage image = UntrustedImage::read(source.path, shownSize, UntrustedImage::themeLimits(), &error);
    if (image.isNull())
        composed->refused << qMakePair(source.path, error);
    return image;
}

QImage BackgroundComposer::picture(const Layers& layers, Composed* composed)
{
    const QSize& shown = layers.pictureSize;
    // Decoded again only for a larger size in either dimension: 1920×1080 after 2560×1440 reuses
    // the larger decode, since the shown size is not updated then.
    const bool larger = shown.width() > m_wallpaperShownSize.width() || shown.height() > m_wallpaperShownSize.height();
    if (!(layers.picture == m_wallpaperSource) || m_wallpaper.isNull() || larger) {
        m_wallpaperSource = layers.picture;
        m_wallpaperShownSize = shown;
        m_wallpaper = read(layers.picture, shown, composed);
    }
    return m_wallpaper;
}

QSize BackgroundComposer::pixels(const QSize& size, qreal ratio)
{
    // Rounded per dimension, e.g. 1366×768 at 1.25 gives 1708×960.
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

QImage BackgroundComposer::compose(
    QImage picture, const QImage& logo, const Layers& layers, const QSize& size, qreal ratio)
{
    // In the output's own pixels, as the wallpaper and the logo were chosen: a scaled output
    // shows the picture sharp, and the blur as wide as at scale 1. Opaque, so that the
    // background widget shows it as it is instead of composing a copy.
    QImage composed = BackgroundWidget::compose(std::move(picture), layers.keepProportions, logo, layers.color,
        layers.blurRadius * ratio, QRect(QPoint(), pixels(size, ratio)))
                          .convertToFormat(QImage::Format_RGB32);
    // Set after the conversion so the image reports its logical size to whatever paints it.
    composed.setDevicePixelRatio(ratio);
    return composed;
}

void BackgroundComposer::report(const QList<QPair<QString, QString>>& refused)
{
    for (const QPair<QString, QString>& picture : refused) {
        // A picture the theme names but does not ship is nothing new; one refused is worth a
        // line, once.
        if (m_reported.contains(picture.first) || !QFileInfo::exists(picture.first))
            continue;
        // Recorded before printing, so each path is printed at most once per composer.
        m_reported.insert(picture.first);
        std::fprintf(stderr, "nimb-qdm: a picture of the theme is not shown: %s\n", qUtf8Printable(picture.second));
    }
}
