// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Writes the face pictures that once cost the greeter gigabytes or minutes into the directory
// named on the command line, for the face reader's fuzz corpus: each is up to a megabyte of
// bytes that are quicker to make than to keep in the tree.
#include "HostilePictures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    using namespace HostilePictures;
    // Just under the 1 MiB that a face may have.
    const QList<QPair<QString, QByteArray>> faces {
        { QStringLiteral("text-bomb.png"), textBomb(1045437) },
        { QStringLiteral("16-bit-4096.png"), png(4096, 4096, 16, 6) },
        { QStringLiteral("interlaced-4096.png"), png(4096, 4096, 8, 6, true) },
        { QStringLiteral("progressive-bomb.jpg"), jpeg(4096, 4096, 3, 23000) },
        { QStringLiteral("trailing-data.png"), trailingData(1045437) },
        { QStringLiteral("refinement-scans.jpg"), jpeg(4096, 4096, 1, 100, true) },
    };
    if (!QDir().mkpath(dir))
        return 1;
    for (const auto& [name, bytes] : faces) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
