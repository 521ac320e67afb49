// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UntrustedImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("UntrustedImage", text);
}

bool refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

/// The file a link leads to, when it stays in the link's own directory.
bool targetInDirectory(const QString& path, QString* target, QString* error)
{
    const QFileInfo info(path);
    const QString directory = QDir(info.absolutePath()).canonicalPath();
    *target = info.canonicalFilePath();
    if (target->isEmpty())
        return refuse(error, tr("%1 does not exist").arg(path));
    if (directory.isEmpty() || QFileInfo(*target).absolutePath() != directory)
        return refuse(error, tr("%1 leads out of its directory").arg(path));
    return true;
}

/// Reads the whole file, when it is a regular one of at most the allowed size.
bool readBounded(const QString& path, const UntrustedImage::Limits& limits, QByteArray* bytes, QString* error)
{
    QString target = path;
    if (limits.stayInDirectory && !targetInDirectory(path, &target, error))
        return false;
    // Never blocks on a named pipe or a device; a link put there in between is refused.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (limits.stayInDirectory ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(target).constData(), flags);
    if (fd < 0)
        return refuse(error, tr("%1 cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info = {};
    bool ok = false;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refuse(error, tr("%1 is not a regular file").arg(path));
    } else if (info.st_size > limits.maxBytes) {
        refuse(error, tr("%1 is larger than %2 bytes").arg(path).arg(limits.maxBytes));
    } else {
        bytes->resize(int(info.st_size));
        qint64 done = 0;
        while (done < info.st_size) {
            const ssize_t got = ::read(fd, bytes->data() + done, size_t(info.st_size - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        // A file that shrank while it was read is decoded as far as it goes.
        bytes->truncate(int(done));
        ok = true;
    }
    ::close(fd);
    return ok;
}

} // namespace

UntrustedImage::Limits UntrustedImage::faceLimits()
{
    return { 1 << 20, 4096, true, { QByteArrayLiteral("png"), QByteArrayLiteral("jpeg") } };
}

UntrustedImage::Limits UntrustedImage::themeLimits()
{
    // Debian's own wallpapers are links into /usr/share and /etc/alternatives.
    return { 32 << 20, 8192, false, { QByteArrayLiteral("png"), QByteArrayLiteral("jpeg"), QByteArrayLiteral("svg") } };
}

QSize UntrustedImage::faceSize()
{
    return { 256, 256 };
}

QImage UntrustedImage::read(const QString& path, const QSize& shownSize, const Limits& limits, QString* error)
{
    QByteArray bytes;
    if (!readBounded(path, limits, &bytes, error))
        return QImage();
    QString reason;
    QImage image = decode(bytes, shownSize, limits, &reason);
    if (image.isNull() && error)
        *error = QStringLiteral("%1 %2").arg(path, reason);
    return image;
}

QImage UntrustedImage::decode(const QByteArray& bytes, const QSize& shownSize, const Limits& limits, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!limits.formats.isEmpty() && !limits.formats.contains(format)) {
        refuse(
            error, tr("is not a picture of a kind read here (%1)").arg(QString::fromLatin1(limits.formats.join(", "))));
        return QImage();
    }
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        refuse(error, tr("is not a picture whose size can be read"));
        return QImage();
    }
    const bool vector = format == "svg";
    if (!vector && (size.width() > limits.maxSide || size.height() > limits.maxSide)) {
        refuse(error, tr("is %1×%2 pixels, more than %3×%3").arg(size.width()).arg(size.height()).arg(limits.maxSide));
        return QImage();
    }
    if (shownSize.isValid() && (size.width() > shownSize.width() || size.height() > shownSize.height()))
        reader.setScaledSize(size.scaled(shownSize, Qt::KeepAspectRatioByExpanding).boundedTo(size));
    QImage image = reader.read();
    if (image.isNull())
        refuse(error, tr("cannot be decoded: %1").arg(reader.errorString()));
    return image;
}

QList<QImage> UntrustedImage::readAll(
    const QStringList& paths, const QSize& shownSize, const Limits& limits, int deadlineMs, QStringList* errors)
{
    // Shared with the workers, which may outlive the wait when a file system hangs.
    struct Batch {
        std::mutex mutex;
        std::condition_variable finished;
        QList<QImage> images;
        QStringList errors;
        QList<bool> done;
        int remaining = 0;
        std::atomic<int> next { 0 };
    };
    auto batch = std::make_shared<Batch>();
    for (int i = 0; i < paths.size(); ++i) {
        batch->images << QImage();
        batch->errors << QString();
        batch->done << false;
    }
    batch->remaining = paths.size();
    const auto work = [batch, paths, shownSize, limits] {
        for (int i = batch->next++; i < paths.size(); i = batch->next++) {
            QString error;
            const QImage image = read(paths.at(i), shownSize, limits, &error);
            const std::lock_guard<std::mutex> lock(batch->mutex);
            batch->images[i] = image;
            batch->errors[i] = error;
            batch->done[i] = true;
            --batch->remaining;
            batch->finished.notify_all();
        }
    };
    const int workers = std::min<int>(paths.size(), std::max(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work);

    // Many quick files take as long as they take; a file system that stops answering is given
    // up once nothing has come for the deadline.
    std::unique_lock<std::mutex> lock(batch->mutex);
    for (int left = batch->remaining; left > 0; left = batch->remaining) {
        const auto progress = [&batch, left] { return batch->remaining < left; };
        if (!batch->finished.wait_for(lock, std::chrono::milliseconds(deadlineMs), progress))
            break;
    }
    for (int i = 0; i < paths.size(); ++i) {
        if (!batch->done.at(i))
            batch->errors[i] = tr("%1 was not read in time").arg(paths.at(i));
    }
    // With every file read, the workers are leaving: joined, they also free what Qt keeps for
    // each thread. Only a batch given up leaves its workers to finish (or hang) on their own.
    const bool complete = batch->remaining == 0;
    lock.unlock();
    for (std::thread& thread : threads) {
        if (complete)
            thread.join();
        else
            thread.detach();
    }
    if (errors)
        *errors = batch->errors;
    return batch->images;
}
