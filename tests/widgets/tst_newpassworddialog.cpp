// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DialogLook.h"
#include "MetaSignatures.h"
#include "NewPasswordDialog.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{

// Text the label shows whenever no error is up; it comes back after an error's pause and fade, and
// rejections other than a mismatch leave it as it is.
const QString normalText = QStringLiteral("Your password is expired. Please set new one.");
const QString normalStyle = QStringLiteral("QLabel { color : #FFFFFF; }");
// Style the label carries while an error is shown; it differs from normalStyle only in its colour.
const QString errorStyle = QStringLiteral("QLabel { color : #FFAAAA; }");
// Text shown once the third counted password-change error arrives, and for every error after it;
// it begins with a newline.
const QString restartText = QStringLiteral("\nThe application will be restarted.");

/// The dialog shown, with its parts found by what they are.
struct Dialog {
    // Built first, so that the constructor can find the pointers below among its children.
    NewPasswordDialog dialog;
    QLabel* label = nullptr;
    // Stays null when the dialog does not ask for the old password; type() then skips it.
    QLineEdit* old = nullptr;
    QLineEdit* fresh = nullptr;
    QLineEdit* confirm = nullptr;
    QDialogButtonBox* buttons = nullptr;

    explicit Dialog(bool askOld)
        : dialog(nullptr, askOld)
    {
        label = dialog.findChild<QLabel*>();
        // The tests rely on the fields coming back in the order old, new, confirm; value() gives
        // null past the end instead of asserting.
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        if (askOld)
            old = fields.value(0);
        fresh = fields.value(askOld ? 1 : 0);
        confirm = fields.value(askOld ? 2 : 1);
        buttons = dialog.findChild<QDialogButtonBox*>();
        // Shown, so that checks of focus and visibility and the simulated clicks act on a visible
        // widget.
        dialog.show();
    }

    void type(QLineEdit* field, const QString& text)
    {
        // Rows with an empty QString leave the field untouched, and a null field (no old password)
        // is skipped too.
        if (field && !text.isEmpty())
            QTest::keyClicks(field, text);
    }

    void clickOk() { QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton); }
    // True only while neither the box nor the dialog is disabled; the error pause turns it false
    // while the dialog itself stays enabled.
    bool buttonsUsable() const { return buttons->isEnabled() && buttons->isEnabledTo(&dialog); }
};

} // namespace

// Each slot is a Qt Test case; a _data slot supplies the rows for the slot of the same name
// without the suffix.
class NewPasswordDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtAsDescribed_data();
    void builtAsDescribed();
    void acceptChecksInOrder_data();
    void acceptChecksInOrder();
    void returnChecksLikeOk();
    void acceptDialogAndCancelClose();
    void thirdPasswordChangeErrorAnnouncesRestart();
    void errorFadesAfterPause();
    void errorTakesEightSecondsInAll();
    void overlappingFadesEndNormal();
    void informationAddsUp();
};

void NewPasswordDialogTest::builtAsDescribed_data()
{
    QTest::addColumn<bool>("askOld");
    QTest::newRow("with the old password") << true;
    QTest::newRow("new password only") << false;
}

// Each row checks the frameless window, the shared style, the label, the fields, the buttons and
// the first focus, then the signals and methods the class declares itself.
void NewPasswordDialogTest::builtAsDescribed()
{
    QFETCH(bool, askOld);
    Dialog d(askOld);
    QVERIFY(d.dialog.windowFlags() & Qt::FramelessWindowHint);
    // The look every dialog of the screen shares (tst_contrastmeter measures its colours).
    QCOMPARE(d.dialog.styleSheet(), DialogLook::styleSheet());
    QCOMPARE(d.label->text(), normalText);
    QCOMPARE(d.label->styleSheet(), normalStyle);
    // Two fields without the old password, three with it.
    QCOMPARE(d.dialog.findChildren<QLineEdit*>().size(), askOld ? 3 : 2);
    if (askOld)
        QCOMPARE(d.old->placeholderText(), QStringLiteral("Old password"));
    QCOMPARE(d.fresh->placeholderText(), QStringLiteral("New password"));
    QCOMPARE(d.confirm->placeholderText(), QStringLiteral("Confirm new password"));
    for (const QLineEdit* field : d.dialog.findChildren<QLineEdit*>())
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(d.buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Focus starts on the first field shown.
    QCOMPARE(d.dialog.focusWidget(), askOld ? d.old : d.fresh);

    // The lists are compared element by element, so any change to the set or the order the helper
    // reports fails here.
    QCOMPARE(MetaSignatures::ownSignals(NewPasswordDialog::staticMetaObject),
        QStringList { QStringLiteral("insertionCompleted(QString,QString,QString)") });
    QCOMPARE(MetaSignatures::ownMethods(NewPasswordDialog::staticMetaObject),
        (QStringList { QStringLiteral("insertionCompleted(QString,QString,QString)"),
            QStringLiteral("showErrorMessage(QString,bool)"), QStringLiteral("acceptDialog()"),
            QStringLiteral("accept()"), QStringLiteral("handleErrorMessage()"), QStringLiteral("showNormalMessage()"),
            QStringLiteral("enableButtonBox()") }));
}

void NewPasswordDialogTest::acceptChecksInOrder_data()
{
    QTest::addColumn<bool>("askOld");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("focus"); // old, new, confirm or none (dialog disabled)
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<bool>("mismatch");

    // The old field is checked first: it stops the check even though the new passwords match.
    QTest::newRow("old missing") << true << QString() << "n3w"
                                 << "n3w"
                                 << "old" << false << false;
    QTest::newRow("new missing") << true << "0ld" << QString() << "n3w"
                                 << "new" << false << false;
    QTest::newRow("new missing, no old field")
        << false << QString() << QString() << QString() << "new" << false << false;
    QTest::newRow("confirmation missing") << false << QString() << "n3w" << QString() << "confirm" << false << false;
    // A new password equal to the old one is refused without the mismatch message: focus goes back
    // to the new field and the label stays normal.
    QTest::newRow("new equals old") << true << "same"
                                    << "same"
                                    << "same"
                                    << "new" << false << false;
    // Only a complete, matching row emits; the dialog then disables itself, so no field is
    // expected to keep focus.
    QTest::newRow("complete") << true << "0ld"
                              << "n3w"
                              << "n3w"
                              << "none" << true << false;
    QTest::newRow("complete, no old field") << false << QString() << "n3w"
                                            << "n3w"
                                            << "none" << true << false;
    // A mismatch is the only rejection that shows an error and clears the fields.
    QTest::newRow("confirmation differs") << true << "0ld"
                                          << "n3w"
                                          << "n3x"
                                          << "confirm" << false << true;
    QTest::newRow("confirmation differs, no old field") << false << QString() << "n3w"
                                                        << "n3x"
                                                        << "confirm" << false << true;
}

void NewPasswordDialogTest::acceptChecksInOrder()
{
    QFETCH(bool, askOld);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, focus);
    QFETCH(bool, emitted);
    QFETCH(bool, mismatch);

    Dialog d(askOld);
    // Both spies are set up before anything is typed, so every emission of the case is counted.
    QSignalSpy completed(&d.dialog, &NewPasswordDialog::insertionCompleted);
    QSignalSpy closed(&d.dialog, &QDialog::finished);
    d.type(d.old, oldPassword);
    d.type(d.fresh, newPassword);
    d.type(d.confirm, confirmation);
    d.clickOk();

    // Ok never closes the dialog by itself; closing waits for acceptDialog(), as
    // acceptDialogAndCancelClose shows.
    QCOMPARE(closed.count(), 0);
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(completed.count(), emitted ? 1 : 0);
    if (emitted) {
        // The signal carries old, new and confirmation in that order; without the old field the
        // first is the empty string.
        QCOMPARE(completed.at(0), (QVariantList { oldPassword, newPassword, confirmation }));
        // The dialog stays disabled until the host answers with showErrorMessage or acceptDialog.
        QVERIFY(!d.dialog.isEnabled());
        return;
    }
    QVERIFY(d.dialog.isEnabled());
    // Maps the focus column to a field; "none" occurs only in emitting rows, which returned above.
    QLineEdit* expected = focus == QLatin1String("old") ? d.old : focus == QLatin1String("new") ? d.fresh : d.confirm;
    QCOMPARE(d.dialog.focusWidget(), expected);
    // Rejections other than a mismatch leave the label and the buttons as they were.
    if (!mismatch) {
        QCOMPARE(d.label->text(), normalText);
        QVERIFY(d.buttonsUsable());
        return;
    }
    QCOMPARE(d.label->text(), QStringLiteral("New passwords not match"));
    QCOMPARE(d.label->styleSheet(), errorStyle);
    // The buttons stay unusable through the error's pause; errorFadesAfterPause follows them until
    // they return.
    QVERIFY(!d.buttonsUsable());
    // Every field is cleared on a mismatch, the old one too when it is shown.
    QVERIFY(d.fresh->text().isEmpty());
    QVERIFY(d.confirm->text().isEmpty());
    if (askOld)
        QVERIFY(d.old->text().isEmpty());
}

void NewPasswordDialogTest::returnChecksLikeOk()
{
    Dialog d(false);
    // The themes make the dialog the active window, as here.
    d.dialog.activateWindow();
    // Waits until the window is active, so that the Return keys reach it as they do in the themes.
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    QSignalSpy completed(&d.dialog, &NewPasswordDialog::insertionCompleted);
    d.type(d.fresh, QStringLiteral("n3w"));
    // Return with the confirmation still empty moves focus on to the confirmation instead of
    // closing, and nothing is emitted yet.
    QTest::keyClick(d.fresh, Qt::Key_Return);
    QCOMPARE(d.dialog.focusWidget(), d.confirm);
    QVERIFY(d.dialog.isVisible());
    d.type(d.confirm, QStringLiteral("n3w"));
    // Return in the confirmation field runs the same checks as Ok and emits once.
    QTest::keyClick(d.confirm, Qt::Key_Return);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0), (QVariantList { QString(), QStringLiteral("n3w"), QStringLiteral("n3w") }));
    QVERIFY(d.dialog.isVisible());
}

void NewPasswordDialogTest::acceptDialogAndCancelClose()
{
    {
        Dialog d(true);
        QSignalSpy accepted(&d.dialog, &QDialog::accepted);
        d.type(d.old, QStringLiteral("0ld"));
        d.type(d.fresh, QStringLiteral("n3w"));
        d.type(d.confirm, QStringLiteral("n3w"));
        d.clickOk();
        // Called as a host would call it after the emission; it accepts and hides the dialog.
        d.dialog.acceptDialog();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
        QVERIFY(!d.dialog.isVisible());
    }
    {
        Dialog d(false);
        QSignalSpy rejected(&d.dialog, &QDialog::rejected);
        // Cancel rejects and hides at once, without any call from outside.
        QTest::mouseClick(d.buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!d.dialog.isVisible());
    }
}

void NewPasswordDialogTest::thirdPasswordChangeErrorAnnouncesRestart()
{
    Dialog d(true);
    const QString pam = QStringLiteral("BAD PASSWORD: it is too short");
    // Errors that are not about the change itself do not count.
    d.dialog.showErrorMessage(QStringLiteral("Authentication token manipulation error"), false);
    // First counted error: PAM's own text is shown.
    d.dialog.showErrorMessage(pam, true);
    QCOMPARE(d.label->text(), pam);
    // The second counted error still shows PAM's text and puts focus back on the old field.
    d.dialog.showErrorMessage(pam, true);
    QCOMPARE(d.label->text(), pam);
    QCOMPARE(d.dialog.focusWidget(), d.old);
    // A local mismatch in between does not count either.
    d.type(d.old, QStringLiteral("0ld"));
    d.type(d.fresh, QStringLiteral("n3w"));
    d.type(d.confirm, QStringLiteral("n3x"));
    // accept() runs the same path as Ok; the mismatch it finds neither resets nor advances the
    // count.
    d.dialog.accept();
    QCOMPARE(d.label->text(), QStringLiteral("New passwords not match"));

    // Third counted error: only restartText is shown, in the error colour.
    d.dialog.showErrorMessage(pam, true);
    QCOMPARE(d.label->text(), restartText);
    QCOMPARE(d.label->styleSheet(), errorStyle);
    // From then on every error is the restart notice.
    d.dialog.showErrorMessage(QStringLiteral("anything"), false);
    QCOMPARE(d.label->text(), restartText);
}

void NewPasswordDialogTest::errorFadesAfterPause()
{
    Dialog d(true);
    // Short timings for the error's pause and fade, so that the case ends quickly;
    // errorTakesEightSecondsInAll runs the real ones.
    d.dialog.setErrorTimings(300, 200);
    d.type(d.old, QStringLiteral("0ld"));
    d.type(d.fresh, QStringLiteral("n3w"));
    d.type(d.confirm, QStringLiteral("n3w"));
    d.clickOk();
    // Disabled after the emission, as in acceptChecksInOrder.
    QVERIFY(!d.dialog.isEnabled());

    // The error enables the dialog again, but the buttons stay unusable, the old field is cleared
    // and gets focus.
    d.dialog.showErrorMessage(QStringLiteral("Password unchanged"), true);
    QVERIFY(d.dialog.isEnabled());
    QVERIFY(!d.buttonsUsable());
    QVERIFY(d.old->text().isEmpty());
    QCOMPARE(d.dialog.focusWidget(), d.old);

    // An opacity effect on the label marks that the fade has begun; the error text is still there
    // when it does.
    QTRY_VERIFY(qobject_cast<QGraphicsOpacityEffect*>(d.label->graphicsEffect()));
    QCOMPARE(d.label->text(), QStringLiteral("Password unchanged"));
    QVERIFY(!d.buttonsUsable());
    // By the time the buttons return, the label is back to its normal text and style; the effect
    // is removed afterwards, not necessarily in the same step.
    QTRY_VERIFY(d.buttonsUsable());
    QCOMPARE(d.label->text(), normalText);
    QCOMPARE(d.label->styleSheet(), normalStyle);
    QTRY_VERIFY(!d.label->graphicsEffect());
}

void NewPasswordDialogTest::errorTakesEightSecondsInAll()
{
    // The real pause and fade, end to end, once.
    Dialog d(false);
    QElapsedTimer clock;
    clock.start();
    d.dialog.showErrorMessage(QStringLiteral("Password unchanged"), true);
    // 6.5 s in, the error must still be up and the buttons unusable.
    QTest::qWait(6500);
    QVERIFY(!d.buttonsUsable());
    QCOMPARE(d.label->text(), QStringLiteral("Password unchanged"));
    QTRY_VERIFY_WITH_TIMEOUT(d.buttonsUsable(), 4000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 7600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(d.label->text(), normalText);
}

void NewPasswordDialogTest::overlappingFadesEndNormal()
{
    Dialog d(false);
    // A short pause and a longer fade, so that the second error can arrive while the first fade
    // still runs.
    d.dialog.setErrorTimings(100, 400);
    d.dialog.showErrorMessage(QStringLiteral("first"), true);
    // The second error arrives while the first fade runs; its own fade replaces the effect,
    // and the replaced one must not be touched again when its animation would have ended.
    QTRY_VERIFY(d.label->graphicsEffect());
    d.dialog.showErrorMessage(QStringLiteral("second"), true);
    QTRY_VERIFY(d.label->graphicsEffect());
    // Both conditions must hold at once: buttons usable and no effect left on the label.
    QTRY_VERIFY_WITH_TIMEOUT(d.buttonsUsable() && !d.label->graphicsEffect(), 3000);
    QCOMPARE(d.label->text(), normalText);
    // Keeps the event loop running past the moment the replaced fade's animation would have ended,
    // so that moment falls inside the case.
    QTest::qWait(100);
}

void NewPasswordDialogTest::informationAddsUp()
{
    // A note from the box the dialog replaced, then PAM's reasons, one of them said again:
    // each stands, once.
    Dialog d(false);
    // Each call adds its lines to the label; a line already shown is not added again, so the third
    // call adds nothing.
    d.dialog.showInformation(QStringLiteral("Your account expires in 3 days."));
    d.dialog.showInformation(QStringLiteral("You are required to change your password.\nChanging password for kim."));
    d.dialog.showInformation(QStringLiteral("Changing password for kim."));
    QCOMPARE(d.label->text(),
        QStringLiteral(
            "Your account expires in 3 days.\nYou are required to change your password.\nChanging password for kim."));
}

QTEST_MAIN(NewPasswordDialogTest)
#include "tst_newpassworddialog.moc"
