// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Exceptions.h"
#include "LoginWidgetFixture.h"
#include "MetaSignatures.h"
#include "NssDatabase.h"
#include "TestUserDatabase.h"

#include "SecretReveal.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <sys/utsname.h>

class LoginWidgetTest : public QObject
{
    Q_OBJECT
public:
    // The database parameter is unnamed and not stored: the constructor exists so that
    // VESTIBULE_NSS_TEST_MAIN, at the end of the file, can build the test object with the passwd
    // and group data of TestUserDatabase.
    explicit LoginWidgetTest(const NssDatabase&) { }

private Q_SLOTS:
    void loadBindsTheFormAndStartsOnTheUsernamePage();
    void missingNamedWidgetThrows();
    void signalsInDeclarationOrder();

    void unknownAuthPageChangesNothing();
    void userInfoPageChoosesAUserAndFocusesThePassword();
    void usernamePageCopiesTheChosenName();
    void authPageChangedCarriesTheNewPage();
    void escapeAndToggleShortcutSlots();

    void loginRequestFromTheUserInfoPage();
    void loginRequestFromTheUsernamePageWithHost();
    void returnInAnEmptyUsernameDoesNothing();
    void noPassUsersSubmitAtOnce_data();
    void noPassUsersSubmitAtOnce();

    void placeholdersFollowTheToken();
    void singleTokenUserIsChosen();
    void setCurrentUserFallsBackToTheUsernamePage();
    void tokenMessageHidesThePasswordField();
    void enableLoginWidgetsTogglesTheInputs();
    void eyeShowsThePasswordUntilTheRoundEnds_data();
    void eyeShowsThePasswordUntilTheRoundEnds();

    void greeting_data();
    void greeting();
    void emptyHostLeavesTheGreeting();
    void hostsList();

    void clickOutsideCollapsesTheShortList();
};

// Each test builds its own LoginWidgetFixture, so state never carries over between tests; this one
// checks what the fixture yields before any setter is called.
void LoginWidgetTest::loadBindsTheFormAndStartsOnTheUsernamePage()
{
    LoginWidgetFixture f;
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::EnterUsernamePage);
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::LoginPage);
    QCOMPARE(f.widget.currentUsersWidgetPage(), LoginWidget::ChangeUserButtonPage);
    QVERIFY(!f.child<QWidget>("userSelectionWidget")->isVisibleTo(&f.widget));
    QVERIFY(!f.child<QLabel>("capsLockLabel")->isVisibleTo(&f.widget));
    QVERIFY(!f.child<QLabel>("capsLockUsernameLabel")->isVisibleTo(&f.widget));
    QCOMPARE(f.child<QLineEdit>("passwordLineEdit")->contextMenuPolicy(), Qt::NoContextMenu);
    // Focus proxies form a chain: focusing the widget reaches the current auth page, and that page
    // hands the focus to its field, usernameLineEdit on the username page and passwordLineEdit on
    // the user info page.
    QCOMPARE(f.widget.focusProxy(), f.child<QWidget>("enterUsernamePage"));
    QCOMPARE(f.child<QWidget>("enterUsernamePage")->focusProxy(), f.child<QWidget>("usernameLineEdit"));
    QCOMPARE(f.child<QWidget>("userInfoPage")->focusProxy(), f.child<QWidget>("passwordLineEdit"));

    // Switching pages moves the top of the chain too, so focusing the widget now ends in
    // passwordLineEdit.
    f.widget.setCurrentAuthPage(LoginWidget::UserInfoPage, false);
    QCOMPARE(f.widget.focusProxy(), f.child<QWidget>("userInfoPage"));
    // The caps lock label starts hidden and is shown only once enableCapsLock(true) is called.
    f.widget.enableCapsLock(true);
    QVERIFY(f.child<QLabel>("capsLockLabel")->isVisibleTo(&f.widget));
}

// The fixture's hook receives the form before the widget is built from it; deleting hostnameLabel
// there makes construction throw CommonException, whose details name both the missing widget and
// the parent.
void LoginWidgetTest::missingNamedWidgetThrows()
{
    try {
        LoginWidgetFixture f(
            false, [](QWidget* form) { delete form->findChild<QLabel*>(QStringLiteral("hostnameLabel")); });
        // Reaching this line means the fixture was built even though a named widget was missing.
        QFAIL("no exception");
    } catch (const CommonException& e) {
        QCOMPARE(e.fullDetails(), QStringLiteral("Widget 'hostnameLabel' not found in parent 'LoginWidget'"));
    }
}

void LoginWidgetTest::signalsInDeclarationOrder()
{
    // The list holds LoginWidget's own signals in declaration order, so adding, removing, renaming
    // or reordering a signal, or changing its parameter types, fails this comparison.
    QCOMPARE(MetaSignatures::ownSignals(LoginWidget::staticMetaObject),
        (QStringList { QStringLiteral("currentUserChanged(QString)"), QStringLiteral("usernameChanged(QString)"),
            QStringLiteral("loginRequest(AuthData,QString)"), QStringLiteral("authPageChanged(LoginWidget::AuthPage)"),
            QStringLiteral("submitAnswerToPam(QString)"), QStringLiteral("usernameConfirmed(QString)") }));
}

// UnknownAuthPage is refused with no side effects: the page stays, the password typed on the
// username page is kept even when the second argument is true, and authPageChanged is not emitted.
void LoginWidgetTest::unknownAuthPageChangesNothing()
{
    LoginWidgetFixture f;
    f.child<QLineEdit>("passwordUsernameLineEdit")->setText(QStringLiteral("secret"));
    QSignalSpy spy(&f.widget, &LoginWidget::authPageChanged);
    f.widget.setCurrentAuthPage(LoginWidget::UnknownAuthPage, true);
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::EnterUsernamePage);
    QCOMPARE(f.child<QLineEdit>("passwordUsernameLineEdit")->text(), QStringLiteral("secret"));
    QCOMPARE(spy.count(), 0);
}

// With two users and an empty UserData as current, entering the user info page picks the first
// user, anna, and empties the password field.
void LoginWidgetTest::userInfoPageChoosesAUserAndFocusesThePassword()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    f.widget.setCurrentUserData(UserData());
    f.widget.show();
    f.widget.activateWindow();
    // Focus is checked only after the window is active; QTRY_COMPARE polls because the focus
    // arrives through events rather than at once.
    QVERIFY(QTest::qWaitForWindowActive(&f.widget));
    f.child<QLineEdit>("passwordLineEdit")->setText(QStringLiteral("typed"));

    f.widget.setCurrentAuthPage(LoginWidget::UserInfoPage, false);
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::UserInfoPage);
    QCOMPARE(f.widget.currentUsername(), QStringLiteral("anna"));
    QVERIFY(f.child<QLineEdit>("passwordLineEdit")->text().isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), f.child<QWidget>("passwordLineEdit"));
}

void LoginWidgetTest::usernamePageCopiesTheChosenName()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    f.widget.setCurrentUser(QStringLiteral("boris"));
    f.widget.setFocusPassword(true);
    f.widget.show();
    f.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.widget));

    // boris was chosen while the user info page was current; entering the username page copies his
    // name into usernameLineEdit.
    f.widget.setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);
    QCOMPARE(f.child<QLineEdit>("usernameLineEdit")->text(), QStringLiteral("boris"));
    QCOMPARE(f.widget.currentUsername(), QStringLiteral("boris"));
    // A known name and the focus-password setting: the password field takes the focus.
    QTRY_COMPARE(QApplication::focusWidget(), f.child<QWidget>("passwordUsernameLineEdit"));

    f.widget.setCurrentAuthPage(LoginWidget::UserInfoPage, false);
    // With the second argument true, the focus goes to usernameLineEdit instead and the copied
    // name is selected, so typing replaces it.
    f.widget.setCurrentAuthPage(LoginWidget::EnterUsernamePage, true);
    QTRY_COMPARE(QApplication::focusWidget(), f.child<QWidget>("usernameLineEdit"));
    QCOMPARE(f.child<QLineEdit>("usernameLineEdit")->selectedText(), QStringLiteral("boris"));

    // While the token message is on, the name is not copied and the username field comes back
    // empty.
    f.widget.enableTokenMessage(true);
    f.widget.setCurrentAuthPage(LoginWidget::UserInfoPage, false);
    f.widget.setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);
    QVERIFY(f.child<QLineEdit>("usernameLineEdit")->text().isEmpty());
}

void LoginWidgetTest::authPageChangedCarriesTheNewPage()
{
    LoginWidgetFixture f;
    QSignalSpy spy(&f.widget, &LoginWidget::authPageChanged);
    // Naming the page that is already current emits nothing.
    f.widget.setLoginStackedWidgetPage(QStringLiteral("enterUsernamePage"));
    QCOMPARE(spy.count(), 0);
    // Index 0 of the login stack is the user info page, so this switch emits authPageChanged once,
    // carrying UserInfoPage.
    f.widget.setLoginStackedWidgetPage(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).value<LoginWidget::AuthPage>(), LoginWidget::UserInfoPage);
    // An unknown page name throws CommonException on both the login stack and the common stack.
    QVERIFY_EXCEPTION_THROWN(f.widget.setLoginStackedWidgetPage(QStringLiteral("noSuchPage")), CommonException);
    QVERIFY_EXCEPTION_THROWN(f.widget.setCommonStackedWidgetPage(QStringLiteral("noSuchPage")), CommonException);
}

void LoginWidgetTest::escapeAndToggleShortcutSlots()
{
    LoginWidgetFixture f;
    f.widget.setCurrentUsersWidgetPage(LoginWidget::ShortUsersPage);
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // Escape returns both stacks to their starting pages: the change-user button and the login
    // page.
    f.widget.escapeKeyShortcutActivated();
    QCOMPARE(f.widget.currentUsersWidgetPage(), LoginWidget::ChangeUserButtonPage);
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::LoginPage);

    // The change-user shortcut toggles the auth page: from the username page to the user info page
    // and back.
    f.widget.changeSelectingUserShortcutActivated();
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::UserInfoPage);
    f.widget.changeSelectingUserShortcutActivated();
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::EnterUsernamePage);

    // The real Escape key reaches the shortcut.
    f.widget.show();
    f.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.widget));
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // The key is sent to the users filter field on the all-users page, so the Escape shortcut must
    // still fire while that field has the focus.
    QTest::keyClick(f.child<QWidget>("usersFilterLineEdit"), Qt::Key_Escape);
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::LoginPage);
}

void LoginWidgetTest::loginRequestFromTheUserInfoPage()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    f.widget.setCurrentUser(QStringLiteral("anna"));
    QSignalSpy spy(&f.widget, &LoginWidget::loginRequest);
    auto* password = f.child<QLineEdit>("passwordLineEdit");
    QTest::keyClicks(password, QStringLiteral("pw1"));
    QTest::keyClick(password, Qt::Key_Return);
    // Return in passwordLineEdit emits exactly one loginRequest: AuthData with login anna and
    // password pw1, and a null host because no hosts list was set.
    QCOMPARE(spy.count(), 1);
    const auto data = spy.at(0).at(0).value<AuthData>();
    QCOMPARE(data.login, QStringLiteral("anna"));
    QCOMPARE(data.password, QStringLiteral("pw1"));
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    // Nothing is cleared or disabled by the widget itself.
    QCOMPARE(password->text(), QStringLiteral("pw1"));
    QVERIFY(password->isEnabled());
}

void LoginWidgetTest::loginRequestFromTheUsernamePageWithHost()
{
    LoginWidgetFixture f;
    QSignalSpy spy(&f.widget, &LoginWidget::loginRequest);
    // The login is sent exactly as typed, backslash prefix included; the prefix is not split off
    // into the host argument.
    f.child<QLineEdit>("usernameLineEdit")->setText(QStringLiteral("CORP\\eva"));
    f.child<QLineEdit>("passwordUsernameLineEdit")->setText(QStringLiteral("secret"));
    f.child<QToolButton>("loginUsernameToolButton")->click();
    QCOMPARE(spy.last().at(1).toString(), QString());

    // Once a hosts list is set and CORP is chosen, the second argument carries the chosen host
    // while the login keeps its prefix unchanged.
    f.widget.updateHostsList({ QStringLiteral("Local computer"), QStringLiteral("CORP") });
    f.widget.setCurrentHostname(QStringLiteral("CORP"));
    QTest::keyClick(f.child<QLineEdit>("passwordUsernameLineEdit"), Qt::Key_Return);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).value<AuthData>().login, QStringLiteral("CORP\\eva"));
    QCOMPARE(spy.last().at(0).value<AuthData>().password, QStringLiteral("secret"));
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("CORP"));
}

void LoginWidgetTest::returnInAnEmptyUsernameDoesNothing()
{
    LoginWidgetFixture f;
    // No-pass is on and its list holds an empty name, yet Return in an empty username field emits
    // nothing, so an empty name never gets through.
    f.widget.setNoPass(true, { QString() });
    QSignalSpy spy(&f.widget, &LoginWidget::loginRequest);
    QTest::keyClick(f.child<QLineEdit>("usernameLineEdit"), Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
}

void LoginWidgetTest::noPassUsersSubmitAtOnce_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("submits");
    // Rows: a listed name, a case mismatch that does not match, an @group entry matched by a group
    // member and by a user whose primary group it is, a non-member, and a listed name with the
    // feature off.
    QTest::newRow("listed name") << QStringList { QStringLiteral("guest"), QStringLiteral("kiosk") } << true
                                 << QStringLiteral("kiosk") << true;
    QTest::newRow("name compared exactly")
        << QStringList { QStringLiteral("Kiosk") } << true << QStringLiteral("kiosk") << false;
    QTest::newRow("member of a listed group")
        << QStringList { QStringLiteral("@staff") } << true << QStringLiteral("dmitri") << true;
    QTest::newRow("primary group member")
        << QStringList { QStringLiteral("@staff") } << true << QStringLiteral("felix") << true;
    QTest::newRow("not a member") << QStringList { QStringLiteral("@staff") } << true << QStringLiteral("boris")
                                  << false;
    QTest::newRow("flag off") << QStringList { QStringLiteral("kiosk") } << false << QStringLiteral("kiosk") << false;
}

void LoginWidgetTest::noPassUsersSubmitAtOnce()
{
    QFETCH(QStringList, list);
    QFETCH(bool, enabled);
    QFETCH(QString, user);
    QFETCH(bool, submits);
    LoginWidgetFixture f;
    f.widget.setNoPass(enabled, list);
    f.widget.show();
    f.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.widget));
    QSignalSpy spy(&f.widget, &LoginWidget::loginRequest);
    auto* username = f.child<QLineEdit>("usernameLineEdit");
    username->setText(user);
    QTest::keyClick(username, Qt::Key_Return);
    // A matching user is submitted from the username page at once, without a password.
    QCOMPARE(spy.count(), submits ? 1 : 0);
    // When the feature is on but the user does not match, the focus moves to
    // passwordUsernameLineEdit to ask for the password; with the feature off the focus is not
    // checked.
    if (!submits && enabled)
        QTRY_COMPARE(QApplication::focusWidget(), f.child<QWidget>("passwordUsernameLineEdit"));
}

void LoginWidgetTest::placeholdersFollowTheToken()
{
    LoginWidgetFixture f;
    // The user written as '*boris' is stored under the name boris and gets the PIN placeholder;
    // anna gets the Password one.
    f.widget.setUsers(makeUsers({ "anna", "*boris" }), false);
    f.widget.setCurrentUser(QStringLiteral("boris"));
    QCOMPARE(f.child<QLineEdit>("passwordLineEdit")->placeholderText(), QStringLiteral("PIN"));
    f.widget.setCurrentUser(QStringLiteral("anna"));
    QCOMPARE(f.child<QLineEdit>("passwordLineEdit")->placeholderText(), QStringLiteral("Password"));

    auto* username = f.child<QLineEdit>("usernameLineEdit");
    QSignalSpy changed(&f.widget, &LoginWidget::usernameChanged);
    // On the username page the placeholder follows the typed text at once: boris gives PIN, an
    // unknown name gives Password, and usernameChanged carries the text as typed.
    username->setText(QStringLiteral("boris"));
    QCOMPARE(f.child<QLineEdit>("passwordUsernameLineEdit")->placeholderText(), QStringLiteral("PIN"));
    username->setText(QStringLiteral("nobody-known"));
    QCOMPARE(f.child<QLineEdit>("passwordUsernameLineEdit")->placeholderText(), QStringLiteral("Password"));
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("nobody-known"));
}

void LoginWidgetTest::singleTokenUserIsChosen()
{
    LoginWidgetFixture f;
    QSignalSpy spy(&f.widget, &LoginWidget::currentUserChanged);
    // Exactly one starred user is chosen; with two starred users or none the first user, anna, is
    // chosen, and usernameLabel follows the choice.
    f.widget.selectCurrentUserData(makeUsers({ "anna", "*boris", "clara" }));
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("boris"));
    f.widget.selectCurrentUserData(makeUsers({ "anna", "*boris", "*clara" }));
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("anna"));
    f.widget.selectCurrentUserData(makeUsers({ "anna", "clara" }));
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("anna"));
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("anna"));
}

void LoginWidgetTest::setCurrentUserFallsBackToTheUsernamePage()
{
    LoginWidgetFixture f;
    // %h is replaced by the host name, so the label reads 'on station' for the fixture's host.
    f.widget.setGreetString(QStringLiteral("on %h"));
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    f.widget.setCurrentUser(QStringLiteral("boris"));
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::UserInfoPage);
    QCOMPARE(f.child<QLabel>("userHostnameLabel")->text(), QStringLiteral("on station"));
    QVERIFY(!f.child<QLabel>("selectedUserIconLabel")->pixmap(Qt::ReturnByValue).isNull());

    // An unknown user falls back to the username page with the name typed into usernameLineEdit,
    // and both labels of the user info page are emptied.
    f.widget.setCurrentUser(QStringLiteral("stranger"));
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::EnterUsernamePage);
    QCOMPARE(f.child<QLineEdit>("usernameLineEdit")->text(), QStringLiteral("stranger"));
    QVERIFY(f.child<QLabel>("usernameLabel")->text().isEmpty());
    QVERIFY(f.child<QLabel>("userHostnameLabel")->text().isEmpty());
}

void LoginWidgetTest::tokenMessageHidesThePasswordField()
{
    LoginWidgetFixture f;
    f.child<QLineEdit>("passwordLineEdit")->setText(QStringLiteral("x"));
    // The token message replaces the username label's text, hides the password field, login button
    // and host label, and clears the typed password.
    f.widget.enableTokenMessage(true);
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("Please, insert token"));
    QVERIFY(f.child<QWidget>("passwordLineEdit")->isHidden());
    QVERIFY(f.child<QWidget>("loginToolButton")->isHidden());
    QVERIFY(f.child<QWidget>("userHostnameLabel")->isHidden());
    QVERIFY(f.child<QLineEdit>("passwordLineEdit")->text().isEmpty());
    // Turning the message off shows the field and button again but leaves the label's text as the
    // message set it.
    f.widget.enableTokenMessage(false);
    QVERIFY(!f.child<QWidget>("passwordLineEdit")->isHidden());
    QVERIFY(!f.child<QWidget>("loginToolButton")->isHidden());
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("Please, insert token"));
}

void LoginWidgetTest::eyeShowsThePasswordUntilTheRoundEnds_data()
{
    QTest::addColumn<QString>("end"); ///< what hides the text again
    QTest::newRow("the round ends") << QStringLiteral("clearPassword");
    QTest::newRow("another user is chosen") << QStringLiteral("setCurrentUserData");
    QTest::newRow("the page is left") << QStringLiteral("setCurrentAuthPage");
    QTest::newRow("the theme turns the eye off") << QStringLiteral("setEnabled");
}

// For each row the eye reveals the password, the reveal must stay hidden from every channel except
// the screen, and then the named event must hide it again.
void LoginWidgetTest::eyeShowsThePasswordUntilTheRoundEnds()
{
    QFETCH(QString, end);
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    f.widget.setCurrentUser(QStringLiteral("anna"));
    f.widget.show();
    f.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.widget));
    auto* field = f.child<QLineEdit>("passwordLineEdit");
    QTRY_COMPARE(QApplication::focusWidget(), field);
    auto* eye = field->findChild<QAction*>(QStringLiteral("revealSecretAction"));
    QVERIFY(eye);
    QVERIFY(eye->isVisible());
    // The action's tooltip must name its Alt+P shortcut.
    QVERIFY2(eye->toolTip().contains(QStringLiteral("Alt+P")), qPrintable(eye->toolTip()));
    const QString secret = QStringLiteral("Shown-Secret-5");
    QTest::keyClicks(field, secret);

    // The button shows and hides, the key does the same from the field.
    auto* button = field->findChild<QToolButton*>();
    QVERIFY(button && button->isVisible());
    // The first click shows the text and the second masks it again; Alt+P in the field then shows
    // it and checks the action.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QTest::keyClick(field, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(field->displayText(), secret);
    QVERIFY(eye->isChecked());

    // Shown, it is still a secret to everyone but the one at the screen.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    // Though the echo mode is Normal, accessibility still reports a password edit: the value is
    // one star per character, 14 for this secret, and the text interface returns nothing.
    QVERIFY(accessible->state().passwordEdit);
    QCOMPARE(accessible->text(QAccessible::Value), QString(secret.size(), QLatin1Char('*')));
    QCOMPARE(accessible->textInterface()->text(0, secret.size()), QString());
    QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImHints);
    QApplication::sendEvent(field, &query);
    // The input method gets no surrounding text and is told the data is sensitive.
    QCOMPARE(query.value(Qt::ImSurroundingText).toString(), QString());
    QVERIFY(Qt::InputMethodHints(query.value(Qt::ImHints).toInt()) & Qt::ImhSensitiveData);
    field->selectAll();
    field->copy();
    // Copying the selected text must not put the secret on the clipboard.
    QVERIFY(!QApplication::clipboard()->text().contains(secret));

    if (end == QLatin1String("clearPassword"))
        f.widget.clearPassword();
    else if (end == QLatin1String("setCurrentUserData"))
        f.widget.setCurrentUser(QStringLiteral("boris"));
    else if (end == QLatin1String("setCurrentAuthPage"))
        f.widget.setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);
    else
        SecretReveal::setEnabled(false);
    // Every ending masks the field and unchecks the action; the action stays visible unless the
    // theme switched the reveal off.
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QVERIFY(!eye->isChecked());
    QCOMPARE(eye->isVisible(), end != QLatin1String("setEnabled"));
    // The switch is not tied to this fixture, so it is turned back on for the rows and tests that
    // follow.
    SecretReveal::setEnabled(true);
}

void LoginWidgetTest::enableLoginWidgetsTogglesTheInputs()
{
    LoginWidgetFixture f;
    // Disabling covers the seven input controls of both pages and the hosts box but not the users
    // filter field.
    f.widget.enableLoginWidgets(false);
    for (const char* name : { "passwordLineEdit", "loginToolButton", "changeUserToolButton", "hostsComboBox",
             "usernameLineEdit", "passwordUsernameLineEdit", "loginUsernameToolButton" })
        QVERIFY2(!f.child<QWidget>(name)->isEnabled(), name);
    QVERIFY(f.child<QWidget>("usersFilterLineEdit")->isEnabled());
    f.widget.enableLoginWidgets(true);
    QVERIFY(f.child<QWidget>("passwordLineEdit")->isEnabled());
}

void LoginWidgetTest::greeting_data()
{
    struct utsname system;
    uname(&system);
    // The node name is cut at its first dot, so a host 'pc.example' would be expected as 'pc'.
    const QString node = QString::fromLocal8Bit(system.nodename).section(QLatin1Char('.'), 0, 0);
    const QString fix = QStringLiteral("[fix nimb-dmrc]");

    QTest::addColumn<QString>("greet");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << QString() << QStringLiteral("Welcome to host7");
    // %% gives one percent sign; a lone percent, a percent at the end and an unknown placeholder
    // each give the marker string, and an unknown placeholder also drops the letter after it:
    // 'a%qb' becomes 'a', the marker, 'b'.
    QTest::newRow("doubled percent") << QStringLiteral("100%% %h") << QStringLiteral("100% host7");
    QTest::newRow("single percent") << QStringLiteral("%") << fix;
    QTest::newRow("percent at the end") << QStringLiteral("ab%") << QStringLiteral("ab") + fix;
    QTest::newRow("unknown placeholder consumes its character")
        << QStringLiteral("a%qb") << QStringLiteral("a") + fix + QStringLiteral("b");
    // %d is the DISPLAY variable as the test process sees it, and %s %r %m are the system name,
    // release and machine from uname.
    QTest::newRow("display") << QStringLiteral("[%d]")
                             << QStringLiteral("[") + qEnvironmentVariable("DISPLAY") + QStringLiteral("]");
    QTest::newRow("node name before its first dot") << QStringLiteral("%n") << node;
    QTest::newRow("system, release, machine")
        << QStringLiteral("%s %r %m")
        << QStringLiteral("%1 %2 %3")
               .arg(QString::fromLocal8Bit(system.sysname), QString::fromLocal8Bit(system.release),
                   QString::fromLocal8Bit(system.machine));
}

void LoginWidgetTest::greeting()
{
    QFETCH(QString, greet);
    QFETCH(QString, expected);
    LoginWidgetFixture f;
    f.widget.setGreetString(greet);
    // setHostname fills the label from the greet string, and fillGreetString must give the same
    // text for the same host.
    f.widget.setHostname(QStringLiteral("host7"));
    QCOMPARE(f.child<QLabel>("hostnameLabel")->text(), expected);
    QCOMPARE(f.widget.fillGreetString(QStringLiteral("host7")), expected);
}

void LoginWidgetTest::emptyHostLeavesTheGreeting()
{
    LoginWidgetFixture f;
    f.widget.setGreetString(QString());
    f.widget.setHostname(QStringLiteral("alpha"));
    // An empty host name does not overwrite the greeting, so the label keeps the text built for
    // alpha.
    f.widget.setHostname(QString());
    QCOMPARE(f.child<QLabel>("hostnameLabel")->text(), QStringLiteral("Welcome to alpha"));
}

void LoginWidgetTest::hostsList()
{
    LoginWidgetFixture f;
    auto* hosts = f.child<QComboBox>("hostsComboBox");
    f.widget.updateHostsList({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    QVERIFY(f.widget.hostnameSelectionEnabled());
    hosts->setCurrentIndex(2);
    // A list update keeps the chosen host by name while it is still listed, c in both updates, and
    // otherwise falls back to the first entry, x.
    f.widget.updateHostsList({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    QCOMPARE(f.widget.currentHostname(), QStringLiteral("c"));
    f.widget.updateHostsList({ QStringLiteral("c"), QStringLiteral("d") });
    QCOMPARE(f.widget.currentHostname(), QStringLiteral("c"));
    f.widget.updateHostsList({ QStringLiteral("x"), QStringLiteral("y") });
    QCOMPARE(f.widget.currentHostname(), QStringLiteral("x"));
    // An empty list turns host selection off but leaves the previous two entries in the box.
    f.widget.updateHostsList({});
    QVERIFY(!f.widget.hostnameSelectionEnabled());
    QCOMPARE(hosts->count(), 2);
    f.widget.setCurrentHostname(QStringLiteral("y"));
    QCOMPARE(f.widget.currentHostname(), QStringLiteral("y"));
    // 'Y' matches no entry, since names are compared with case, so the choice stays y.
    f.widget.setCurrentHostname(QStringLiteral("Y"));
    QCOMPARE(f.widget.currentHostname(), QStringLiteral("y"));
}

void LoginWidgetTest::clickOutsideCollapsesTheShortList()
{
    // Clicking outside the short users list collapses it to the change-user button only when there
    // are more than three users: with 4 it collapses, with 3 the list stays.
    for (int count : { 3, 4 }) {
        LoginWidgetFixture f;
        UsersData users = makeUsers({ "anna", "boris", "clara", "dmitri" });
        f.widget.setUsers(users.mid(0, count), false);
        f.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
        f.widget.setCurrentUsersWidgetPage(LoginWidget::ShortUsersPage);
        QTest::mouseClick(f.child<QWidget>("hostnameLabel"), Qt::LeftButton);
        QCOMPARE(f.widget.currentUsersWidgetPage(),
            count > 3 ? LoginWidget::ChangeUserButtonPage : LoginWidget::ShortUsersPage);
    }
}

// Builds the test object with the passwd and group data of TestUserDatabase and runs every test
// slot.
VESTIBULE_NSS_TEST_MAIN(LoginWidgetTest, TestUserDatabase::passwd(), TestUserDatabase::group())
#include "tst_loginwidget.moc"
