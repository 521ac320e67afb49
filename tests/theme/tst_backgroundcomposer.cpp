// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BackgroundCache.h"
#include "BackgroundComposer.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{

/// What changes between the first start and the second.
enum class Change { None, Picture, Logo, Blur, Size, Ratio, Patch, Truncated, Symlink, Fifo, NoDirectory };

// An entry is this many header bytes followed by the image's raw pixels. The size check after the
// first start relies on it: 64 + 64×40×4 = 10304 bytes.
constexpr int headerBytes = 64;

// A 160×90 picture whose background fill is the only part that varies, so two colours give two
// different wallpapers with the same layout.
QByteArray svgPicture(const char* colour)
{
    return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="90"><rect width="160" )"
                      R"(height="90" fill=")")
        + colour + R"("/><circle cx="50" cy="40" r="30" fill="#e0c050"/></svg>)";
}

// A 12×6 logo in one solid colour; changing the colour changes the logo's content but not its
// path.
void writeLogo(const QString& path, Qt::GlobalColor colour)
{
    QImage logo(12, 6, QImage::Format_ARGB32);
    logo.fill(colour);
    logo.save(path);
}

// The image's bytes exactly as they lie in memory, scanline padding included. They are compared
// with the part of an entry after its header.
QByteArray pixels(const QImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
}

// Four bytes in the machine's own byte order, for patching one 32-bit header field in place.
QByteArray word(quint32 value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// The file name an entry is expected to have: the hex SHA-256 of its recipe plus ".bg".
// keepsTheEntriesUsedLast uses it with plain keys in place of recipes.
QString entryName(const QByteArray& recipe)
{
    return QString::fromLatin1(QCryptographicHash::hash(recipe, QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".bg");
}

mode_t modeOf(const QString& path)
{
    struct stat info;
    // lstat, so a link reports itself rather than its target; 0 when the path does not exist.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

// Required so that Change can be a QTest data column.
Q_DECLARE_METATYPE(Change)

class TestBackgroundComposer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsFromTheCache_data();
    void startsFromTheCache();
    void keepsTheEntriesUsedLast();

private:
    /// A start with @p settings: the backdrop shown at @p size, and what it leaves in @p cacheDir.
    QImage start(const BackgroundSettings& settings, const QString& cacheDir, const QSize& size, qreal ratio) const;
    QString entryPath(const BackgroundSettings& settings, const QSize& size, qreal ratio) const;

    // Declared before the paths below, because members are initialised in declaration order and
    // both paths are built from m_dir.
    QTemporaryDir m_dir;
    const QString m_theme = m_dir.filePath(QStringLiteral("theme"));
    const QString m_cache = m_dir.filePath(QStringLiteral("home/.cache/vestibule/backgrounds"));
};

// Composes at size and ratio, then asks for the result to be stored. Waiting for the global pool
// makes sure work left running there has ended before the caller looks at the files. An empty
// cacheDir composes without a cache.
QImage TestBackgroundComposer::start(
    const BackgroundSettings& settings, const QString& cacheDir, const QSize& size, qreal ratio) const
{
    BackgroundComposer composer(settings, m_theme, QString(), cacheDir);
    const QImage image = composer.image(size, ratio);
    composer.storeComposed();
    QThreadPool::globalInstance()->waitForDone();
    return image;
}

QString TestBackgroundComposer::entryPath(const BackgroundSettings& settings, const QSize& size, qreal ratio) const
{
    // A composer with no cache directory is enough to work out the recipe, and from it the entry's
    // name under m_cache.
    const BackgroundComposer composer(settings, m_theme, QString(), QString());
    return m_cache + QLatin1Char('/')
        + entryName(BackgroundComposer::recipe(composer.layers(size, ratio), size, ratio));
}

/**
 * A second start shows what the first kept (painted over here, to tell it apart); another
 * picture, setting or size, or a file that is not exactly an entry, is composed anew and
 * written again, whole and readable by this user alone.
 */
void TestBackgroundComposer::startsFromTheCache_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<qint64>("at"); ///< where a patch goes into the entry (-1: at its end)
    QTest::addColumn<QByteArray>("patch");

    QTest::newRow("same layers") << Change::None << 0ll << QByteArray();
    QTest::newRow("another picture") << Change::Picture << 0ll << QByteArray();
    QTest::newRow("another logo") << Change::Logo << 0ll << QByteArray();
    QTest::newRow("another blur") << Change::Blur << 0ll << QByteArray();
    QTest::newRow("another size") << Change::Size << 0ll << QByteArray();
    QTest::newRow("another scale") << Change::Ratio << 0ll << QByteArray();
    // Eight bytes at offset 0, the length of the patch.
    QTest::newRow("wrong magic") << Change::Patch << 0ll << QByteArray("XSTBGRND");
    // Offsets 8, 12, 20 and 24 are the header fields the row names give. Each patch puts a value
    // there that differs from the one written.
    QTest::newRow("wrong version") << Change::Patch << 8ll << word(2);
    // 32 is not the 64-pixel width the entry was stored with.
    QTest::newRow("wrong width") << Change::Patch << 12ll << word(32);
    QTest::newRow("wrong format") << Change::Patch << 20ll << word(QImage::Format_Indexed8);
    // 260 bytes, four more than the 256 of a 64-pixel RGB32 line.
    QTest::newRow("wrong bytes per line") << Change::Patch << 24ll << word(64 * 4 + 4);
    // One byte with the value 0x01 written at offset 40.
    QTest::newRow("another recipe's digest") << Change::Patch << 40ll << QByteArray("\x01");
    // -1 appends, so the file ends up one byte longer than header plus pixels.
    QTest::newRow("one byte too many") << Change::Patch << -1ll << QByteArray(1, '\0');
    QTest::newRow("truncated") << Change::Truncated << 0ll << QByteArray();
    QTest::newRow("link to an entry") << Change::Symlink << 0ll << QByteArray();
    QTest::newRow("pipe in its place") << Change::Fifo << 0ll << QByteArray();
    QTest::newRow("no cache directory") << Change::NoDirectory << 0ll << QByteArray();
}

void TestBackgroundComposer::startsFromTheCache()
{
    QFETCH(Change, change);
    QFETCH(qint64, at);
    QFETCH(QByteArray, patch);

    // Every row starts from nothing: the temporary directory goes, and TestFiles::write recreates
    // the directories it needs.
    QVERIFY(QDir(m_dir.path()).removeRecursively());
    QVERIFY(TestFiles::write(m_theme + QStringLiteral("/wallpaper.svg"), svgPicture("#204080")));
    writeLogo(m_theme + QStringLiteral("/logo.png"), Qt::white);
    BackgroundSettings settings;
    settings.hasPath = true;
    settings.path = QStringLiteral("wallpaper.svg");
    // A blur, a logo and an overlay, so each of them takes part in the recipe that names the
    // entry.
    settings.blur = { true, true, true, true, 3.0 };
    settings.logo = { true, true, true, true, m_theme + QStringLiteral("/logo.png") };
    settings.hasColorOverlay = true;
    settings.colorOverlay = QColor(10, 20, 30, 100);
    QSize size(64, 40);
    qreal ratio = 1.0;

    const QImage first = start(settings, m_cache, size, ratio);
    // A start that reads and writes the cache must show the same picture as one that has no cache.
    QCOMPARE(first, start(settings, QString(), size, ratio));
    const QString entry = entryPath(settings, size, ratio);
    // The cache directory is private to this user (0700) and each entry is too (0600).
    QCOMPARE(modeOf(m_cache) & 0777, mode_t(0700));
    QCOMPARE(modeOf(entry) & 0777, mode_t(0600));
    QCOMPARE(QFileInfo(entry).size(), headerBytes + first.sizeInBytes());
    // The stored pixels are overwritten with green, so a start that reads the entry shows green. A
    // start that composes anew never does.
    QImage marked(size, QImage::Format_RGB32);
    marked.fill(Qt::green);
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(headerBytes) && file.write(pixels(marked)) > 0);
    // Rows with an empty patch write nothing at offset 0, and 0 == 0 passes.
    QVERIFY(file.seek(at < 0 ? file.size() : at) && file.write(patch) == patch.size());
    file.close();

    QString cacheDir = m_cache;
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.bg"));
    // The cache is left untouched here, or changed in one way per row; settings, size and ratio
    // changes give a new recipe and so a new entry name.
    if (change == Change::Picture)
        QVERIFY(TestFiles::write(m_theme + QStringLiteral("/wallpaper.svg"), svgPicture("#802040")));
    else if (change == Change::Logo)
        writeLogo(m_theme + QStringLiteral("/logo.png"), Qt::yellow);
    else if (change == Change::Blur)
        settings.blur.radius = 6.0;
    else if (change == Change::Size)
        size = QSize(72, 40);
    else if (change == Change::Ratio)
        ratio = 2.0;
    else if (change == Change::Truncated)
        QVERIFY(QFile::resize(entry, headerBytes + 100));
    else if (change == Change::Symlink)
        QVERIFY(QFile::rename(entry, elsewhere) && QFile::link(elsewhere, entry));
    else if (change == Change::Fifo)
        QVERIFY(QFile::remove(entry) && ::mkfifo(QFile::encodeName(entry).constData(), 0600) == 0);
    // With no directory and no cache path, the row expects the second start to create no
    // directory.
    if (change == Change::NoDirectory) {
        QVERIFY(QDir(m_cache).removeRecursively());
        cacheDir.clear();
    }

    const QImage second = start(settings, cacheDir, size, ratio);
    // Unchanged layers: the green pixels come back, which shows the entry was read rather than
    // composed.
    if (change == Change::None) {
        QCOMPARE(second, marked);
        return;
    }
    // Every other row must give what a start with no cache composes.
    const QImage composed = start(settings, QString(), size, ratio);
    QCOMPARE(second, composed);
    if (cacheDir.isEmpty()) {
        QVERIFY(!QFileInfo::exists(m_cache));
        return;
    }
    // For patched, truncated, link and pipe rows this is the same name as before. For the others
    // it is the new recipe's entry.
    const QString written = entryPath(settings, size, ratio);
    // An exact mode, so a link or pipe left in place fails here: the entry must be a regular file
    // with mode 0600.
    QCOMPARE(modeOf(written), mode_t(S_IFREG | 0600));
    QCOMPARE(TestFiles::read(written).mid(headerBytes), pixels(composed));
    // What a link led to is left as it was.
    if (change == Change::Symlink)
        QCOMPARE(TestFiles::read(elsewhere).mid(headerBytes), pixels(marked));
}

/// The store keeps maxEntries entries: those stored or found last.
void TestBackgroundComposer::keepsTheEntriesUsedLast()
{
    // Each key is stored, then given access and modification times of 1000 + i seconds. That gives
    // entry i a clear place in the order of use.
    QVERIFY(QDir(m_dir.path()).removeRecursively());
    const BackgroundCache cache(m_cache);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The checks below expect entry "3" to survive, which holds only when maxEntries is at least
    // 4.
    const int kept = BackgroundCache::maxEntries;
    for (int i = 0; i < kept; ++i) {
        QVERIFY(cache.store(QByteArray::number(i), image));
        // Used in turn, a second apart, whatever the grain of the file system's clock.
        const timespec used[2] = { { 1000 + i, 0 }, { 1000 + i, 0 } };
        const QString path = m_cache + QLatin1Char('/') + entryName(QByteArray::number(i));
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), used, 0), 0);
    }
    // Finding "0" makes it the most recently used entry. The two stores that follow therefore push
    // out "1" and "2", the two oldest, instead.
    QVERIFY(!cache.find("0", image.size()).isNull());
    QVERIFY(cache.store("new 1", image) && cache.store("new 2", image));
    // Still exactly maxEntries files after two more stores.
    QCOMPARE(QDir(m_cache).entryList(QDir::Files).size(), kept);
    for (const char* gone : { "1", "2" })
        QVERIFY2(cache.find(gone, image.size()).isNull(), gone);
    for (const char* stays : { "0", "3", "new 1", "new 2" })
        QVERIFY2(!cache.find(stays, image.size()).isNull(), stays);
}

QTEST_MAIN(TestBackgroundComposer)
#include "tst_backgroundcomposer.moc"
