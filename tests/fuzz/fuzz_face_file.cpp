// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A face picture, written by any user into a home directory: read as the greeter reads faces,
// whatever its bytes claim to be. Inputs go up to the 1 MiB a face may have, under a peak-RSS
// limit (scripts/fuzz, the replay test): a face that inflates to gigabytes is a failure.
#include "FuzzSupport.h"
#include "UntrustedImage.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::prepareGreeterProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The user's own file in their home directory, as the greeter reads ~/.face.icon.
    const UntrustedImage::Limits limits = UntrustedImage::homeFaceLimits(geteuid());
    const QSize shown = UntrustedImage::faceSize();
    const QString face = FuzzSupport::writeInput(
        QStringLiteral("/home/user"), QStringLiteral(".face"), QStringLiteral(".icon"), data, size);
    QString error;
    const QImage image = UntrustedImage::read(face, shown, limits, &error);
    QFile::remove(face);
    // Either a picture within the bounds, no larger than needed to cover the face, or a reason.
    if (image.isNull() == error.isEmpty())
        std::abort();
    if (!image.isNull()) {
        if (image.width() > limits.maxSide || image.height() > limits.maxSide)
            std::abort();
        if (std::min(image.width(), image.height()) > std::max(shown.width(), shown.height()))
            std::abort();
    }
    // Bytes already read take the same way.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    if (UntrustedImage::decode(bytes, shown, limits).isNull() != image.isNull())
        std::abort();
    return 0;
}
