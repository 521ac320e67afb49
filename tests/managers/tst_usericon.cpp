// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "NssDatabase.h"
#include "TestUserDatabase.h"
#include "UserIcon.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <unistd.h>

namespace
{

/// A face picture of one colour, so tests can tell where an icon came from.
void writeFace(const QString& path, const QColor& colour)
{
    // Home folders such as home/clara do not exist before the first face is written into them, so
    // the whole path is created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An 8×8 picture filled with one colour lets any single pixel tell which file an icon came
    // from.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    // The format is named explicitly because the ".icon" suffix would not let QImage pick one, and
    // the result of save is not checked.
    image.save(path, "PNG");
}

QColor colourOf(const QIcon& icon)
{
    // Asking for the written size avoids scaling, and the centre pixel reads the fill colour.
    return icon.pixmap(8, 8).toImage().pixelColor(4, 4);
}

/**
 * The test database with every account's uid that of the user running the tests, unless that
 * is root: a home face is read only when its account (or root) owns it, and the faces the
 * tests write are theirs.
 */
QByteArray accountsOwningTheirFaces()
{
    if (geteuid() == 0)
        return TestUserDatabase::passwd();
    QByteArray passwd;
    for (const QByteArray& line : TestUserDatabase::passwd().split('\n')) {
        QList<QByteArray> fields = line.split(':');
        // Field 2 of a passwd line is the uid, e.g. "anna:x:1001:..." becomes "anna:x:<euid>:...";
        // pieces with three fields or fewer, such as the empty one after the final newline, pass
        // through unchanged.
        if (fields.size() > 2)
            fields[2] = QByteArray::number(geteuid());
        passwd += fields.join(':') + '\n';
    }
    return passwd;
}

} // namespace

class UserIconTest : public QObject
{
    Q_OBJECT
public:
    // Only a reference is kept, so the database must outlive the test object.
    explicit UserIconTest(const NssDatabase& database)
        : m_database(database)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void precedence_data();
    void precedence();
    void dottedNamesAndOtherSuffixesGiveNoAdminFace();
    void missingFacesDirectory();

private:
    QString facesDir() const { return m_database.filePath(QStringLiteral("faces")); }
    QString home(const char* name) const { return m_database.filePath(QStringLiteral("home/") + QLatin1String(name)); }

    const NssDatabase& m_database;
};

void UserIconTest::initTestCase()
{
    // The default face ends up under the empty-string key; grey marks it, red the admin faces and
    // blue the home faces.
    writeFace(facesDir() + QStringLiteral("/.default.face.icon"), Qt::gray);
    writeFace(facesDir() + QStringLiteral("/anna.face.icon"), Qt::red); // admin and home face
    writeFace(facesDir() + QStringLiteral("/boris.face.icon"), Qt::red); // admin face only
    writeFace(home("anna") + QStringLiteral("/.face.icon"), Qt::blue);
    writeFace(home("clara") + QStringLiteral("/.face.icon"), Qt::blue); // home face only
}

void UserIconTest::precedence_data()
{
    // The source is stored as an int and cast to FaceSource; each row's name tells which source
    // its number selects, and 7 is outside them all.
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QColor>("anna");

    const QColor none;
    // Admin only: clara, who has only a home face, is left out, and anna gets the red admin face.
    QTest::newRow("admin only") << 0 << QStringList { QString(), QStringLiteral("anna"), QStringLiteral("boris") }
                                << QColor(Qt::red);
    QTest::newRow("prefer admin") << 1
                                  << QStringList { QString(), QStringLiteral("anna"), QStringLiteral("boris"),
                                         QStringLiteral("clara") }
                                  << QColor(Qt::red);
    // Both kinds are merged, and anna's home face wins this time.
    QTest::newRow("prefer user") << 2
                                 << QStringList { QString(), QStringLiteral("anna"), QStringLiteral("boris"),
                                        QStringLiteral("clara") }
                                 << QColor(Qt::blue);
    // Boris has only an admin face, so he is absent.
    QTest::newRow("user only") << 3 << QStringList { QString(), QStringLiteral("anna"), QStringLiteral("clara") }
                               << QColor(Qt::blue);
    // An unknown source yields only the default face; the invalid colour tells precedence() to
    // skip anna.
    QTest::newRow("unknown source: default face only") << 7 << QStringList { QString() } << none;
}

void UserIconTest::precedence()
{
    QFETCH(int, source);
    QFETCH(QStringList, keys);
    QFETCH(QColor, anna);

    const QMap<QString, QIcon> faces = UserIcon::getUserIcons(facesDir(), static_cast<FaceSource>(source));
    // QMap keeps its keys sorted, so the empty default key always comes first in the expected
    // lists.
    QStringList uniqueKeys = faces.keys();
    QCOMPARE(uniqueKeys, keys);
    // The grey default face is expected in every row, the unknown source included.
    QCOMPARE(colourOf(faces.value(QString())), QColor(Qt::gray));
    if (anna.isValid())
        QCOMPARE(colourOf(faces.value(QStringLiteral("anna"))), anna);
}

void UserIconTest::dottedNamesAndOtherSuffixesGiveNoAdminFace()
{
    // The temporary directory and its files are removed when it goes out of scope.
    QTemporaryDir dir;
    writeFace(dir.filePath(QStringLiteral("john.smith.face.icon")), Qt::green);
    writeFace(dir.filePath(QStringLiteral("eva.face.png")), Qt::green);
    writeFace(dir.filePath(QStringLiteral("ivan.face.icon.bak")), Qt::green);
    writeFace(dir.filePath(QStringLiteral("julia.face.icon")), Qt::green);
    const QMap<QString, QIcon> faces = UserIcon::getUserIcons(dir.path(), AdminOnly);
    // Only "<name>.face.icon" with a dot-free name counts: john.smith has a dot, eva a different
    // suffix and ivan a trailing ".bak".
    QCOMPARE(faces.keys(), QStringList { QStringLiteral("julia") });
}

void UserIconTest::missingFacesDirectory()
{
    const QMap<QString, QIcon> faces
        = UserIcon::getUserIcons(m_database.filePath(QStringLiteral("no-such-dir")), PreferAdmin);
    // With no faces directory, the home faces of anna and clara are still found; boris, whose face
    // is only in the faces directory, is absent, and no default face appears.
    QCOMPARE(faces.keys(), (QStringList { QStringLiteral("anna"), QStringLiteral("clara") }));
    QVERIFY(!faces.contains(QString()));
}

// The accounts are given the current uid, so the home faces these tests write are read.
VESTIBULE_NSS_TEST_MAIN(UserIconTest, accountsOwningTheirFaces(), TestUserDatabase::group())
#include "tst_usericon.moc"
