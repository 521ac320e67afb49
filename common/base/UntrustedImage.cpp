// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UntrustedImage.h"

#include "UntrustedImage_p.h"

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

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Opens a file as it is named, or, with stayInDirectory, the file its link leads to beside it.
int openNamed(const QString& path, const UntrustedImage::Limits& limits, QString* error)
{
    QString target = path;
    if (limits.stayInDirectory && !targetInDirectory(path, &target, error))
        return -1;
    // Never blocks on a named pipe or a device; a link put there in between is refused.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (limits.stayInDirectory ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(target).constData(), flags);
    if (fd < 0)
        refuse(error, tr("%1 cannot be opened: %2").arg(path, reasonOf(errno)));
    return fd;
}

/**
 * Opens a file of a home directory through the directory, so that neither a link in place of
 * the directory nor one in place of the file leads elsewhere, whatever its owner changes in
 * between. A link to a file beside it (desktops leave ~/.face.icon pointing at ~/.face) is
 * followed once, by name, in the same directory.
 */
int openInHome(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const int directory
        = ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) {
        refuse(error, tr("the directory of %1 cannot be opened: %2").arg(path, reasonOf(errno)));
        return -1;
    }
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(directory, QFile::encodeName(info.fileName()).constData(), flags);
    int reason = errno;
    if (fd < 0 && reason == ELOOP) {
        char target[256];
        const ssize_t length
            = ::readlinkat(directory, QFile::encodeName(info.fileName()).constData(), target, sizeof target);
        const QByteArray name(target, int(std::max<ssize_t>(length, 0)));
        if (length > 0 && length < ssize_t(sizeof target) && !name.contains('/') && name != "." && name != "..") {
            fd = ::openat(directory, name.constData(), flags);
            reason = errno;
        } else {
            refuse(error, tr("%1 leads out of its directory").arg(path));
            ::close(directory);
            return -1;
        }
    }
    ::close(directory);
    if (fd < 0)
        refuse(error, tr("%1 cannot be opened: %2").arg(path, reasonOf(reason)));
    return fd;
}

/// Whether a home directory's file is the account's own alone: no other name anyone gave it.
bool ownedAlone(const struct stat& info, uint owner, const QString& path, QString* error)
{
    if (info.st_nlink != 1)
        return refuse(error, tr("%1 has other names (hard links)").arg(path));
    if (info.st_uid != owner && info.st_uid != 0)
        return refuse(error, tr("%1 belongs neither to its user nor to root").arg(path));
    return true;
}

/// Reads the whole file, when it is a regular one of at most the allowed size.
bool readBounded(const QString& path, const UntrustedImage::Limits& limits, QByteArray* bytes, QString* error)
{
    const int fd = limits.owner ? openInHome(path, error) : openNamed(path, limits, error);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool ok = false;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refuse(error, tr("%1 is not a regular file").arg(path));
    } else if (limits.owner && !ownedAlone(info, *limits.owner, path, error)) {
        // The reason is set.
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

/**
 * What decodes at once in the whole process, charged with what each decoding costs: faces
 * are read several at a time and the theme's pictures on a thread of their own, and together
 * they take no more than one picture may. A picture waits until there is room for it; small
 * ones pass each other.
 */
class DecodingRoom
{
public:
    explicit DecodingRoom(qint64 cost)
        : m_cost(std::min(cost, room))
    {
        std::unique_lock<std::mutex> lock(mutex());
        condition().wait(lock, [this] { return taken() + m_cost <= room; });
        taken() += m_cost;
    }
    ~DecodingRoom()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex());
            taken() -= m_cost;
        }
        condition().notify_all();
    }
    DecodingRoom(const DecodingRoom&) = delete;
    DecodingRoom& operator=(const DecodingRoom&) = delete;

private:
    static constexpr qint64 room = 64 << 20;
    static std::mutex& mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static std::condition_variable& condition()
    {
        static std::condition_variable shared;
        return shared;
    }
    static qint64& taken()
    {
        static qint64 shared = 0;
        return shared;
    }

    const qint64 m_cost;
};

} // namespace

UntrustedImage::Limits UntrustedImage::faceLimits()
{
    return { 1 << 20, 4096, true, { QByteArrayLiteral("png"), QByteArrayLiteral("jpeg") }, 64 << 20, std::nullopt };
}

UntrustedImage::Limits UntrustedImage::themeLimits()
{
    // Debian's own wallpapers are links into /usr/share and /etc/alternatives. An 8192×8192
    // picture is shown at up to 4K: only 8-bit colour PNGs and JPEGs are read that large
    // within the budget. An SVG is drawn at the size shown, or, read at its own size, at the
    // size it names, fitted within 8192×8192 and the budget.
    return { 32 << 20, 8192, false, { QByteArrayLiteral("png"), QByteArrayLiteral("jpeg"), QByteArrayLiteral("svg") },
        64 << 20, std::nullopt };
}

UntrustedImage::Limits UntrustedImage::homeFaceLimits(uint owner)
{
    Limits limits = faceLimits();
    limits.owner = owner;
    return limits;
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
    const UntrustedImageFormats::Screened screened = UntrustedImageFormats::screen(bytes, shownSize, limits);
    if (!screened.refusal.isEmpty()) {
        refuse(error, screened.refusal);
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(screened.bytes);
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
    // A vector picture is drawn at the size shown, whatever size it names, within the budget.
    // The pictures an SVG holds as data: URLs are decoded by Qt without the walk above: SVGs
    // are read only from themes, which the administrator installs.
    const bool vector = format == "svg";
    const QString tooLarge = vector ? QString() : UntrustedImageFormats::sizeRefusal(size, limits);
    if (!tooLarge.isEmpty()) {
        refuse(error, tooLarge);
        return QImage();
    }
    const QSize decoded = vector ? UntrustedImageFormats::vectorSize(size, shownSize, limits)
                                 : UntrustedImageFormats::decodedSize(size, shownSize);
    if (decoded != size)
        reader.setScaledSize(decoded);
    const DecodingRoom room(screened.cost > 0 ? screened.cost : qint64(decoded.width()) * decoded.height() * 4);
    QImage image = reader.read();
    if (image.isNull())
        refuse(error, tr("cannot be decoded: %1").arg(reader.errorString()));
    return image;
}

QList<QImage> UntrustedImage::readAll(
    const QStringList& paths, const QSize& shownSize, const Limits& limits, int deadlineMs, QStringList* errors)
{
    QList<File> files;
    for (const QString& path : paths)
        files << File { path, limits };
    return readAll(files, shownSize, deadlineMs, errors);
}

QList<QImage> UntrustedImage::readAll(
    const QList<File>& files, const QSize& shownSize, int deadlineMs, QStringList* errors)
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
    for (int i = 0; i < files.size(); ++i) {
        batch->images << QImage();
        batch->errors << QString();
        batch->done << false;
    }
    batch->remaining = files.size();
    const auto work = [batch, files, shownSize] {
        for (int i = batch->next++; i < files.size(); i = batch->next++) {
            QString error;
            const QImage image = read(files.at(i).path, shownSize, files.at(i).limits, &error);
            const std::lock_guard<std::mutex> lock(batch->mutex);
            batch->images[i] = image;
            batch->errors[i] = error;
            batch->done[i] = true;
            --batch->remaining;
            batch->finished.notify_all();
        }
    };
    const int workers = std::min<int>(files.size(), std::max(2u, std::thread::hardware_concurrency()));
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
    for (int i = 0; i < files.size(); ++i) {
        if (!batch->done.at(i))
            batch->errors[i] = tr("%1 was not read in time").arg(files.at(i).path);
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
