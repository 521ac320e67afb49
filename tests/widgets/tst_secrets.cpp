// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessMemory.h"
#include "Secrets.h"

#include <QApplication>
#include <QCompleter>
#include <QInputDialog>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class SecretsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wipeLeavesTheCallersString_data();
    void wipeLeavesTheCallersString();
    void nothingTypedOutlivesTheWipe_data();
    void nothingTypedOutlivesTheWipe();
};

void SecretsTest::initTestCase()
{
    // Installed once for the whole run, before any field is created, since the cases check what
    // guarded fields do.
    Secrets::guardFields();
}

void SecretsTest::wipeLeavesTheCallersString_data()
{
    QTest::addColumn<QString>("how");
    // Each row is a list of steps, separated by ", ", that the test runs in order on one field;
    // "dialog" uses a QInputDialog's own line edit instead.
    QTest::newRow("hidden field, set before it shows") << QStringLiteral("set, show");
    QTest::newRow("hidden field, set while it shows") << QStringLiteral("show, set");
    QTest::newRow("hidden field, never shown") << QStringLiteral("set");
    QTest::newRow("answer in view kept as secret") << QStringLiteral("keep, show, set");
    QTest::newRow("input dialog in password mode") << QStringLiteral("dialog");
    // Neither signals a change: the field goes on sharing the caller's string.
    QTest::newRow("hidden field, same text set again") << QStringLiteral("show, set, set");
    QTest::newRow("hidden field, set with its signals blocked") << QStringLiteral("show, set blocked");
    // The wipe lends it out and takes it back.
    QTest::newRow("hidden field with a completer of its own") << QStringLiteral("completer, show, set");
}

void SecretsTest::wipeLeavesTheCallersString()
{
    QFETCH(QString, how);
    // Built at run time, as a host's or a test's value is.
    const QString value = QString::number(4711) + QStringLiteral("-Caller-Value");
    QString caller = value;
    // detach() gives caller a buffer of its own, so value stays an untouched reference; the field
    // then shares caller's buffer, and the last compare shows the wipe did not overwrite it in
    // place.
    caller.detach();

    QInputDialog dialog;
    QWidget window;
    QLineEdit field(&window);
    QLineEdit* wiped = &field;
    if (how == QLatin1String("dialog")) {
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setTextValue(caller);
        dialog.show();
        wiped = dialog.findChild<QLineEdit*>();
        QVERIFY(wiped);
    } else {
        // Rows starting with "keep" use a field in normal echo mode made secret by keepAsSecret;
        // all the others are password fields.
        field.setEchoMode(how.startsWith(QLatin1String("keep")) ? QLineEdit::Normal : QLineEdit::Password);
        for (const QString& step : how.split(QStringLiteral(", "))) {
            if (step == QLatin1String("keep"))
                Secrets::keepAsSecret(&field);
            else if (step == QLatin1String("show"))
                window.show();
            else if (step == QLatin1String("completer"))
                field.setCompleter(new QCompleter(QStringList { value }, &field));
            else if (step == QLatin1String("set blocked")) {
                const QSignalBlocker blocker(&field);
                field.setText(caller);
            } else
                field.setText(caller);
        }
    }
    // The text is checked before the wipe, so that an empty text after it cannot come from a step
    // that failed.
    QCOMPARE(wiped->text(), value);

    // The wipe is given the window or dialog, not the field, so it has to find the line edit among
    // the children.
    Secrets::wipeFields(how == QLatin1String("dialog") ? static_cast<QWidget*>(&dialog) : &window);
    QCOMPARE(wiped->text(), QString());
    QCOMPARE(caller, value);
    // After the wipe a field keeps a completer only where the row set one.
    QCOMPARE(bool(wiped->completer()), how.contains(QLatin1String("completer")));
}

void SecretsTest::nothingTypedOutlivesTheWipe_data()
{
    QTest::addColumn<QString>("mask");
    QTest::newRow("plain") << QString();
    // 24 optional positions for any character, room for the 16 that are typed.
    QTest::newRow("with an input mask") << QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxx");
}

void SecretsTest::nothingTypedOutlivesTheWipe()
{
    QFETCH(QString, mask);
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    field.setInputMask(mask);
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    // A typo taken back: the history holds it too.
    QTest::keyClicks(&field, QStringLiteral("Undo-Sentinel-7x"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("3"));

    // Input methods learn where the cursor is, not what is around it.
    QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImTextBeforeCursor | Qt::ImCursorPosition);
    QApplication::sendEvent(&field, &query);
    QCOMPARE(query.value(Qt::ImSurroundingText).toString(), QString());
    QCOMPARE(query.value(Qt::ImTextBeforeCursor).toString(), QString());
    // The cursor stands after the 16 characters: 15 kept plus the 3.
    QCOMPARE(query.value(Qt::ImCursorPosition).toInt(), 16);

    Secrets::wipeField(&field);
    // The undo history is cleared as well, so the erased x cannot be brought back.
    QVERIFY(!field.isUndoAvailable());
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer's allocator is not glibc's, and its shadow is terabytes to read");
#endif
    // Read from outside, in a copy of this process: the scan's own needles are not in it.
    const pid_t copy = fork();
    if (copy == 0) {
        // The child only waits until it is killed after the scan; it runs nothing more of the
        // test.
        for (;;)
            pause();
    }
    QVERIFY(copy > 0);
    ProcessMemory memory(copy);
    const QStringList finds
        = memory.findSecret(QStringLiteral("Undo-Sentinel-73")) + memory.findSecret(QStringLiteral("Undo-Sentinel-7x"));
    kill(copy, SIGKILL);
    // Reaps the killed child, so no zombie is left behind.
    waitpid(copy, nullptr, 0);
    QVERIFY2(finds.isEmpty(), qPrintable(finds.join(QLatin1Char('\n'))));
}

QTEST_MAIN(SecretsTest)
#include "tst_secrets.moc"
