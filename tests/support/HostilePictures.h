// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

/**
 * Pictures that are valid, or nearly so, and cost a reader far more than their size: written
 * byte by byte, with pixels of zeros, so that even a 4096×4096 picture takes a few hundred
 * kilobytes. The tests, the fuzz corpus and the benchmark read the same ones.
 */
namespace HostilePictures
{

/// One PNG chunk, with its length and checksum.
QByteArray pngChunk(const char* type, const QByteArray& data);
/// A zTXt chunk whose text inflates to @p textBytes bytes.
QByteArray compressedText(int textBytes);
/**
 * A PNG of black pixels (@p colourType as in its header: 0 grey, 2 colour, 3 palette, 4 grey
 * and alpha, 6 colour and alpha), with @p chunks between its header and its data.
 */
QByteArray png(quint32 width, quint32 height, int depth, int colourType, bool interlaced = false,
    const QByteArray& chunks = QByteArray());
/// A 16×16 face of @p bytes at most, nearly all of it texts of 8 MB each once inflated.
QByteArray textBomb(int bytes);
/// A 1×1 PNG of @p bytes at most whose data goes on after its one pixel, for about a gigabyte once inflated.
QByteArray trailingData(int bytes);
/**
 * A JPEG of black pixels with @p components (1 or 3) at full resolution: baseline when
 * @p scans is 1, else progressive with one scan for the DC coefficients and @p scans - 1 that
 * each go over all of one component's AC coefficients: the first pass over them, or, with
 * @p refine, a refinement that visits every coefficient of every block.
 */
QByteArray jpeg(int width, int height, int components, int scans, bool refine = false);

} // namespace HostilePictures
