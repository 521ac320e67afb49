// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "UntrustedImage.h"

#include <QByteArray>
#include <QSize>
#include <QString>

/// What UntrustedImage does to a picture's bytes before Qt sees them.
namespace UntrustedImageFormats
{

/// The bytes Qt is given, or why the picture is refused (a reason without the file's name).
struct Screened {
    QByteArray bytes;
    QString refusal;
    qint64 cost = 0; ///< the memory decoding takes, in bytes; 0 when it is not known before Qt reads the picture
};

/**
 * A PNG or a JPEG rebuilt from the parts a picture needs, after its size and what decoding it
 * at @p shownSize would cost were checked against @p limits; any other kind of file unchanged.
 */
Screened screen(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits);

/// The size a picture of @p size is decoded at to just cover @p shownSize (its own when that is invalid or larger).
QSize decodedSize(const QSize& size, const QSize& shownSize);

/**
 * The size a vector picture of @p size is drawn at: as decodedSize(), then fitted within the
 * widest and tallest side and the budget of @p limits.
 */
QSize vectorSize(const QSize& size, const QSize& shownSize, const UntrustedImage::Limits& limits);

/// Why a raster picture of @p size is not read with @p limits; empty when it may be.
QString sizeRefusal(const QSize& size, const UntrustedImage::Limits& limits);

// What the PNG and JPEG walkers share.

/// A text of UntrustedImage's own, translated.
QString tr(const char* text);
/// A picture refused for @p reason.
Screened refused(const QString& reason);
/// A picture refused because decoding it would take @p cost bytes.
Screened overBudget(qint64 cost, const UntrustedImage::Limits& limits);
quint16 bigEndian16(const QByteArray& bytes, qint64 at);
uchar byteAt(const QByteArray& bytes, qint64 at);
/// A JPEG (its first bytes are FF D8) screened as screen() does.
Screened screenJpeg(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits);

} // namespace UntrustedImageFormats
