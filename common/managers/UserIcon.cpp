// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "UserIcon.h"

#include "UntrustedImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>

namespace
{

using FaceFiles = QMap<QString, UntrustedImage::File>;

FaceFiles adminFaces(const QString& facesDir)
{
    FaceFiles faces;
    const QFileInfoList files = QDir(facesDir).entryInfoList(QDir::Files | QDir::System);
    for (const QFileInfo& file : files) {
        if (file.completeSuffix() == QLatin1String("face.icon"))
            faces.insert(file.baseName(), { file.absoluteFilePath(), UntrustedImage::faceLimits() });
    }
    return faces;
}

FaceFiles homeFaces()
{
    FaceFiles faces;
    setpwent();
    while (const struct passwd* entry = getpwent()) {
        if (!entry->pw_dir || !*entry->pw_dir)
            continue;
        // Most homes have no face: a plain lstat on the bytes keeps the walk cheap for large
        // databases. Whatever is there is looked at closely when it is read: the account's
        // own file, opened through its home directory.
        const QByteArray face = QByteArray(entry->pw_dir) + "/.face.icon";
        struct stat info;
        if (::lstat(face.constData(), &info) == 0)
            faces.insert(QString::fromUtf8(entry->pw_name),
                { QFile::decodeName(face), UntrustedImage::homeFaceLimits(entry->pw_uid) });
    }
    endpwent();
    return faces;
}

void addAll(FaceFiles& target, const FaceFiles& faces)
{
    for (auto it = faces.cbegin(); it != faces.cend(); ++it)
        target.insert(it.key(), it.value());
}

/// Where each face is read from, and how, by login.
FaceFiles facePaths(const QString& facesDir, const FaceSource& source)
{
    FaceFiles result;
    const QFileInfo defaultFace(QDir(facesDir).filePath(QStringLiteral(".default.face.icon")));
    if (defaultFace.exists())
        result.insert(QString(), { defaultFace.absoluteFilePath(), UntrustedImage::faceLimits() });

    const FaceFiles admin = source != UserOnly ? adminFaces(facesDir) : FaceFiles();
    if (source == AdminOnly) {
        addAll(result, admin);
        return result;
    }

    // The set added later wins for a user who has a face in both places.
    const FaceFiles home = homeFaces();
    switch (source) {
    case PreferAdmin:
        addAll(result, home);
        addAll(result, admin);
        break;
    case PreferUser:
        addAll(result, admin);
        addAll(result, home);
        break;
    case UserOnly:
        addAll(result, home);
        break;
    default:
        break;
    }
    return result;
}

/// The faces of @p files, by login; a face refused or late is left out with one line.
QMap<QString, QIcon> readFaceFiles(const FaceFiles& files, int deadlineMs)
{
    const QStringList logins = files.keys();
    QStringList errors;
    const QList<QImage> images
        = UntrustedImage::readAll(files.values(), UntrustedImage::faceSize(), deadlineMs, &errors);
    QMap<QString, QIcon> faces;
    for (int i = 0; i < logins.size(); ++i) {
        if (!images.at(i).isNull()) {
            faces.insert(logins.at(i), QIcon(QPixmap::fromImage(images.at(i))));
            continue;
        }
        // The user's own name, never anything of the file: whoever wrote it may read this log.
        const QString user = logins.at(i).isEmpty() ? QStringLiteral("users without one") : logins.at(i);
        std::fprintf(stderr, "nimb-qdm: the face of %s is not shown: %s\n", qUtf8Printable(user),
            qUtf8Printable(errors.value(i)));
    }
    return faces;
}

} // namespace

QMap<QString, QIcon> UserIcon::getUserIcons(const QString& facesDir, const FaceSource& source)
{
    return readFaceFiles(facePaths(facesDir, source), 2000);
}

QMap<QString, QIcon> UserIcon::readFaces(const QMap<QString, QString>& pathsByLogin, int deadlineMs)
{
    FaceFiles files;
    for (auto it = pathsByLogin.cbegin(); it != pathsByLogin.cend(); ++it)
        files.insert(it.key(), { it.value(), UntrustedImage::faceLimits() });
    return readFaceFiles(files, deadlineMs);
}
