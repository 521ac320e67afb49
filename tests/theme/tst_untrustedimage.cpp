// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostilePictures.h"
#include "UntrustedImage.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace HostilePictures;

// UntrustedImage is tested in two ways: decode() of byte arrays against the face and theme limits,
// and read() of a face file in a home directory, which must pass ownership, link and file-type
// checks.
class UntrustedImageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesWithinBudget_data();
    void decodesWithinBudget();
    void homeFile_data();
    void homeFile();
};

namespace
{

// The segments go straight after the 2-byte start-of-image marker, so they come before every
// segment the encoder wrote.
QByteArray withSegments(const QByteArray& jpeg, const QByteArray& segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

/// @p bytes with the byte at @p from the end changed.
QByteArray damaged(QByteArray bytes, int fromEnd)
{
    // XOR with 0x55 always changes the byte. If the picture ends with the standard 12-byte IEND
    // chunk, the byte 13 from the end is the last CRC byte of the chunk before it.
    bytes[bytes.size() - fromEnd] = char(bytes.at(bytes.size() - fromEnd) ^ 0x55);
    return bytes;
}

} // namespace

/**
 * What a face or theme picture costs decides whether it is read: an empty refusal is a
 * picture of @p size; the parts a picture does not need never reach Qt (no texts on it).
 */
void UntrustedImageTest::decodesWithinBudget_data()
{
    // An empty refusal means the picture must decode, and then "size" is the expected result. A
    // non-empty refusal must appear in the error text.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("use"); ///< a face, a wallpaper or a logo (read at its own size)
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QSize>("size");

    // This is the expected size of large faces that are shrunk to UntrustedImage::faceSize(),
    // assuming that size is 256×256.
    const QSize faceSize(256, 256);
    const QString face = QStringLiteral("face");
    const QString wallpaper = QStringLiteral("wallpaper");
    const QString logo = QStringLiteral("logo");
    // The SVG names a 30000×30000 canvas. Read as a logo at its own size, it still comes out at
    // 4096×4096.
    const QByteArray svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000"><rect width="30000" height="30000"/></svg>)";
    // These are ancillary chunks: a text, a compressed text, a colour profile and an animation
    // control. The decoded image must carry none of them, which decodesWithinBudget checks through
    // textKeys().
    const QByteArray texts = pngChunk("tEXt", QByteArray("Author\0GIMP", 11)) + compressedText(1000)
        + pngChunk("iCCP", QByteArray("icc\0\0", 5) + QByteArray(300, 'x')) + pngChunk("acTL", QByteArray(8, '\0'));
    const QByteArray small = png(64, 64, 8, 6);
    // clang-format off
    QTest::newRow("PNG with texts, profile and animation") << png(64, 64, 8, 6, false, texts) << face << QString() << QSize(64, 64);
    QTest::newRow("PNG, 8 texts of 8 MB") << textBomb(64 * 1024) << face << QString() << QSize(16, 16);
    // A 4096×4096 face is accepted because it is scaled down to 256×256 while it is read. At full
    // size, similar pictures further down are refused.
    QTest::newRow("PNG 4096x4096 8-bit RGB: scaled while read") << png(4096, 4096, 8, 2) << face << QString() << faceSize;
    QTest::newRow("PNG 1024x1024 16-bit RGBA") << png(1024, 1024, 16, 6) << face << QString() << faceSize;
    QTest::newRow("PNG 2048x2048 palette") << png(2048, 2048, 8, 3) << face << QString() << faceSize;
    QTest::newRow("PNG 4096x4096 16-bit RGBA") << png(4096, 4096, 16, 6) << face << "would take 257 MiB" << QSize();
    QTest::newRow("PNG 4096x4096 8-bit RGBA interlaced") << png(4096, 4096, 8, 6, true) << face << "would take 129 MiB" << QSize();
    QTest::newRow("PNG 4096x4096 grey") << png(4096, 4096, 8, 0) << face << "would take 81 MiB" << QSize();
    QTest::newRow("PNG 1x1, a gigabyte after its pixel") << trailingData(1045437) << face << "more picture data than" << QSize();
    QTest::newRow("PNG 61x37 interlaced") << png(61, 37, 8, 6, true) << face << QString() << QSize(61, 37);
    QTest::newRow("PNG 5x3 interlaced 4-bit palette") << png(5, 3, 4, 3, true) << face << QString() << QSize(5, 3);
    // The width is one pixel over the 4096 limit, and this alone is enough for a refusal.
    QTest::newRow("PNG 4097x16") << png(4097, 16, 8, 2) << face << "more than 4096×4096" << QSize();
    QTest::newRow("PNG, bad checksum") << damaged(small, 13) << face << "damaged PNG" << QSize();
    QTest::newRow("PNG cut short") << small.left(small.size() - 20) << face << "ends early" << QSize();
    QTest::newRow("PNG, unknown critical chunk") << png(64, 64, 8, 6, false, pngChunk("QUUX", "x")) << face << "damaged PNG" << QSize();
    // Offset 33 is just after the 8-byte signature and the 25-byte IHDR chunk. The 15 bytes
    // removed are the chunk that follows there, which the row names as the palette.
    QTest::newRow("PNG, palette missing") << png(64, 64, 8, 3).remove(33, 15) << face << "damaged PNG" << QSize();
    // Shown at 3840×2160, the 8192×8192 square is scaled to 3840×3840. It covers the whole area;
    // fitting inside it would have given 2160×2160.
    QTest::newRow("theme PNG 8192x8192 8-bit RGB") << png(8192, 8192, 8, 2) << wallpaper << QString() << QSize(3840, 3840);
    QTest::newRow("theme PNG 8192x8192 16-bit RGB") << png(8192, 8192, 16, 2) << wallpaper << "would take 625 MiB" << QSize();
    QTest::newRow("JPEG 4096x4096 baseline") << jpeg(4096, 4096, 3, 1) << face << QString() << faceSize;
    // FF FE is a comment segment and FF E1 an APP1 (Exif) segment. Each length counts its own 2
    // bytes: 0x0005 covers "hi!" and 0x0004 covers "xy".
    QTest::newRow("JPEG with comment and Exif") << withSegments(jpeg(64, 64, 3, 1), QByteArray("\xff\xfe\x00\x05hi!\xff\xe1\x00\x04xy", 13)) << face << QString() << QSize(64, 64);
    QTest::newRow("JPEG grey progressive, 100 scans") << jpeg(512, 512, 1, 100) << face << QString() << faceSize;
    // One scan more than the 100 accepted in the row above is refused.
    QTest::newRow("JPEG grey progressive, 101 scans") << jpeg(512, 512, 1, 101) << face << "holds 101 scans, more than 100" << QSize();
    QTest::newRow("JPEG grey, 100 refinement scans") << jpeg(4096, 4096, 1, 100, true) << face << "more than 8 million" << QSize();
    QTest::newRow("JPEG 4096x4096 progressive") << jpeg(4096, 4096, 3, 10) << face << "would take 98 MiB" << QSize();
    // Writes 0xC3, the JPEG start-of-frame code for lossless coding, at offset 72.
    QTest::newRow("JPEG lossless") << jpeg(64, 64, 1, 1).replace(72, 1, "\xc3") << face << "not read here" << QSize();
    QTest::newRow("JPEG 0x300") << jpeg(0, 300, 1, 1) << face << "size can be read" << QSize();
    QTest::newRow("JPEG frame one byte short") << jpeg(64, 64, 1, 1).replace(74, 1, "\x09") << face << "damaged JPEG" << QSize();
    QTest::newRow("theme SVG logo naming 30000x30000") << svg << logo << QString() << QSize(4096, 4096);
    // These bytes are only the start and end markers, so there is no frame to take a size from.
    QTest::newRow("JPEG without a frame") << QByteArray("\xff\xd8\xff\xd9", 4) << face << "size can be read" << QSize();
    // clang-format on
}

void UntrustedImageTest::decodesWithinBudget()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, use);
    QFETCH(QString, refusal);
    QFETCH(QSize, size);

    // Every use except "face" is checked against the theme limits.
    const bool theme = use != QLatin1String("face");
    // A face is shown at faceSize(), and a wallpaper fills 3840×2160. A logo gets an empty QSize,
    // so it is read at its own size.
    const QSize shown = !theme         ? UntrustedImage::faceSize()
        : use == QLatin1String("logo") ? QSize()
                                       : QSize(3840, 2160);
    QString error;
    const QImage image = UntrustedImage::decode(
        bytes, shown, theme ? UntrustedImage::themeLimits() : UntrustedImage::faceLimits(), &error);
    if (refusal.isEmpty()) {
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), size);
        // Every decoded picture must come back without text keys, whatever texts its file held.
        QCOMPARE(image.textKeys(), QStringList());
    } else {
        QVERIFY(image.isNull());
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }
}

/**
 * A home directory's face is opened through the directory and read only when it is that
 * user's own (or root's) regular file of one name, whoever runs the tests.
 */
void UntrustedImageTest::homeFile_data()
{
    // "kind" chooses how .face.icon is made in the home directory; an empty refusal means the read
    // must succeed.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("own file") << QStringLiteral("file") << QString();
    QTest::newRow("link to a file beside it") << QStringLiteral("link beside") << QString();
    QTest::newRow("link out of the directory") << QStringLiteral("link out") << QStringLiteral("leads out");
    QTest::newRow("home is a link") << QStringLiteral("linked home") << QStringLiteral("directory of");
    QTest::newRow("hard link") << QStringLiteral("hard link") << QStringLiteral("other names");
    QTest::newRow("another user's file") << QStringLiteral("other owner") << QStringLiteral("belongs neither");
    QTest::newRow("named pipe") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
}

void UntrustedImageTest::homeFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // home and elsewhere are siblings, so a link from home to elsewhere leaves the home directory.
    const QString home = root.filePath(QStringLiteral("home"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(elsewhere));
    const auto write = [](const QString& path) {
        QFile file(path);
        const QByteArray bytes = png(64, 64, 8, 2);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QString face = home + QStringLiteral("/.face.icon");
    // The account the face belongs to: the tests' own user, or, to be another's, someone else.
    uint owner = geteuid();
    if (kind == QLatin1String("link beside")) {
        // The relative target ".face" resolves inside home, so this link is accepted.
        QVERIFY(write(home + QStringLiteral("/.face")) && QFile::link(QStringLiteral(".face"), face));
    } else if (kind == QLatin1String("link out")) {
        QVERIFY(write(elsewhere + QStringLiteral("/face")) && QFile::link(elsewhere + QStringLiteral("/face"), face));
    } else if (kind == QLatin1String("linked home")) {
        QVERIFY(write(elsewhere + QStringLiteral("/.face.icon")));
        // Here home itself is reached through the symlink "link", and this is refused even though
        // the file is a plain one.
        QVERIFY(QFile::link(elsewhere, root.filePath(QStringLiteral("link"))));
        face = root.filePath(QStringLiteral("link/.face.icon"));
    } else if (kind == QLatin1String("hard link")) {
        QVERIFY(write(elsewhere + QStringLiteral("/face")));
        // A second name for the same file in another directory is refused as "other names".
        QCOMPARE(::link(QFile::encodeName(elsewhere + QStringLiteral("/face")).constData(),
                     QFile::encodeName(face).constData()),
            0);
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(face).constData(), 0600), 0);
    } else {
        QVERIFY(write(face));
    }
    if (kind == QLatin1String("other owner")) {
        // Root's own files are always taken: as root, the file goes to a third account.
        owner = geteuid() + 1;
        if (geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(face).constData(), 4242, 4242), 0);
    }

    QString error;
    const QImage image = UntrustedImage::read(face, QSize(), UntrustedImage::homeFaceLimits(owner), &error);
    // Success must give an image and failure a null one. On success, contains() of the empty
    // refusal is always true, so the second check only applies to refusals.
    QCOMPARE(image.isNull(), !refusal.isEmpty());
    QVERIFY2(error.contains(refusal), qPrintable(error));
    if (!refusal.isEmpty())
        QVERIFY2(error.contains(face), qPrintable(error));
}

QTEST_MAIN(UntrustedImageTest)
#include "tst_untrustedimage.moc"
