// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

/**
 * Pictures from files that someone other than the administrator may have written: a user's
 * own ~/.face.icon, AccountsService's icons, the faces directory. Any user can leave a named
 * pipe, a link to a device or a picture of a billion pixels there, so a picture is read only
 * when it is a regular file of bounded size, with its dimensions taken from its header before
 * anything is decoded, and decoded no larger than it is shown. A PNG or JPEG is walked before
 * Qt sees it: what a picture does not need (texts, colour profiles, animation, comments) is
 * left out, and one that would take more memory to decode than its budget is refused. A
 * theme's pictures are read the same way with bounds for screen-sized pictures.
 */
class VESTIBULE_COMMON_EXPORT UntrustedImage
{
public:
    struct Limits {
        qint64 maxBytes; ///< the largest file read
        int maxSide; ///< the widest and tallest raster picture decoded, in pixels
        bool stayInDirectory; ///< a link may only lead to a file in the link's own directory
        /**
         * The formats read ("png", "jpeg", "svg"): those whose header tells the size that is
         * decoded. A GIF's header names a frame, and its canvas may be 65535×65535 pixels.
         * A vector picture is drawn at the size shown, whatever size it names.
         */
        QList<QByteArray> formats;
        /// The most memory decoding may take, in bytes: the pictures Qt builds and the decoders' own buffers.
        qint64 maxDecodedBytes = 64 << 20;
        /**
         * For a file in a home directory: the account that must own it (or root). The file is
         * then opened through its directory, neither of them through a link (a link to a file
         * beside it excepted), and must have no other name.
         */
        std::optional<uint> owner;
    };
    /// A face: PNG or JPEG, 1 MiB (AccountsService's own limit), 4096×4096 pixels, no link out of its directory.
    static Limits faceLimits();
    /// A face in the home directory of the account @p owner: faceLimits() for a file only that account or root owns.
    static Limits homeFaceLimits(uint owner);
    /// A theme's wallpaper or logo: PNG, JPEG or SVG, 32 MiB, 8192×8192 pixels, links followed.
    static Limits themeLimits();
    /// The largest size a face is decoded at: a user picture at twice the density.
    static QSize faceSize();

    /**
     * The picture at @p path scaled down, keeping its proportions, so that it just covers
     * @p shownSize (an invalid size keeps it whole); a null image when it is refused, with the
     * reason in @p error (naming the file, never quoting it).
     */
    static QImage read(const QString& path, const QSize& shownSize, const Limits& limits, QString* error = nullptr);
    /// The same for bytes already read.
    static QImage decode(
        const QByteArray& bytes, const QSize& shownSize, const Limits& limits, QString* error = nullptr);

    /// A file to read and the bounds it is read with.
    struct File {
        QString path;
        Limits limits;
    };

    /**
     * Reads every file of @p files as read() does, several at once and off the calling thread,
     * and waits for them while one comes at least every @p deadlineMs: files still out when
     * none has come for that long (a home directory on a server that does not answer) are
     * given up, with a null image and a reason. In order.
     */
    static QList<QImage> readAll(const QList<File>& files, const QSize& shownSize, int deadlineMs, QStringList* errors);
    /// The same for @p paths, all read with @p limits.
    static QList<QImage> readAll(
        const QStringList& paths, const QSize& shownSize, const Limits& limits, int deadlineMs, QStringList* errors);
};
