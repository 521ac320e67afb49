// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BackgroundCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The file's header, in the machine's own byte order: the cache never leaves the machine.
constexpr char fileMagic[8] = { 'V', 'S', 'T', 'B', 'G', 'R', 'N', 'D' };
// Raised whenever the layout of the file changes.
constexpr quint32 fileVersion = 1;
constexpr int digestBytes = 32;
constexpr int maxSide = 16384;
// A file of another name is a write that a greeter ended half-way left behind, once this old.
constexpr time_t strayAgeSeconds = 600;
const QLatin1String entrySuffix(".bg");

struct Header {
    char magic[8];
    quint32 version;
    quint32 width;
    quint32 height;
    quint32 format;
    quint32 bytesPerLine;
    quint32 reserved;
    char digest[digestBytes];
};
static_assert(sizeof(Header) == 64, "the header has no padding");

QString& hostDirectoryValue()
{
    static QString directory;
    return directory;
}

bool storable(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

bool storable(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide && size.height() <= maxSide;
}

QByteArray digestOf(const QByteArray& recipe)
{
    return QCryptographicHash::hash(recipe, QCryptographicHash::Sha256);
}

QByteArray entryName(const QByteArray& digest)
{
    return digest.toHex() + entrySuffix.data();
}

bool isEntryName(const char* name)
{
    const size_t length = std::strlen(name);
    const size_t hexLength = size_t(digestBytes) * 2;
    if (length != hexLength + size_t(entrySuffix.size()) || std::strcmp(name + hexLength, entrySuffix.data()) != 0)
        return false;
    return std::all_of(name, name + hexLength, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool readExactly(int fd, void* data, qint64 size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= got;
    }
    return true;
}

/// Makes @p path with each missing parent, mode 0700: backdrops may show what a user chose.
bool makeDirectory(const QString& path)
{
    QStringList missing;
    struct stat info;
    for (QString at = QDir::cleanPath(path); ::lstat(QFile::encodeName(at).constData(), &info) != 0;) {
        if (errno != ENOENT)
            return false;
        missing.prepend(at);
        const QString parent = QDir::cleanPath(at + QStringLiteral("/.."));
        if (parent == at)
            return false;
        at = parent;
    }
    for (const QString& directory : qAsConst(missing)) {
        if (::mkdir(QFile::encodeName(directory).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

/**
 * The cache directory opened, not through a link, when it is this user's; -1 otherwise. One
 * with wider rights than its own user's is narrowed first.
 */
int openDirectory(const QString& path)
{
    Descriptor directory(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!directory.valid() || ::fstat(directory.get(), &info) != 0 || info.st_uid != ::geteuid())
        return -1;
    if ((info.st_mode & 077) != 0 && ::fchmod(directory.get(), 0700) != 0)
        return -1;
    return ::dup(directory.get());
}

bool olderThan(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

/// Keeps the maxEntries entries used last; removes the others and old strays.
void prune(int directoryFd)
{
    DIR* listing = ::fdopendir(::dup(directoryFd));
    if (!listing)
        return;
    struct Entry {
        QByteArray name;
        timespec used;
    };
    std::vector<Entry> entries;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0
            || ::fstatat(directoryFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (isEntryName(entry->d_name) && S_ISREG(info.st_mode))
            entries.push_back({ QByteArray(entry->d_name), info.st_mtim });
        else if (now - info.st_mtim.tv_sec > strayAgeSeconds)
            ::unlinkat(directoryFd, entry->d_name, 0);
    }
    ::closedir(listing);
    if (entries.size() <= size_t(BackgroundCache::maxEntries))
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return olderThan(b.used, a.used); });
    for (size_t i = BackgroundCache::maxEntries; i < entries.size(); ++i)
        ::unlinkat(directoryFd, entries[i].name.constData(), 0);
}

} // namespace

BackgroundCache::BackgroundCache(const QString& directory)
    : m_directory(directory)
{
}

void BackgroundCache::setHostDirectory(const QString& directory)
{
    hostDirectoryValue() = directory;
}

QString BackgroundCache::hostDirectory()
{
    return hostDirectoryValue();
}

bool BackgroundCache::isEnabled() const
{
    return !m_directory.isEmpty();
}

QString BackgroundCache::directory() const
{
    return m_directory;
}

QImage BackgroundCache::find(const QByteArray& recipe, const QSize& size) const
{
    if (!isEnabled() || !storable(size))
        return QImage();
    const Descriptor directory(openDirectory(m_directory));
    if (!directory.valid())
        return QImage();
    const QByteArray digest = digestOf(recipe);
    // Not through a link, and never waiting on a pipe someone put in its place.
    const Descriptor file(
        ::openat(directory.get(), entryName(digest).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const qint64 bytesPerLine = qint64(size.width()) * 4;
    struct stat info;
    // The size first: nothing is read from a file longer or shorter than the entry asked for.
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || info.st_size != qint64(sizeof(Header)) + bytesPerLine * size.height())
        return QImage();
    Header header;
    if (!readExactly(file.get(), &header, sizeof header) || std::memcmp(header.magic, fileMagic, sizeof fileMagic) != 0
        || header.version != fileVersion || header.width != quint32(size.width())
        || header.height != quint32(size.height()) || !storable(QImage::Format(header.format))
        || header.bytesPerLine != quint32(bytesPerLine) || header.reserved != 0
        || std::memcmp(header.digest, digest.constData(), digestBytes) != 0)
        return QImage();
    QImage image(size, QImage::Format(header.format));
    if (image.isNull() || image.bytesPerLine() != bytesPerLine
        || !readExactly(file.get(), image.bits(), image.sizeInBytes()))
        return QImage();
    // Used now: among the last to be removed.
    ::futimens(file.get(), nullptr);
    return image;
}

bool BackgroundCache::store(const QByteArray& recipe, const QImage& image) const
{
    if (!isEnabled() || !storable(image.format()) || !storable(image.size()) || !makeDirectory(m_directory))
        return false;
    const Descriptor directory(openDirectory(m_directory));
    if (!directory.valid())
        return false;
    const QByteArray digest = digestOf(recipe);
    const QByteArray name = entryName(digest);
    // QSaveFile writes to where a link at its path leads, and keeps a file's rights: whatever
    // stands there but an entry of this user's own goes first.
    struct stat info;
    if (::fstatat(directory.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0777) != 0600)
        && ::unlinkat(directory.get(), name.constData(), 0) != 0)
        return false;

    Header header {};
    std::memcpy(header.magic, fileMagic, sizeof fileMagic);
    header.version = fileVersion;
    header.width = quint32(image.width());
    header.height = quint32(image.height());
    header.format = quint32(image.format());
    header.bytesPerLine = quint32(image.width()) * 4;
    std::memcpy(header.digest, digest.constData(), digestBytes);

    QSaveFile file(m_directory + QLatin1Char('/') + QFile::decodeName(name));
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), 0600) != 0
        || file.write(reinterpret_cast<const char*>(&header), sizeof header) != qint64(sizeof header))
        return false;
    // A line of 32-bit pixels is never padded: the pixels go in one piece.
    if (image.bytesPerLine() != qsizetype(header.bytesPerLine)
        || file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) != image.sizeInBytes()
        || !file.commit())
        return false;
    prune(directory.get());
    return true;
}
