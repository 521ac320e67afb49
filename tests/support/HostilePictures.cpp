// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostilePictures.h"

#include <QDataStream>

#include <zlib.h>

namespace
{

/// @p size zero bytes (or 'a's), deflated as a zlib stream without ever holding them all.
QByteArray deflatedRun(qint64 size, char fill = '\0')
{
    z_stream stream = {};
    deflateInit(&stream, 9);
    QByteArray input(64 * 1024, fill);
    QByteArray output;
    char buffer[16 * 1024];
    for (qint64 left = size;;) {
        const qint64 now = std::min<qint64>(left, input.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = uInt(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            output.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (left == 0 && status == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return output;
}

/**
 * A zlib stream of as many mebibytes of zeros as fit in @p bytes (about a gigabyte for a
 * megabyte): one mebibyte deflated once, its compressed form repeated, since every distance it
 * copies from holds zeros too.
 */
QByteArray zeroStream(int bytes)
{
    z_stream stream = {};
    deflateInit(&stream, 9);
    QByteArray zeros(1 << 20, '\0');
    const auto deflated = [&stream, &zeros](int flush) {
        QByteArray output(64 * 1024, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
        stream.avail_in = flush == Z_FINISH ? 0 : uInt(zeros.size());
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = uInt(output.size());
        deflate(&stream, flush);
        output.truncate(output.size() - int(stream.avail_out));
        return output;
    };
    const QByteArray first = deflated(Z_SYNC_FLUSH);
    const QByteArray piece = deflated(Z_SYNC_FLUSH);
    // The final empty block; its checksum is replaced by the one of every zero written.
    const QByteArray end = deflated(Z_FINISH).chopped(4);
    deflateEnd(&stream);
    const int pieces = std::max(0, (bytes - first.size() - end.size() - 4) / piece.size());
    const quint32 total = quint32((qint64(pieces) + 1) * zeros.size() % 65521);
    QByteArray checksum;
    QDataStream(&checksum, QIODevice::WriteOnly) << quint32(total << 16 | 1);
    return first + piece.repeated(pieces) + end + checksum;
}

int channelsOf(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

/// The bytes of the filtered rows, each led by its filter type, of every pass of the picture.
qint64 rawPngBytes(quint32 width, quint32 height, int bitsPerPixel, bool interlaced)
{
    const auto rows = [bitsPerPixel](qint64 wide, qint64 high) {
        return wide > 0 && high > 0 ? high * (1 + (wide * bitsPerPixel + 7) / 8) : 0;
    };
    if (!interlaced)
        return rows(width, height);
    // Adam7: where each pass starts and how far apart its pixels are.
    const int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
        { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    qint64 total = 0;
    for (const auto& pass : passes)
        total += rows(
            (qint64(width) - pass[0] + pass[2] - 1) / pass[2], (qint64(height) - pass[1] + pass[3] - 1) / pass[3]);
    return total;
}

QByteArray jpegSegment(uchar marker, const QByteArray& body)
{
    QByteArray segment;
    QDataStream stream(&segment, QIODevice::WriteOnly);
    stream << quint8(0xff) << quint8(marker) << quint16(body.size() + 2);
    return segment + body;
}

/// A Huffman table of one symbol, coded as the single bit 0.
QByteArray huffmanTable(uchar classAndId, uchar symbol)
{
    QByteArray body(1, char(classAndId));
    body += QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, char(symbol));
    return jpegSegment(0xc4, body);
}

/// Entropy-coded data of @p codes codes of @p bits zero bits each, padded with ones as JPEG pads.
QByteArray zeroCodes(qint64 codes, int bits)
{
    const qint64 total = codes * bits;
    QByteArray data(int(total / 8), '\0');
    if (total % 8)
        data += char(0xff >> (total % 8));
    return data;
}

} // namespace

namespace HostilePictures
{

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    QByteArray chunk;
    QDataStream stream(&chunk, QIODevice::WriteOnly);
    stream << quint32(data.size());
    stream.writeRawData(typed.constData(), typed.size());
    stream << quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return chunk;
}

QByteArray compressedText(int textBytes)
{
    return pngChunk("zTXt", QByteArray("Comment\0\0", 9) + deflatedRun(textBytes, 'a'));
}

QByteArray png(quint32 width, quint32 height, int depth, int colourType, bool interlaced, const QByteArray& chunks)
{
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream << width << height << quint8(depth) << quint8(colourType) << quint8(0) << quint8(0)
           << quint8(interlaced ? 1 : 0);
    QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (colourType == 3)
        picture += pngChunk("PLTE", QByteArray(3, '\0'));
    const qint64 raw = rawPngBytes(width, height, depth * channelsOf(colourType), interlaced);
    return picture + chunks + pngChunk("IDAT", deflatedRun(raw)) + pngChunk("IEND", QByteArray());
}

QByteArray textBomb(int bytes)
{
    // libpng inflates a text of up to 8,000,000 bytes, keyword included.
    const QByteArray text = compressedText(7990000);
    const int base = png(16, 16, 8, 2).size();
    return png(16, 16, 8, 2, false, text.repeated(std::max(1, (bytes - base) / text.size())));
}

QByteArray trailingData(int bytes)
{
    // The signature, the header and the end: 45 bytes; the chunk of data's own 12.
    return png(1, 1, 8, 2).left(33) + pngChunk("IDAT", zeroStream(bytes - 57)) + pngChunk("IEND", QByteArray());
}

QByteArray jpeg(int width, int height, int components, int scans, bool refine)
{
    const bool progressive = scans > 1;
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream << quint8(8) << quint16(height) << quint16(width) << quint8(components);
    for (int i = 0; i < components; ++i)
        stream << quint8(i + 1) << quint8(0x11) << quint8(0);
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    QByteArray picture = QByteArray("\xff\xd8", 2) + jpegSegment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\x01'))
        + jpegSegment(progressive ? 0xc2 : 0xc0, frame)
        + huffmanTable(0x00, 0x00)
        // End of block, or, in a progressive scan, 16384 blocks without AC coefficients.
        + huffmanTable(0x10, progressive ? 0xe0 : 0x00);
    QByteArray first(1, char(components));
    for (int i = 0; i < components; ++i)
        first += char(i + 1) + QByteArray(1, '\0');
    // Baseline: a DC difference of 0 and an end of block for each block; progressive: the DC
    // differences alone.
    first += progressive ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x00\x3f\x00", 3);
    picture += jpegSegment(0xda, first) + zeroCodes(blocks * components, progressive ? 1 : 2);
    for (int scan = 1; scan < scans; ++scan) {
        const QByteArray header = QByteArray(1, '\x01') + char(1 + (scan - 1) % components)
            + QByteArray("\x00\x01\x3f", 3) + char(refine ? 0x10 : 0x00);
        picture += jpegSegment(0xda, header) + zeroCodes((blocks + 16383) / 16384, 15);
    }
    return picture + QByteArray("\xff\xd9", 2);
}

} // namespace HostilePictures
