// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Peak memory and CPU time of reading hostile face pictures: a plain QImageReader scaled to
// the face size (how faces were read before) next to UntrustedImage::read. Each read runs in
// a child process of its own, so that its peak RSS is its own; the plain reader's children
// get at most 8 GiB of address space and 120 s. Run it without arguments.
#include "HostilePictures.h"
#include "UntrustedImage.h"

#include "BenchTiming.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// measure kills a child that has not ended after this many seconds, counted in whole seconds by
// std::time and checked every 20 ms.
constexpr int childSeconds = 120;
// 8 shifted left by 30 is 8 GiB. It is set as both the soft and the hard RLIMIT_AS of the
// reference child alone, so an allocation past it fails inside that child.
constexpr rlim_t referenceAddressSpace = rlim_t(8) << 30;

/// How faces were read before: Qt's reader, scaled to cover the face size.
QImage plainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // The whole file is read into memory first, and the picture is decoded from the QBuffer rather
    // than from the file.
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() comes from the header alone; it is invalid when the reader cannot tell, and then the
    // picture is read at full size.
    const QSize size = reader.size();
    const QSize face = UntrustedImage::faceSize();
    // Only a picture larger than the face in some dimension is scaled, to cover the face and never
    // beyond its own size. For a 4000x1000 picture and a 200x200 face, expanding gives 800x200.
    // For 300x100, expanding gives 600x200, and boundedTo brings it back to 300x100.
    if (size.isValid() && (size.width() > face.width() || size.height() > face.height()))
        reader.setScaledSize(size.scaled(face, Qt::KeepAspectRatioByExpanding).boundedTo(size));
    // A failed read gives a null QImage, which readOnce reports as "refused".
    return reader.read();
}

/// The child: reads one picture one way and says what came of it.
int readOnce(const QString& how, const QString& path)
{
    // Runs in the child that main starts with --read. Its single line on standard output is what
    // measure reads back through the pipe.
    QImage image;
    if (how == QLatin1String("reference")) {
        // Only the reference way gets the address-space limit; the limit lasts for this child
        // process only.
        const rlimit limit { referenceAddressSpace, referenceAddressSpace };
        setrlimit(RLIMIT_AS, &limit);
        image = plainRead(path);
    } else {
        // Any other way, and measure passes "untrusted", reads through UntrustedImage with the
        // face size and limits.
        image = UntrustedImage::read(path, UntrustedImage::faceSize(), UntrustedImage::faceLimits());
    }
    if (image.isNull())
        std::printf("refused\n");
    else
        std::printf("%dx%d\n", image.width(), image.height());
    // The exit code is 0 either way. A crash or a kill shows in the wait status that measure reads
    // instead.
    return 0;
}

// One child's result: peak resident size, user plus system CPU time, and an outcome text.
struct Figures {
    double peakMiB = 0;
    double cpuSeconds = 0;
    QString outcome;
};

/// Runs this program on @p path in a child; its own peak RSS and CPU time, killed after childSeconds.
Figures measure(const char* self, const QString& how, const QString& path)
{
    // The child's standard output goes into this pipe and is read by the parent once the child has
    // ended.
    int output[2];
    if (pipe(output) != 0)
        return { 0, 0, QStringLiteral("no pipe") };
    // The child re-executes this same program with --read, so its rusage covers only the one read.
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        // libpng and Qt warn once per text chunk: the figures are the point here.
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        const QByteArray howBytes = how.toUtf8();
        const QByteArray pathBytes = path.toUtf8();
        // execl replaces the process. _exit(127) runs only if execl fails; the child then prints
        // nothing, and the outcome becomes "failed (127)".
        execl(self, self, "--read", howBytes.constData(), pathBytes.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(output[1]);
    int status = 0;
    rusage usage = {};
    bool killed = false;
    const time_t started = std::time(nullptr);
    // With WNOHANG, wait4 returns 0 while the child still runs. Once the child is reaped, usage
    // holds that child's figures.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::time(nullptr) - started >= childSeconds) {
            kill(child, SIGKILL);
            killed = true;
            // The killed child is reaped, so its usage up to the kill still counts.
            wait4(child, &status, 0, &usage);
            break;
        }
        usleep(20000);
    }
    char line[256] = {};
    // A single read of at most 255 bytes; the zero-filled buffer keeps the text terminated.
    const ssize_t got = ::read(output[0], line, sizeof line - 1);
    ::close(output[0]);
    Figures figures;
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    figures.peakMiB = usage.ru_maxrss / 1024.0;
    // User and system seconds plus their microseconds. For example, 1 s 500000 µs of user time and
    // 0 s 250000 µs of system time give 1.75.
    figures.cpuSeconds
        = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A kill for time comes first, then any other signal, and only then the child's own line.
    if (killed)
        figures.outcome = QStringLiteral("killed at %1 s").arg(childSeconds);
    else if (WIFSIGNALED(status))
        figures.outcome = QStringLiteral("signal %1").arg(WTERMSIG(status));
    else
        figures.outcome = QString::fromUtf8(line, int(std::max<ssize_t>(got, 0))).trimmed();
    // A normal exit without a line gives the exit status. A failed read gives got = -1, clamped to
    // 0.
    if (figures.outcome.isEmpty())
        figures.outcome = QStringLiteral("failed (%1)").arg(WEXITSTATUS(status));
    return figures;
}

// A valid 256x256 solid PNG, the baseline row.
QByteArray plainFace()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode: argv[2] names the way to read, and argv[3] the file.
    if (argc == 4 && qstrcmp(argv[1], "--read") == 0) {
        // Platform settings have to be made before the QGuiApplication is constructed, so this
        // call comes first.
        useOffscreenPlatformUnlessSet();
        QGuiApplication application(argc, argv);
        return readOnce(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    }
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    using namespace HostilePictures;
    // Each picture is made by its function only just before it is written, so one picture at a
    // time is in memory.
    const std::vector<std::pair<const char*, std::function<QByteArray()>>> pictures {
        { "valid 256x256 face", plainFace },
        { "PNG, 8 zTXt texts of 8 MB", [] { return png(16, 16, 8, 2, false, compressedText(7990000).repeated(8)); } },
        { "PNG, 134 zTXt texts (1 MiB)", [] { return textBomb(1045437); } },
        { "PNG 4096x4096 16-bit RGBA", [] { return png(4096, 4096, 16, 6); } },
        { "PNG 4096x4096 8-bit RGBA, interlaced", [] { return png(4096, 4096, 8, 6, true); } },
        { "PNG 4096x4096 8-bit grey", [] { return png(4096, 4096, 8, 0); } },
        { "PNG 4096x4096 8-bit RGB (allowed)", [] { return png(4096, 4096, 8, 2); } },
        { "PNG 1x1, 1 GiB of data after its pixel (1 MiB)", [] { return trailingData(1045437); } },
        { "JPEG 4096x4096 baseline (allowed)", [] { return jpeg(4096, 4096, 3, 1); } },
        { "JPEG 4096x4096 progressive, 10 scans", [] { return jpeg(4096, 4096, 3, 10); } },
        { "JPEG 4096x4096 progressive, 23000 scans (1 MiB)", [] { return jpeg(4096, 4096, 3, 23000); } },
        { "JPEG 4096x4096 grey progressive, 2000 scans", [] { return jpeg(4096, 4096, 1, 2000); } },
        { "JPEG 2048x2048 grey progressive, 100 scans (allowed)", [] { return jpeg(2048, 2048, 1, 100); } },
        { "JPEG 4096x4096 grey, 100 refinement scans", [] { return jpeg(4096, 4096, 1, 100, true); } },
        { "JPEG 1024x1024 grey, 100 refinement scans (allowed)", [] { return jpeg(1024, 1024, 1, 100, true); } },
    };
    std::printf("%-52s %9s | %-28s | %-28s\n", "picture", "bytes", "QImageReader: peak MiB, CPU s",
        "UntrustedImage: peak MiB, CPU s");
    for (const auto& [name, make] : pictures) {
        // Every row rewrites the same file; opening it WriteOnly truncates it first.
        const QString path = dir.filePath(QStringLiteral("face"));
        QFile file(path);
        const QByteArray bytes = make();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        // Reference first, then untrusted: each one is a fresh child reading the same file.
        const Figures before = measure(argv[0], QStringLiteral("reference"), path);
        const Figures now = measure(argv[0], QStringLiteral("untrusted"), path);
        // Peak with no decimals in 7 columns, CPU time with 2 decimals in 6 columns, and the
        // outcome left-aligned in 13 columns.
        const auto cell = [](const Figures& figures) {
            return QStringLiteral("%1 %2 %3")
                .arg(figures.peakMiB, 7, 'f', 0)
                .arg(figures.cpuSeconds, 6, 'f', 2)
                .arg(figures.outcome, -13);
        };
        std::printf(
            "%-52s %9d | %-28s | %-28s\n", name, bytes.size(), qUtf8Printable(cell(before)), qUtf8Printable(cell(now)));
        // Each row is flushed as it is done, since a row can take two children of up to 120 s
        // each.
        std::fflush(stdout);
    }
    return 0;
}
