// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// What Qt's PNG reader would do with a picture, worked out from its chunks before it sees
// them (JPEG: UntrustedImageJpeg.cpp). Qt's PNG reader reads every chunk before the picture
// data to answer size(), and libpng inflates each compressed text up to megabytes, which Qt
// then copies twice; only 8-bit colour pictures that are not interlaced are scaled while they
// are read, every other kind is decoded whole first; after the last row, libpng inflates
// whatever compressed data is left.
#include "UntrustedImage_p.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <zlib.h>

namespace UntrustedImageFormats
{

QString tr(const char* text)
{
    return QCoreApplication::translate("UntrustedImage", text);
}

Screened refused(const QString& reason)
{
    return { QByteArray(), reason };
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

namespace
{

quint32 bigEndian32(const QByteArray& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

const QByteArray pngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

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

/// The bytes of the filtered rows, each led by its filter type, of every pass of the picture.
qint64 pngRawBytes(const PngHeader& header)
{
    const int channels[] = { 1, 0, 3, 1, 2, 0, 4 };
    const qint64 bitsPerPixel = qint64(header.depth) * channels[header.colourType];
    const auto rows = [bitsPerPixel](qint64 wide, qint64 high) {
        return wide > 0 && high > 0 ? high * (1 + (wide * bitsPerPixel + 7) / 8) : 0;
    };
    if (!header.interlaced)
        return rows(header.width, header.height);
    // Adam7: where each pass starts, across and down, and how far apart its pixels are.
    constexpr int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
        { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    qint64 total = 0;
    for (const auto& pass : passes) {
        total += rows((qint64(header.width) - pass[0] + pass[2] - 1) / pass[2],
            (qint64(header.height) - pass[1] + pass[3] - 1) / pass[3]);
    }
    return total;
}

/**
 * Whether the picture's data, the IDAT chunks at @p spans, inflates to no more than its rows:
 * libpng would inflate the rest after the last row, and a megabyte of zeros deflated holds a
 * gigabyte. A stream that is damaged or ends early is libpng's to report.
 */
bool pngDataFits(const QByteArray& bytes, const std::vector<std::pair<qint64, quint32>>& spans, qint64 rawBytes)
{
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::array<Bytef, 32 * 1024> scratch;
    qint64 produced = 0;
    int status = Z_OK;
    for (const auto& [at, length] : spans) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + at));
        stream.avail_in = length;
        while (status == Z_OK && stream.avail_in > 0 && produced <= rawBytes) {
            stream.next_out = scratch.data();
            stream.avail_out = uInt(scratch.size());
            status = inflate(&stream, Z_NO_FLUSH);
            produced += qint64(scratch.size() - stream.avail_out);
        }
    }
    inflateEnd(&stream);
    return produced <= rawBytes;
}

Screened screenPng(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits)
{
    const QString damaged = tr("is a damaged PNG picture");
    QByteArray kept = pngSignature;
    PngHeader header;
    std::vector<std::pair<qint64, quint32>> data; // where each IDAT chunk's data is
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
            if (::crc32(0, reinterpret_cast<const Bytef*>(type), uInt(4 + length))
                != bigEndian32(bytes, at + 8 + length))
                return refused(damaged);
            if (at == pngSignature.size() && !readPngHeader(bytes, at + 8, &header))
                return refused(damaged);
            header.palette |= std::memcmp(type, "PLTE", 4) == 0;
            header.transparency |= std::memcmp(type, "tRNS", 4) == 0;
            if (std::memcmp(type, "IDAT", 4) == 0)
                data.emplace_back(at + 8, length);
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
    if (data.empty() || (header.colourType == 3 && !header.palette))
        return refused(damaged);
    const QSize size(int(header.width), int(header.height));
    const QString tooLarge = sizeRefusal(size, limits);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);
    const qint64 cost = pngCost(header, shownSize);
    if (cost > limits.maxDecodedBytes)
        return overBudget(cost, limits);
    // Checked last: it inflates the picture once, which its budget now bounds.
    if (!pngDataFits(bytes, data, pngRawBytes(header)))
        return refused(tr("holds more picture data than its %1×%2 pixels need").arg(size.width()).arg(size.height()));
    return { kept, QString(), cost };
}

} // namespace

QSize decodedSize(const QSize& size, const QSize& shownSize)
{
    if (!shownSize.isValid() || size.isEmpty()
        || (size.width() <= shownSize.width() && size.height() <= shownSize.height()))
        return size;
    return size.scaled(shownSize, Qt::KeepAspectRatioByExpanding).boundedTo(size);
}

QSize vectorSize(const QSize& size, const QSize& shownSize, const UntrustedImage::Limits& limits)
{
    QSize drawn = decodedSize(size, shownSize);
    if (drawn.width() > limits.maxSide || drawn.height() > limits.maxSide)
        drawn = drawn.scaled(limits.maxSide, limits.maxSide, Qt::KeepAspectRatio);
    // Drawn into 32-bit pixels.
    const qint64 pixels = qint64(drawn.width()) * drawn.height();
    const qint64 most = limits.maxDecodedBytes / 4;
    if (pixels > most) {
        const double factor = std::sqrt(double(most) / double(pixels));
        drawn = QSize(int(drawn.width() * factor), int(drawn.height() * factor));
    }
    return drawn.expandedTo(QSize(1, 1));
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
