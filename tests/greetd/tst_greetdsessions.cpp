// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A session's Exec line as greetd gets it: greetd joins the words with spaces for its shell,
// so each word must come back from the shell exactly as the desktop entry meant it. And the
// greeter's own record of last sessions, which whoever can write its directory may have filled.
#include "GreetdSessions.h"
#include "LastSessionStore.h"
#include "SystemPaths.h"
#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class GreetdSessionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void execLine_data();
    void execLine();
    void onlySessionsThatCanStart();
    void hostileStateFile_data();
    void hostileStateFile();
};

void GreetdSessionsTest::execLine_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("words"); ///< empty: malformed

    QTest::newRow("plain") << QStringLiteral("sway --unsupported-gpu")
                           << QStringList { QStringLiteral("sway"), QStringLiteral("--unsupported-gpu") };
    QTest::newRow("field codes dropped, %% kept") << QStringLiteral(
        "startplasma %U --at=100%% %f") << QStringList { QStringLiteral("startplasma"), QStringLiteral("--at=100%") };
    QTest::newRow("quoted, with the shell's own characters")
        << QStringLiteral(R"(sh -c "exec \"\$HOME/my session\"; echo 'x' | cat `id` &")")
        << QStringList { QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral(R"(exec "$HOME/my session"; echo 'x' | cat `id` &)") };
    QTest::newRow("unterminated quote") << QStringLiteral(R"(sway "--debug)") << QStringList();
    QTest::newRow("unknown field code") << QStringLiteral("sway %z") << QStringList();
}

void GreetdSessionsTest::execLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, words);

    bool ok = false;
    const QStringList got = GreetdSessions::execWords(exec, &ok);
    QCOMPARE(ok, !words.isEmpty());
    QCOMPARE(got, words);
    if (words.isEmpty())
        return;
    // What greetd's shell makes of the joined words: each word on a line of its own.
    QStringList quoted;
    for (const QString& word : got)
        quoted << GreetdSessions::shellWord(word);
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("printf '%s\\n' ") + quoted.join(QLatin1Char(' ')) });
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), words.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void GreetdSessionsTest::onlySessionsThatCanStart()
{
    QTemporaryDir dir;
    // A machine whose only program is its compositor.
    const QString root = SystemPaths::root();
    SystemPaths::setRoot(dir.path());
    const auto restore = qScopeGuard([&root] { SystemPaths::setRoot(root); });
    QVERIFY(TestFiles::writeScript(dir.filePath(QStringLiteral("usr/bin/compositor")), QByteArray()));
    const QString wayland = dir.filePath(QStringLiteral("wayland-sessions/"));
    const QList<QPair<QByteArray, QByteArray>> entries { { "sway", "" }, { "hidden", "Hidden=true\n" },
        { "gone", "TryExec=/nonexistent/compositor\n" }, { "there", "TryExec=compositor\n" } };
    for (const auto& [name, extra] : entries)
        QVERIFY(TestFiles::write(wayland + QString::fromLatin1(name) + QStringLiteral(".desktop"),
            "[Desktop Entry]\nName=" + name + "\nExec=" + name + "\n" + extra));
    const GreetdSessions sessions(wayland, dir.filePath(QStringLiteral("xsessions")), QStringLiteral("startx"));
    QStringList offered;
    for (const SessionDescription& session : sessions.sessions())
        offered << session.type;
    offered.sort();
    QCOMPARE(offered, QStringList({ QStringLiteral("sway"), QStringLiteral("there") }));
}

void GreetdSessionsTest::hostileStateFile_data()
{
    QTest::addColumn<QByteArray>("content"); ///< "LINK" for a link to another file
    QTest::addColumn<QString>("kim"); ///< kim's last session as read
    QTest::addColumn<bool>("writable"); ///< whether remembering a session writes the file

    QTest::newRow("lines of every kind") << QByteArray("kim\tsway\nlea\tplasma\nkim\txfce\n\tsway\nbad name\tsway\n"
                                                       "eve\t../../bin/sh\nbin\n\xff\xfe\tsway\n")
                                         << QStringLiteral("xfce") << true;
    QTest::newRow("the oldest of too many users forgotten") << [] {
        QByteArray lines = "kim\tsway\n";
        for (int i = 0; i < LastSessionStore::mostUsers; ++i)
            lines += "user" + QByteArray::number(i) + "\tplasma\n";
        return lines;
    }() << QString() << true;
    QTest::newRow("larger than a store can be") << QByteArray(2 * 1024 * 1024, 'x') << QString() << true;
    QTest::newRow("a link") << QByteArray("LINK") << QString() << false;
}

void GreetdSessionsTest::hostileStateFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kim);
    QFETCH(bool, writable);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("last-sessions"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(TestFiles::write(elsewhere, "kim\tsway\n"));
    if (content == "LINK")
        QVERIFY(QFile::link(elsewhere, file));
    else
        QVERIFY(TestFiles::write(file, content));
    LastSessionStore store(file);
    store.read();
    QCOMPARE(store.lastSession(QStringLiteral("kim")), kim);
    QCOMPARE(store.remember(QStringLiteral("lea"), QStringLiteral("sway")).isEmpty(), writable);
    // Nothing is ever written through the link.
    QCOMPARE(TestFiles::read(elsewhere), QByteArray("kim\tsway\n"));
    if (!writable)
        return;
    LastSessionStore again(file);
    QVERIFY(again.read().isEmpty());
    QCOMPARE(again.lastSession(QStringLiteral("lea")), QStringLiteral("sway"));
    QCOMPARE(again.lastSession(QStringLiteral("kim")), kim);
}

QTEST_GUILESS_MAIN(GreetdSessionsTest)
#include "tst_greetdsessions.moc"
