// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A session's Exec line as greetd gets it: greetd joins the words with spaces for the user's
// shell, so each word must come back from the shell exactly as the desktop entry meant it.
#include "GreetdSessions.h"

#include <QProcess>
#include <QTest>

class GreetdSessionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void execLine_data();
    void execLine();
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

QTEST_GUILESS_MAIN(GreetdSessionsTest)
#include "tst_greetdsessions.moc"
