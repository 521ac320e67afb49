// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// What Qt's PNG and JPEG readers would do with a picture, worked out from its own structure
// before they see it. Qt's PNG reader reads every chunk before the picture data to answer
// size(), and libpng inflates each compressed text up to megabytes, which Qt then copies
// twice; only 8-bit colour pictures that are not interlaced are scaled while they are read,
// every other kind is decoded whole first. A progressive JPEG keeps every coefficient of the
// picture in memory and goes over them once per scan, and a file may hold thousands of scans.
#include "UntrustedImage_p.h"

#include <QCoreApplication>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace UntrustedImageFormats
{
namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("UntrustedImage", text);
}

Screened refused(const QString& reason)
{
    return { QByteArray(), reason };
}

quint32 bigEndian32(const QByteArray& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 bigEndian16(const QByteArray& bytes, qint64 at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

uchar byteAt(const QByteArray& bytes, qint64 at)
{
    return uchar(bytes.at(int(at)));
}

Screened overBudget(qint64 cost, const UntrustedImage::Limits& limits)
{
    const auto mebibytes = [](qint64 bytes) { return QString::number(std::ceil(double(bytes) / (1 << 20))); };
    return refused(
        tr("would take %1 MiB to decode, more than %2 MiB").arg(mebibytes(cost), mebibytes(limits.maxDecodedBytes)));
}

// ---- PNG ----

const QByteArray pngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

quint32 crc32(const char* data, qint64 size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xffffffffu;
    for (qint64 i = 0; i < size; ++i)
        crc = table[(crc ^ uchar(data[i])) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

/// A chunk a picture needs, within the sizes it may have; every other chunk is left out.
struct PngChunkRule {
    const char* type;
    quint32 minLength;
    quint32 maxLength;
};
// clang-format off
constexpr PngChunkRule pngChunksKept[] = {
    { "IHDR", 13, 13 },
    { "PLTE", 3, 768 },
    { "tRNS", 1, 256 },
    { "IDAT", 0, 0x7fffffff },
    { "IEND", 0, 0 },
    // Small and of fixed size: the colour space and the pixel density.
    { "gAMA", 4, 4 },
    { "cHRM", 32, 32 },
    { "sRGB", 1, 1 },
    { "pHYs", 9, 9 },
};
// clang-format on

const PngChunkRule* pngRule(const char* type)
{
    for (const PngChunkRule& rule : pngChunksKept) {
        if (std::memcmp(rule.type, type, 4) == 0)
            return &rule;
    }
    return nullptr;
}

struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    bool transparency = false; ///< a tRNS chunk
    bool palette = false; ///< a PLTE chunk
    bool data = false; ///< an IDAT chunk
};

bool readPngHeader(const QByteArray& bytes, qint64 at, PngHeader* header)
{
    header->width = bigEndian32(bytes, at);
    header->height = bigEndian32(bytes, at + 4);
    header->depth = byteAt(bytes, at + 8);
    header->colourType = byteAt(bytes, at + 9);
    header->interlaced = byteAt(bytes, at + 12) == 1;
    const int depth = header->depth;
    bool depthFits = false;
    switch (header->colourType) {
    case 0:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3:
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2:
    case 4:
    case 6:
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    return depthFits && header->width > 0 && header->height > 0 && header->width <= 0x7fffffffu
        && header->height <= 0x7fffffffu && byteAt(bytes, at + 10) == 0 && byteAt(bytes, at + 11) == 0
        && byteAt(bytes, at + 12) <= 1;
}

/**
 * The memory Qt 5.15's PNG reader takes for the picture: the QImage it decodes into, in the
 * format it chooses, and, when the picture is scaled after reading, the copy that smooth
 * scaling makes of any format but RGB32 and RGBX64, and the scaled result.
 */
qint64 pngCost(const PngHeader& header, const QSize& shownSize)
{
    const QSize size(int(header.width), int(header.height));
    const QSize target = decodedSize(size, shownSize);
    const qint64 pixels = qint64(header.width) * header.height;
    const bool wide = header.depth == 16 && header.colourType != 3; // 64-bit pixels
    const qint64 targetBytes = qint64(target.width()) * target.height() * (wide ? 8 : 4);
    const bool scaled = target != size;
    const bool alpha = header.transparency || header.colourType == 4 || header.colourType == 6;
    qint64 decoded = 0;
    int copyDepth = 4; // bytes per pixel of smooth scaling's own copy
    if (header.depth == 1 && (header.colourType == 0 || header.colourType == 3)) {
        decoded = qint64((header.width + 31) / 32 * 4) * header.height; // Mono
    } else if (wide) {
        decoded = pixels * 8; // RGBA64 or RGBX64
        copyDepth = alpha ? 8 : 0;
    } else if (header.colourType == 0 || header.colourType == 3) {
        decoded = pixels; // Grayscale8 or Indexed8
    } else if (!header.interlaced) {
        // 8-bit colour: the only kind read row by row straight into the scaled picture.
        return scaled ? targetBytes + qint64(header.width) * 4 * 9 : pixels * 4;
    } else {
        decoded = pixels * 4; // ARGB32 or RGB32
        copyDepth = alpha ? 4 : 0;
    }
    return scaled ? decoded + pixels * copyDepth + targetBytes : decoded;
}

Screened screenPng(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits)
{
    const QString damaged = tr("is a damaged PNG picture");
    QByteArray kept = pngSignature;
    PngHeader header;
    for (qint64 at = pngSignature.size();;) {
        if (at + 12 > bytes.size())
            return refused(tr("is a PNG picture that ends early"));
        const quint32 length = bigEndian32(bytes, at);
        if (length > 0x7fffffffu || at + 12 + length > bytes.size())
            return refused(tr("is a PNG picture that ends early"));
        const char* type = bytes.constData() + at + 4;
        const bool critical = (type[0] & 0x20) == 0;
        const PngChunkRule* rule = pngRule(type);
        if ((at == pngSignature.size()) != (rule && std::memcmp(type, "IHDR", 4) == 0))
            return refused(damaged);
        if (rule && length >= rule->minLength && length <= rule->maxLength) {
            if (crc32(type, 4 + qint64(length)) != bigEndian32(bytes, at + 8 + length))
                return refused(damaged);
            if (at == pngSignature.size() && !readPngHeader(bytes, at + 8, &header))
                return refused(damaged);
            header.palette |= std::memcmp(type, "PLTE", 4) == 0;
            header.transparency |= std::memcmp(type, "tRNS", 4) == 0;
            header.data |= std::memcmp(type, "IDAT", 4) == 0;
            kept.append(bytes.constData() + at, int(12 + length));
            if (std::memcmp(type, "IEND", 4) == 0)
                break;
        } else if (critical) {
            // A part the picture cannot be shown without, and which this reader does not know.
            return refused(damaged);
        }
        // Texts, colour profiles, animation and the rest: left out.
        at += 12 + length;
    }
    if (!header.data || (header.colourType == 3 && !header.palette))
        return refused(damaged);
    const QSize size(int(header.width), int(header.height));
    const QString tooLarge = sizeRefusal(size, limits);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);
    const qint64 cost = pngCost(header, shownSize);
    if (cost > limits.maxDecodedBytes)
        return overBudget(cost, limits);
    return { kept, QString() };
}

// ---- JPEG ----

/// Scans a progressive picture may hold: common encoders write about ten, optimising ones a few dozen.
constexpr int mostJpegScans = 100;

struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
    int sampling[4][2] = {}; ///< each component's horizontal and vertical sampling factor
    bool progressive = false;
    int scans = 0;
};

enum class FrameKind { NotAFrame, Read, NotRead };

FrameKind frameKind(uchar marker)
{
    switch (marker) {
    case 0xc0: // baseline
    case 0xc1: // extended sequential
    case 0xc2: // progressive
    case 0xc9: // sequential, arithmetic coding
    case 0xca: // progressive, arithmetic coding
        return FrameKind::Read;
    case 0xc3: // lossless and hierarchical kinds, which libjpeg does not decode
    case 0xc5:
    case 0xc6:
    case 0xc7:
    case 0xcb:
    case 0xcd:
    case 0xce:
    case 0xcf:
        return FrameKind::NotRead;
    default:
        return FrameKind::NotAFrame;
    }
}

/// Whether a segment is one the decoder needs: tables, restart interval, JFIF and Adobe's colour transform.
bool jpegSegmentKept(uchar marker)
{
    return marker == 0xc4 || marker == 0xcc || marker == 0xdb || marker == 0xdd || marker == 0xe0 || marker == 0xee;
}

bool readJpegFrame(const QByteArray& bytes, qint64 at, quint16 length, uchar marker, JpegFrame* frame)
{
    if (length < 8)
        return false;
    frame->height = bigEndian16(bytes, at + 1);
    frame->width = bigEndian16(bytes, at + 3);
    frame->components = byteAt(bytes, at + 5);
    frame->progressive = marker == 0xc2 || marker == 0xca;
    // Qt shows grey, colour and CMYK pictures: one, three or four components.
    if (byteAt(bytes, at) != 8 || (frame->components != 1 && frame->components != 3 && frame->components != 4)
        || length < 6 + 3 * frame->components)
        return false;
    for (int i = 0; i < frame->components; ++i) {
        const uchar factors = byteAt(bytes, at + 7 + 3 * i);
        frame->sampling[i][0] = factors >> 4;
        frame->sampling[i][1] = factors & 0x0f;
        if (frame->sampling[i][0] < 1 || frame->sampling[i][0] > 4 || frame->sampling[i][1] < 1
            || frame->sampling[i][1] > 4)
            return false;
    }
    return true;
}

/// Where the entropy-coded data that follows a scan header ends: at the next marker that is not a restart.
qint64 endOfScanData(const QByteArray& bytes, qint64 at)
{
    const char* data = bytes.constData();
    while (at + 1 < bytes.size()) {
        const void* found = std::memchr(data + at, 0xff, size_t(bytes.size() - at - 1));
        if (!found)
            break;
        at = static_cast<const char*>(found) - data;
        const uchar next = byteAt(bytes, at + 1);
        if (next == 0x00 || (next >= 0xd0 && next <= 0xd7))
            at += 2;
        else if (next == 0xff)
            at += 1;
        else
            return at;
    }
    return bytes.size();
}

/**
 * The memory libjpeg and Qt 5.15's JPEG reader take: a picture of several scans keeps every
 * coefficient (two bytes each, in 8×8 blocks padded to the sampling factors); Qt decodes at
 * the smallest number of eighths of the size that still covers the scaled size, then scales
 * smoothly into a new picture.
 */
qint64 jpegCost(const JpegFrame& frame, const QSize& shownSize)
{
    const QSize size(frame.width, frame.height);
    const QSize target = decodedSize(size, shownSize);
    qint64 cost = 0;
    if (frame.progressive || frame.scans > 1) {
        int widest = 1;
        int tallest = 1;
        for (int i = 0; i < frame.components; ++i) {
            widest = std::max(widest, frame.sampling[i][0]);
            tallest = std::max(tallest, frame.sampling[i][1]);
        }
        const auto blocks = [](qint64 side, int factor, int most) {
            const qint64 inBlocks = (side * factor + 8 * most - 1) / (8 * most);
            return (inBlocks + factor - 1) / factor * factor;
        };
        for (int i = 0; i < frame.components; ++i) {
            cost += blocks(frame.width, frame.sampling[i][0], widest)
                * blocks(frame.height, frame.sampling[i][1], tallest) * 64 * 2;
        }
    }
    int eighths = 8;
    if (target != size) {
        const double factor = std::min(double(frame.width) / target.width(), double(frame.height) / target.height());
        eighths = std::max(1, std::min(8, int(std::ceil(8 / factor))));
    }
    // Colour comes out as RGB32, grey as Grayscale8, which smooth scaling copies to RGB32 first.
    const qint64 decodedPixels = (qint64(frame.width) * eighths + 7) / 8 * ((qint64(frame.height) * eighths + 7) / 8);
    cost += frame.components == 1 ? decodedPixels : decodedPixels * 4;
    if (target != size)
        cost += (frame.components == 1 ? decodedPixels * 4 : 0) + qint64(target.width()) * target.height() * 4;
    return cost;
}

Screened screenJpeg(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits)
{
    const QString damaged = tr("is a damaged JPEG picture");
    QByteArray kept = bytes.left(2);
    JpegFrame frame;
    bool haveFrame = false;
    for (qint64 at = 2; at < bytes.size();) {
        // Whatever stands between two segments, and the fill bytes before a marker, are skipped.
        const void* found = std::memchr(bytes.constData() + at, 0xff, size_t(bytes.size() - at));
        if (!found)
            break;
        at = static_cast<const char*>(found) - bytes.constData();
        while (at < bytes.size() && byteAt(bytes, at) == 0xff)
            ++at;
        if (at >= bytes.size())
            break;
        const uchar marker = byteAt(bytes, at++);
        if (marker == 0xd9) {
            kept.append("\xff\xd9", 2);
            break;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;
        if (marker == 0xd8 || at + 2 > bytes.size())
            return refused(damaged);
        const quint16 length = bigEndian16(bytes, at);
        if (length < 2 || at + length > bytes.size())
            return refused(damaged);
        qint64 end = at + length;
        const FrameKind kind = frameKind(marker);
        if (kind == FrameKind::NotRead)
            return refused(tr("is a kind of JPEG picture that is not read here"));
        if (kind == FrameKind::Read) {
            if (haveFrame || !readJpegFrame(bytes, at + 2, length, marker, &frame))
                return refused(damaged);
            haveFrame = true;
        } else if (marker == 0xda) {
            if (!haveFrame)
                return refused(damaged);
            ++frame.scans;
            end = endOfScanData(bytes, end);
        } else if (!jpegSegmentKept(marker)) {
            // Comments, Exif, colour profiles and the other application segments: left out.
            at = end;
            continue;
        }
        kept.append(bytes.constData() + at - 2, int(end - at + 2));
        at = end;
    }
    // A file cut short in its picture data is shown as far as it goes, as libjpeg does.
    if (!haveFrame || frame.height == 0)
        return refused(tr("is not a picture whose size can be read"));
    if (frame.scans == 0)
        return refused(damaged);
    const QString tooLarge = sizeRefusal(QSize(frame.width, frame.height), limits);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);
    if (frame.scans > mostJpegScans)
        return refused(tr("holds %1 scans, more than %2").arg(frame.scans).arg(mostJpegScans));
    const qint64 cost = jpegCost(frame, shownSize);
    if (cost > limits.maxDecodedBytes)
        return overBudget(cost, limits);
    return { kept, QString() };
}

} // namespace

QSize decodedSize(const QSize& size, const QSize& shownSize)
{
    if (!shownSize.isValid() || (size.width() <= shownSize.width() && size.height() <= shownSize.height()))
        return size;
    return size.scaled(shownSize, Qt::KeepAspectRatioByExpanding).boundedTo(size);
}

QString sizeRefusal(const QSize& size, const UntrustedImage::Limits& limits)
{
    if (size.width() <= limits.maxSide && size.height() <= limits.maxSide)
        return QString();
    return tr("is %1×%2 pixels, more than %3×%3").arg(size.width()).arg(size.height()).arg(limits.maxSide);
}

Screened screen(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits)
{
    // Qt's readers know the two kinds by the same first bytes.
    if (bytes.startsWith(pngSignature))
        return screenPng(bytes, shownSize, limits);
    if (bytes.startsWith("\xff\xd8"))
        return screenJpeg(bytes, shownSize, limits);
    return { bytes, QString() };
}

} // namespace UntrustedImageFormats
