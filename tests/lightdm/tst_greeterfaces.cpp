// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real greeter program against the double of the LightDM daemon, with one user list of
// faces that users can write: a valid one beside pictures that once cost the greeter
// gigabytes, minutes or a second each, faces that each take nearly all a picture may, and
// files that lead to someone else's picture.
#include "HostilePictures.h"
#include "LightDmDaemonDouble.h"
#include "PrivateXServer.h"
#include "ProcessMemory.h"
#include "ScreenPixels.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using Daemon = LightDmDaemonDouble;

namespace
{

/// The peak RSS the greeter may reach with every face read, in KiB.
constexpr int mostPeakKiB = 150 * 1024;

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

bool greeterShows()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("vestibule-lightdm-greeter") });
    return search.waitForFinished(10000) && search.exitCode() == 0;
}

} // namespace

class GreeterFacesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void face_data();
    void face();

private:
    std::unique_ptr<PrivateXServer> m_xserver;
    QTemporaryDir m_root;
    QByteArray m_output; ///< what the greeter said
    int m_peakKiB = 0;
    int m_magenta = 0;
};

/**
 * One greeter for every row: each account of the table has its face in its home directory.
 * The account of a picture is the owner of the files the test writes (root's are taken from
 * any account), but for the face that belongs to someone else.
 */
void GreeterFacesTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    m_xserver = std::make_unique<PrivateXServer>();
    QVERIFY2(m_xserver->isRunning(), "no X server of our own");
    QVERIFY(m_root.isValid());

    using namespace HostilePictures;
    const QString elsewhere = m_root.filePath(QStringLiteral("elsewhere/picture.png"));
    QVERIFY(write(elsewhere, ScreenPixels::magentaFace()));
    const uint tester = geteuid() == 0 ? 1000 : geteuid();
    const uint someoneElse = tester + 1;
    // clang-format off
    const QList<std::tuple<const char*, QByteArray, uint>> accounts {
        { "kim", ScreenPixels::magentaFace(), tester },
        { "lea", textBomb(1045437), tester },
        { "max", png(4096, 4096, 16, 6), tester },
        { "nia", jpeg(4096, 4096, 3, 23000), tester },
        { "oto", QByteArray(), tester }, // a hard link to another's picture
        { "pia", ScreenPixels::magentaFace(), someoneElse },
        { "rex", trailingData(1045437), tester },
        { "sam", jpeg(4096, 4096, 1, 100, true), tester },
        // Each just within the budget: decoded together they would pass the peak.
        { "tom", png(2880, 2880, 16, 2), tester },
        { "uma", png(2880, 2880, 16, 2), tester },
        { "vic", png(2880, 2880, 16, 2), tester },
    };
    // clang-format on
    QByteArray passwd;
    for (const auto& [name, bytes, uid] : accounts) {
        const QString home = m_root.filePath(QStringLiteral("home/") + QLatin1String(name));
        const QString face = home + QStringLiteral("/.face.icon");
        QVERIFY(QDir().mkpath(home));
        if (bytes.isEmpty())
            QCOMPARE(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(face).constData()), 0);
        else
            QVERIFY(write(face, bytes));
        // As root, the test's files are root's, which any account may use: give this one away.
        if (uid == someoneElse && geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(face).constData(), 4242, 4242), 0);
        passwd += QByteArray(name) + ":x:" + QByteArray::number(uid) + ":100:" + name + ":" + QFile::encodeName(home)
            + ":/bin/bash\n";
    }
    QVERIFY(write(m_root.filePath(QStringLiteral("etc/passwd")), "root:x:0:0:root:/root:/bin/bash\n" + passwd));
    QVERIFY(write(m_root.filePath(QStringLiteral("nss-passwd")), passwd));
    QVERIFY(write(m_root.filePath(QStringLiteral("nss-group")), "users:x:100:\n"));
    QProcessEnvironment environment = Daemon::greeterEnvironment(m_root.path());
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NSS_WRAPPER_LIBRARY));
    environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), m_root.filePath(QStringLiteral("nss-passwd")));
    environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), m_root.filePath(QStringLiteral("nss-group")));
    environment.insert(QStringLiteral("NSS_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), m_root.path());

    Daemon daemon;
    QVERIFY2(daemon.start(QStringLiteral(GREETER_PROGRAM), QStringList(), environment), qPrintable(daemon.lastError()));
    QVERIFY2(daemon.waitFor(Daemon::Connect), qPrintable(daemon.lastError()));
    // The first frame comes as soon as with faces that cost nothing: before, the JPEG alone
    // kept the greeter's reading thread busy for tens of seconds.
    QVERIFY2(QTest::qWaitFor(greeterShows, 5000), daemon.output().constData());
    // Every face is in: the six refused have their lines.
    QVERIFY2(QTest::qWaitFor([&daemon] { return daemon.output().count("is not shown") >= 6; }, 10000),
        daemon.output().constData());
    // Eleven users are listed under "Other users", below the middle of the screen.
    QProcess::execute(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("640"), QStringLiteral("502"),
            QStringLiteral("click"), QStringLiteral("1") });
    QTest::qWait(1000);
    m_magenta = ScreenPixels::magentaPixels();
    m_peakKiB
        = ProcessMemory(daemon.processId()).status(QStringLiteral("VmHWM")).section(QLatin1Char(' '), 0, 0).toInt();
    daemon.stop();
    m_output = daemon.output();
    qInfo("the greeter's peak RSS: %d KiB", m_peakKiB);
}

void GreeterFacesTest::cleanupTestCase()
{
    m_xserver.reset();
}

void GreeterFacesTest::face_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("refusal"); ///< empty: the face shows

    QTest::newRow("valid face") << QStringLiteral("kim") << QString();
    // Its texts are left out; what remains is a plain 16×16 picture.
    QTest::newRow("134 texts of 8 MB") << QStringLiteral("lea") << QString();
    QTest::newRow("4096x4096 16-bit PNG") << QStringLiteral("max") << QStringLiteral("would take");
    QTest::newRow("progressive JPEG of 23000 scans") << QStringLiteral("nia") << QStringLiteral("scans");
    QTest::newRow("hard link to another's picture") << QStringLiteral("oto") << QStringLiteral("other names");
    QTest::newRow("another user's file") << QStringLiteral("pia") << QStringLiteral("belongs neither");
    QTest::newRow("1x1 PNG, a gigabyte after its pixel")
        << QStringLiteral("rex") << QStringLiteral("more picture data");
    QTest::newRow("JPEG of 100 refinement scans") << QStringLiteral("sam") << QStringLiteral("million blocks");
    QTest::newRow("16-bit PNG just within the budget") << QStringLiteral("tom") << QString();
    QTest::newRow("another just within") << QStringLiteral("uma") << QString();
    QTest::newRow("a third just within") << QStringLiteral("vic") << QString();
}

void GreeterFacesTest::face()
{
    QFETCH(QString, user);
    QFETCH(QString, refusal);

#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's shadow memory counts into the RSS.
    QVERIFY2(m_peakKiB > 0 && m_peakKiB < mostPeakKiB, qPrintable(QString::number(m_peakKiB)));
#endif
    const QByteArray line = "the face of " + user.toUtf8() + " is not shown";
    const int at = m_output.indexOf(line);
    if (refusal.isEmpty()) {
        QVERIFY2(at < 0, m_output.constData());
        if (user == QLatin1String("kim"))
            QVERIFY2(m_magenta > 500, qPrintable(QString::number(m_magenta)));
    } else {
        QVERIFY2(at >= 0, m_output.constData());
        QVERIFY2(m_output.mid(at, m_output.indexOf('\n', at) - at).contains(refusal.toUtf8()), m_output.constData());
    }
}

QTEST_MAIN(GreeterFacesTest)
#include "tst_greeterfaces.moc"
