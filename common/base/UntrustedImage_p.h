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
};

/**
 * A PNG or a JPEG rebuilt from the parts a picture needs, after its size and what decoding it
 * at @p shownSize would cost were checked against @p limits; any other kind of file unchanged.
 */
Screened screen(const QByteArray& bytes, const QSize& shownSize, const UntrustedImage::Limits& limits);

/// The size a picture of @p size is decoded at to just cover @p shownSize (its own when that is invalid or larger).
QSize decodedSize(const QSize& size, const QSize& shownSize);

/// Why a raster picture of @p size is not read with @p limits; empty when it may be.
QString sizeRefusal(const QSize& size, const UntrustedImage::Limits& limits);

} // namespace UntrustedImageFormats
