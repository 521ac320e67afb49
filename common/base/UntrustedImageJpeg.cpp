// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// What Qt 5.15's JPEG reader would do with a picture, worked out from its segments before it
// sees them. A progressive JPEG keeps every coefficient of the picture in memory and goes over
// them once per scan, and a file may hold thousands of scans, each of which may go over every
// coefficient of every block from a few bytes.
#include "UntrustedImage_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UntrustedImageFormats
{
namespace
{

/// Scans a progressive picture may hold: common encoders write about ten, optimising ones a few dozen.
constexpr int mostJpegScans = 100;
/**
 * The blocks of 8×8 pixels that all scans together may go over, a block once for each scan
 * it is in: a refinement scan visits each of the 63 coefficients of every block it covers,
 * even where the file codes nothing but a run of empty blocks, at about 40 ns a block. Ten
 * scans over a 4096×4096 picture of subsampled colour come to 2 million.
 */
constexpr qint64 mostJpegBlockVisits = 8'000'000;

struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
    int ids[4] = {}; ///< each component's identifier, as scans name it
    int sampling[4][2] = {}; ///< each component's horizontal and vertical sampling factor
    bool progressive = false;
    int scans = 0;
    qint64 blockVisits = 0; ///< the blocks of each scan, summed over the scans
};

/// The blocks of 8×8 coefficients a component holds, padded to whole units of its sampling factors.
qint64 jpegBlocks(const JpegFrame& frame, int component)
{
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
    return blocks(frame.width, frame.sampling[component][0], widest)
        * blocks(frame.height, frame.sampling[component][1], tallest);
}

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
        || length < 8 + 3 * frame->components)
        return false;
    for (int i = 0; i < frame->components; ++i) {
        frame->ids[i] = byteAt(bytes, at + 6 + 3 * i);
        const uchar factors = byteAt(bytes, at + 7 + 3 * i);
        frame->sampling[i][0] = factors >> 4;
        frame->sampling[i][1] = factors & 0x0f;
        if (frame->sampling[i][0] < 1 || frame->sampling[i][0] > 4 || frame->sampling[i][1] < 1
            || frame->sampling[i][1] > 4)
            return false;
    }
    return true;
}

/// Adds the blocks a scan goes over, from its header at @p at; false when it names no component of the frame.
bool countScan(const QByteArray& bytes, qint64 at, quint16 length, JpegFrame* frame)
{
    const int count = byteAt(bytes, at);
    if (count < 1 || count > 4 || length < 6 + 2 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const int* id = std::find(frame->ids, frame->ids + frame->components, byteAt(bytes, at + 1 + 2 * i));
        if (id == frame->ids + frame->components)
            return false;
        frame->blockVisits += jpegBlocks(*frame, int(id - frame->ids));
    }
    ++frame->scans;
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
        for (int i = 0; i < frame.components; ++i)
            cost += jpegBlocks(frame, i) * 64 * 2;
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

} // namespace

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
            if (!haveFrame || !countScan(bytes, at + 2, length, &frame))
                return refused(damaged);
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
    // libjpeg reads no height given after the picture (DNL); a width of 0 is no picture.
    if (!haveFrame || frame.width == 0 || frame.height == 0)
        return refused(tr("is not a picture whose size can be read"));
    if (frame.scans == 0)
        return refused(damaged);
    const QString tooLarge = sizeRefusal(QSize(frame.width, frame.height), limits);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);
    if (frame.scans > mostJpegScans)
        return refused(tr("holds %1 scans, more than %2").arg(frame.scans).arg(mostJpegScans));
    if (frame.blockVisits > mostJpegBlockVisits) {
        return refused(tr("has scans that go over %1 million blocks, more than %2 million")
                           .arg(frame.blockVisits / 1'000'000)
                           .arg(mostJpegBlockVisits / 1'000'000));
    }
    const qint64 cost = jpegCost(frame, shownSize);
    if (cost > limits.maxDecodedBytes)
        return overBudget(cost, limits);
    return { kept, QString(), cost };
}

} // namespace UntrustedImageFormats
