// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The standard plug-in as a host meets it: loaded through the creator, on real managers,
// with the display manager's configuration and the theme's files under a private root.
#include "BackgroundCache.h"
#include "CommonWidget.h"
#include "ConnectionManager.h"
#include "Exceptions.h"
#include "GreeterRig.h"
#include "LocalAuthManager.h"
#include "LoginWidget.h"
#include "NewPasswordDialog.h"
#include "PrivateSystemBus.h"
#include "ScopedSystemRoot.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "StderrCapture.h"
#include "TestFiles.h"
#include "ThemeSurfaces.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace
{

// The plug-in path is fixed when the build is configured and is passed to every createTheme call
// below.
const QString plugin = QStringLiteral(STANDARD_THEME_PLUGIN);

/// A writable copy of a theme directory, for breaking it in one place.
struct ThemeCopy {
    // The constructor copies the source tree into the temporary directory; the copy is removed
    // together with dir when the ThemeCopy is destroyed.
    explicit ThemeCopy(const QString& source) { TestFiles::copyTree(source, dir.path()); }
    QString path() const { return dir.path(); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // replaceIn reads the file, replaces every occurrence of from and writes it back; if from is
    // absent, the file is rewritten unchanged.
    void replaceIn(const char* name, const QByteArray& from, const QByteArray& to) const
    {
        QByteArray content = TestFiles::read(file(name));
        content.replace(from, to);
        TestFiles::write(file(name), content);
    }
    QTemporaryDir dir;
};

// findChild searches recursively by default, so this finds a descendant of any depth with that
// objectName and returns nullptr when none matches.
template<typename T>
T* findNamed(QObject* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

/// Runs @p answer on the next modal dialog that opens while or after @p trigger runs.
void answerModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& answer)
{
    // The timer polls every 20 ms instead of looking once after trigger, because trigger may
    // itself enter a modal event loop (as exec does) and the ticks then run inside it; answered
    // keeps answer to one call while the same dialog stays active.
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && !answered) {
            answered = true;
            answer(dialog);
        }
    });
    // The poll starts before trigger so that a dialog opened inside trigger is caught; QTRY_VERIFY
    // then spins the event loop for one that opens afterwards.
    poll.start(20);
    trigger();
    QTRY_VERIFY(answered);
}

// Only visible actions are collected, in menu order, so the list matches what a user sees in the
// actions menu and leaves out entries the theme has hidden.
QStringList actionTexts(BaseThemeWidget* widget)
{
    auto* button = findNamed<QToolButton>(widget, "actionsToolButton");
    QStringList texts;
    const QList<QAction*> actions = button->menu()->actions();
    for (const QAction* action : actions) {
        if (action->isVisible())
            texts << action->text();
    }
    return texts;
}

} // namespace

class TestStandardTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void setupFailures_data();
    void setupFailures();
    void configurationKeys_data();
    void configurationKeys();
    void actionsFollowTheConnection();
    void sleepFollowsTheMachine_data();
    void sleepFollowsTheMachine();
    void loginGoesThroughTheDomain_data();
    void loginGoesThroughTheDomain();
    void failurePauseRestartsOnASecondFailure();
    void previousUserIsStoredAndPreselected();
    void extraPromptAnswers_data();
    void extraPromptAnswers();
    void switchSessionMenu();
    void passwordChangeReachesTheHostOncePerAnswer();
    void autoLoginRunsTheCountdown();
    void backgroundFollowsTheSize();
    void backgroundMadeAheadIsTheSame();
    void backgroundKeptForTheNextStart();
};

void TestStandardTheme::initTestCase()
{
    // Every sleep question of this process goes to a bus of the test's own.
    PrivateSystemBus bus;
}

// Rows are of three kinds: form set with from empty removes that form, form set with from and to
// renames something in it, and omittedManager set leaves that manager out of the rig;
// expectedError must appear in the thrown details.
void TestStandardTheme::setupFailures_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("omittedManager");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("missing common form") << "common_widget.ui" << QByteArray() << QByteArray() << QString()
                                         << "common_widget.ui";
    QTest::newRow("missing central form")
        << "central_widget.ui" << QByteArray() << QByteArray() << QString() << "central_widget.ui";
    // Changing the quoted name renames the object in the form, so the plug-in can no longer find
    // it by its expected name.
    QTest::newRow("no central grid") << "common_widget.ui" << QByteArray("\"centralGridLayout\"")
                                     << QByteArray("\"elsewhere\"") << QString()
                                     << "Widget 'centralGridLayout' not found";
    QTest::newRow("user item without its picture")
        << "vertical_user_item.ui" << QByteArray("\"iconLabel\"") << QByteArray("\"pictureLabel\"") << QString()
        << "Widget 'iconLabel' not found";
    QTest::newRow("no date and time") << "common_widget.ui" << QByteArray("\"dateTimeWidget\"")
                                      << QByteArray("\"clockWidget\"") << QString()
                                      << "Widget 'dateTimeWidget' not found";

    const QStringList ids { QStringLiteral("sessions"), QStringLiteral("users"), QStringLiteral("keyboard"),
        QStringLiteral("virtualkeyboard"), QStringLiteral("shutdown"), QStringLiteral("connection"),
        QStringLiteral("consoleAuth"), QStringLiteral("localAuth") };
    // One row per manager id, each expecting the error that names that id.
    for (const QString& id : ids) {
        QTest::newRow(qPrintable(QStringLiteral("no manager ") + id))
            << QString() << QByteArray() << QByteArray() << id
            << QStringLiteral("Greeter manager '%1' not found").arg(id);
    }
}

void TestStandardTheme::setupFailures()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, omittedManager);
    QFETCH(QString, expectedError);

    ScopedSystemRoot root;
    ThemeCopy theme(QStringLiteral(FIXTURE_THEME_DIR));
    // An empty from means the form is deleted; a non-empty one means it is edited in place.
    if (!form.isEmpty() && from.isEmpty())
        QVERIFY(QFile::remove(theme.dir.filePath(form)));
    else if (!form.isEmpty())
        theme.replaceIn(qPrintable(form), from, to);
    GreeterOptions options;
    if (!omittedManager.isEmpty())
        options.omittedManagers << omittedManager;
    GreeterRig rig(options);

    // Building must throw; reaching QFAIL means the damaged theme still loaded. Only
    // DetailsException is caught, so any other exception escapes and fails the row.
    try {
        rig.createTheme(theme.path(), plugin);
        QFAIL("the theme was built");
    } catch (const DetailsException& error) {
        // The full details are shown on failure, and only a substring match is required, since the
        // details may carry more text.
        QVERIFY2(error.fullDetails().contains(expectedError), qPrintable(error.fullDetails()));
    }
}

// config becomes the display manager's configuration under the private root, settings replaces the
// theme's settings.yaml, and the other columns are what the built screen must show.
void TestStandardTheme::configurationKeys_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<bool>("passwordless");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("xfceEntry");

    // The smallest settings file that gives the xfce session an English alias.
    const QByteArray aliases("menu_session_aliases:\n  - session_type: xfce\n    alias:\n      en: Xfce desktop\n");
    QTest::newRow("no file, broken settings")
        << QByteArray() << QByteArray("background: [\n") << QStringList() << false << QString() << "Xfce Session";
    // Empty parts between the colon separators are dropped, and the local computer always comes
    // first.
    QTest::newRow("empty domain parts dropped")
        << QByteArray("[X-*-Greeter]\nDomains=corp.example::lab.example:\n") << aliases
        << QStringList { QStringLiteral("Local computer"), QStringLiteral("corp.example"),
               QStringLiteral("lab.example") }
        << false << QString() << "Xfce desktop";
    // Only colons separate domains; a comma stays part of the name, so "a,b:c" gives "a,b" and
    // "c".
    QTest::newRow("domains with commas") << QByteArray("[X-*-Greeter]\nDomains=a,b:c\n") << aliases
                                         << QStringList { QStringLiteral("Local computer"), QStringLiteral("a,b"),
                                                QStringLiteral("c") }
                                         << false << QString() << "Xfce desktop";
    // The empty entry between the commas of NoPassUsers is skipped, and anna still counts as a
    // user who needs no password.
    QTest::newRow("greeting and no-password users") << QByteArray(
        "[X-*-Greeter]\nGreetString=Welcome, colleague\n[X-:*-Core]\nNoPassEnable=true\nNoPassUsers=anna,,boris\n")
                                                    << aliases << QStringList() << true << "Welcome, colleague"
                                                    << "Xfce desktop";
    QTest::newRow("true inside a longer word") << QByteArray("[X-:*-Core]\nNoPassEnable=untrue\nNoPassUsers=anna\n")
                                               << aliases << QStringList() << true << QString() << "Xfce desktop";
    // With "True" spelled with a capital, anna is not passwordless, so the value is matched case
    // by case.
    QTest::newRow("capital True") << QByteArray("[X-:*-Core]\nNoPassEnable=True\nNoPassUsers=anna\n") << aliases
                                  << QStringList() << false << QString() << "Xfce desktop";
    // A user list made only of empty entries leaves nobody passwordless even when the switch is
    // on.
    QTest::newRow("enabled without users") << QByteArray("[X-:*-Core]\nNoPassEnable=true\nNoPassUsers=,\n") << aliases
                                           << QStringList() << false << QString() << "Xfce desktop";
    // A list where text is expected drops the alias, so the menu shows the session's own name.
    QTest::newRow("alias that is not text")
        << QByteArray() << QByteArray("menu_session_aliases:\n  - session_type: xfce\n    alias:\n      en: [1, 2]\n")
        << QStringList() << false << QString() << "Xfce Session";
}

void TestStandardTheme::configurationKeys()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, hosts);
    QFETCH(bool, passwordless);
    QFETCH(QString, greeting);
    QFETCH(QString, xfceEntry);

    ScopedSystemRoot root;
    // Rows with an empty config write no file at all, testing the absence of the configuration
    // rather than an empty one.
    if (!config.isEmpty())
        root.writeFile(QStringLiteral("/etc/X11/nimb-dm/nimb-dmrc"), config);
    ThemeCopy theme(QStringLiteral(FIXTURE_THEME_DIR));
    // settings.yaml is overwritten in every row, so none of the fixture's own settings apply here.
    TestFiles::write(theme.file("settings.yaml"), settings);
    GreeterOptions options;
    options.connection.switchDisplayAvailable = true;
    GreeterRig rig(options);
    // Capture starts just before createTheme, so the diagnostics hold only what building the theme
    // wrote to standard error.
    StderrCapture stderrCapture;
    BaseThemeWidget* widget = rig.createTheme(theme.path(), plugin);
    const QByteArray diagnostics = stderrCapture.text();

    // Broken settings (a syntax error, an alias that is no text) are named on standard error,
    // once; the screen is built all the same.
    const bool broken = QTest::currentDataTag() == QByteArray("alias that is not text")
        || QTest::currentDataTag() == QByteArray("no file, broken settings");
    // The two broken rows are picked by their data tags: they must mention settings.yaml, and
    // every other row must not.
    QCOMPARE(diagnostics.contains("settings.yaml"), broken);
    // At most one mention, even when the settings file is broken in more than one way.
    QVERIFY2(diagnostics.count("settings.yaml") <= 1, diagnostics.constData());
    auto* combo = findNamed<QComboBox>(widget, "hostsComboBox");
    // QTRY allows the host list to be filled after createTheme returns.
    QTRY_COMPARE(combo->count(), hosts.size());
    for (int i = 0; i < hosts.size(); ++i)
        QCOMPARE(combo->itemText(i), hosts.at(i));
    auto* login = widget->findChild<LoginWidget*>();
    // clara is in no row's list, so she must never be passwordless.
    QCOMPARE(login->checkUserInNoPassList(QStringLiteral("anna")), passwordless);
    QCOMPARE(login->checkUserInNoPassList(QStringLiteral("clara")), false);
    if (!greeting.isEmpty())
        QVERIFY(widget->findChild<QLabel*>(QStringLiteral("hostnameLabel"))->text().contains(greeting));
    // Rows expecting "Xfce Session" expect no stored alias at all, while "Xfce desktop" rows
    // expect exactly that alias.
    QCOMPARE(rig.sessions->availableSessions().value(QStringLiteral("xfce")).alias,
        xfceEntry == QLatin1String("Xfce desktop") ? xfceEntry : QString());
}

void TestStandardTheme::actionsFollowTheConnection()
{
    ScopedSystemRoot root;
    GreeterOptions options;
    options.connection.exitAllowed = true;
    options.connection.switchDisplayAvailable = true;
    options.connection.chooserDialogAvailable = true;
    options.hasConsole = true;
    GreeterRig rig(options);
    // This rig allows exit, switching displays, the chooser and a console, so every connection
    // action and both power actions appear.
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    // No logind answers here: no suspend and no hibernation, whatever else is offered.
    QCOMPARE(actionTexts(widget),
        (QStringList { QStringLiteral("Switch session"), QStringLiteral("Choose user"),
            rig.connection->exitAction().second, QStringLiteral("Remote login"), QStringLiteral("Console login"),
            QStringLiteral("Reboot"), QStringLiteral("Shutdown") }));
    QVERIFY(!findNamed<QToolButton>(widget, "suspendToolButton")->isVisibleTo(widget));

    // The second rig forbids shutdown, has no console and starts from a default ConnectionData,
    // which leaves only "Choose user".
    GreeterOptions locked;
    locked.allowShutdownNone = true;
    locked.hasConsole = false;
    locked.connection = ConnectionManager::ConnectionData();
    GreeterRig lockedRig(locked);
    widget = lockedRig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    QCOMPARE(actionTexts(widget), QStringList { QStringLiteral("Choose user") });
    QVERIFY(!findNamed<QToolButton>(widget, "rebootToolButton")->isVisibleTo(widget));
    QVERIFY(!findNamed<QToolButton>(widget, "shutdownToolButton")->isVisibleTo(widget));
    // The signals are emitted straight on CommonWidget, past the hidden buttons, so no request may
    // come out of the handlers themselves.
    QSignalSpy requests(lockedRig.shutdown, &ShutdownManager::shutdownRequest);
    emit widget->findChild<CommonWidget*>()->rebootRequest();
    emit widget->findChild<CommonWidget*>()->suspendRequest();
    QCOMPARE(requests.count(), 0);

    // A host that learns later what the display manager allows: the controls come then.
    lockedRig.shutdown->setAllowShutdownNone(false);
    // The same widget is inspected after setAllowShutdownNone(false), without rebuilding, so the
    // menu and buttons follow the manager's change live.
    QCOMPARE(actionTexts(widget),
        (QStringList { QStringLiteral("Choose user"), QStringLiteral("Reboot"), QStringLiteral("Shutdown") }));
    QVERIFY(findNamed<QToolButton>(widget, "rebootToolButton")->isVisibleTo(widget));
    emit widget->findChild<CommonWidget*>()->rebootRequest();
    // Exactly one request: reboot is now allowed, and the earlier suspend emission added none.
    QCOMPARE(requests.count(), 1);
}

void TestStandardTheme::sleepFollowsTheMachine_data()
{
    // What logind answers to CanSuspend, CanHybridSleep and CanHibernate.
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("allowShutdownNone");
    QTest::addColumn<QStringList>("powerActions");
    QTest::addColumn<int>("suspendRequests"); ///< ShutdownAction of the suspend button, -1 for none

    const QStringList all { QStringLiteral("Reboot"), QStringLiteral("Shutdown"), QStringLiteral("Suspend"),
        QStringLiteral("Hibernation") };
    // When every answer is yes, all four entries appear and the suspend button asks for plain
    // Suspend.
    QTest::newRow("everything") << QStringList { QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes") }
                                << false << all << int(ShutdownAction::Suspend);
    // With plain suspend refused but hybrid sleep allowed, the "Suspend" entry stays and the
    // button asks for HybridSleep; "na" for hibernation drops that entry.
    QTest::newRow("only hybrid sleep") << QStringList { QStringLiteral("no"), QStringLiteral("yes"),
        QStringLiteral("na") } << false << QStringList(all.mid(0, 3))
                                       << int(ShutdownAction::HybridSleep);
    // "challenge" counts as not offered for suspend, so only hibernation joins reboot and shutdown
    // and there is no suspend button.
    QTest::newRow("only hibernation") << QStringList { QStringLiteral("challenge"), QStringLiteral("no"),
        QStringLiteral("yes") } << false
                                      << QStringList { all.at(0), all.at(1), all.at(3) } << -1;
    // A silent logind answers nothing: nothing to sleep with is offered, and nothing waits for it.
    QTest::newRow("logind silent") << QStringList { QStringLiteral("silent"), QStringLiteral("silent"),
        QStringLiteral("silent") } << false
                                   << QStringList(all.mid(0, 2)) << -1;
    // Forbidding shutdown hides every power action even though logind would allow them all.
    QTest::newRow("shutdown not allowed")
        << QStringList { QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes") } << true << QStringList()
        << -1;
}

void TestStandardTheme::sleepFollowsTheMachine()
{
    QFETCH(QStringList, replies);
    QFETCH(bool, allowShutdownNone);
    QFETCH(QStringList, powerActions);
    QFETCH(int, suspendRequests);

    // The fake logind answers the three questions with the replies in order, and is started before
    // the rig so that the greeter's questions reach it.
    PrivateSystemBus bus;
    QVERIFY(bus.start());
    QVERIFY(bus.startLogind(QStringLiteral(FAKE_LOGIN1), replies));
    ScopedSystemRoot root;
    GreeterOptions options;
    options.allowShutdownNone = allowShutdownNone;
    options.hasConsole = false;
    options.connection = ConnectionManager::ConnectionData();
    GreeterRig rig(options);
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    // The screen is there before logind's answers: sleep follows them.
    const QStringList chooseUser { QStringLiteral("Choose user") };
    // Right after building, only reboot and shutdown can show; mid(0, 2) of an empty list stays
    // empty, which covers the row where shutdown is forbidden.
    QCOMPARE(actionTexts(widget), chooseUser + powerActions.mid(0, 2));
    // The sleep entries arrive once logind's answers have been handled.
    QTRY_COMPARE(actionTexts(widget), chooseUser + powerActions);
    // After the final list is reached, a further wait checks that nothing changes later; the
    // silent row waits longer, since no answer marks its end.
    QTest::qWait(replies.first() == QLatin1String("silent") ? 1500 : 100);
    QCOMPARE(actionTexts(widget), chooseUser + powerActions);
    QCOMPARE(findNamed<QToolButton>(widget, "suspendToolButton")->isVisibleTo(widget), suspendRequests >= 0);
    QSignalSpy requests(rig.shutdown, &ShutdownManager::shutdownRequest);
    // Emitting suspendRequest directly gives one request when the button exists and none
    // otherwise, whatever the button's visibility.
    emit widget->findChild<CommonWidget*>()->suspendRequest();
    QCOMPARE(requests.count(), suspendRequests >= 0 ? 1 : 0);
    // The request's first argument is the ShutdownAction, compared as an int with the row's value.
    if (suspendRequests >= 0)
        QCOMPARE(int(requests.at(0).at(0).value<ShutdownAction>()), suspendRequests);
}

void TestStandardTheme::loginGoesThroughTheDomain_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expectedLogin");

    QTest::newRow("local computer") << QByteArray("[X-*-Greeter]\nDomains=corp.example\n") << "Local computer"
                                    << "anna";
    QTest::newRow("domain after the user") << QByteArray("[X-*-Greeter]\nDomains=corp.example\n") << "corp.example"
                                           << "anna@corp.example";
    // The C++ literal writes two backslashes into the file while the expected login holds one, so
    // the configuration reader turns the pair into one; IsPrefixDomain puts the domain before the
    // name.
    QTest::newRow("domain before the user")
        << QByteArray("[X-*-Greeter]\nDomains=CORP\nSeparator=\\\\\nIsPrefixDomain=true\n") << "CORP"
        << "CORP\\anna";
    // With no domains, host stays empty and the combo is left untouched.
    QTest::newRow("no domains") << QByteArray() << QString() << "anna";
}

void TestStandardTheme::loginGoesThroughTheDomain()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, host);
    QFETCH(QString, expectedLogin);

    ScopedSystemRoot root;
    if (!config.isEmpty())
        root.writeFile(QStringLiteral("/etc/X11/nimb-dm/nimb-dmrc"), config);
    GreeterRig rig;
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    auto* login = widget->findChild<LoginWidget*>();
    // Switching to the page where a name is typed makes the login use usernameLineEdit and
    // passwordUsernameLineEdit.
    login->setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);
    auto* combo = findNamed<QComboBox>(widget, "hostsComboBox");
    if (!host.isEmpty()) {
        // QTRY waits until the host list holds the wanted entry before selecting it.
        QTRY_VERIFY(combo->findText(host) >= 0);
        combo->setCurrentIndex(combo->findText(host));
    }
    findNamed<QLineEdit>(widget, "usernameLineEdit")->setText(QStringLiteral("anna"));
    findNamed<QLineEdit>(widget, "passwordUsernameLineEdit")->setText(QStringLiteral("secret"));
    QSignalSpy sessionRequests(rig.sessions, &SessionsManager::setNextSessionTypeRequest);
    QSignalSpy loginRequests(rig.auth, &LocalAuthManager::loginRequest);

    // The slot is called by name through the meta-object, as a button click would call it.
    QMetaObject::invokeMethod(login, "loginUsernameToolButtonClicked");

    // Both spies were set before the call, so exactly one login request must have followed from
    // it.
    QCOMPARE(loginRequests.count(), 1);
    const AuthData data = loginRequests.at(0).at(0).value<AuthData>();
    QCOMPARE(data.login, expectedLogin);
    QCOMPARE(data.password, QStringLiteral("secret"));
    // No session chosen: the host's default applies, nothing is requested.
    QCOMPARE(sessionRequests.count(), 0);
    // The layout button is disabled once the request is sent, keeping the form locked while
    // authentication runs.
    QVERIFY(!findNamed<QToolButton>(widget, "layoutToolButton")->isEnabled());
}

void TestStandardTheme::failurePauseRestartsOnASecondFailure()
{
    ScopedSystemRoot root;
    GreeterRig rig;
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    // The widget is shown because isVisible, used below, is true only for widgets that are
    // actually shown.
    widget->show();
    auto* password = findNamed<QLineEdit>(widget, "passwordLineEdit");
    auto* failure = findNamed<QLabel>(widget, "loginFailedLabel");
    auto* layoutButton = findNamed<QToolButton>(widget, "layoutToolButton");
    password->setText(QStringLiteral("wrong"));
    QMetaObject::invokeMethod(widget->findChild<LoginWidget*>(), "loginToolButtonClicked");
    // Sending the login disables the layout button; its return to enabled marks the end of the
    // pause below.
    QVERIFY(!layoutButton->isEnabled());

    QElapsedTimer clock;
    emit rig.auth->loginFailed();
    clock.start();
    QVERIFY(failure->isVisible());
    // The second failure comes one second after the first, while the first pause is still running.
    QTest::qWait(1000);
    emit rig.auth->loginFailed();
    const qint64 secondFailure = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(layoutButton->isEnabled(), 5000);
    // The second failure restarted the pause: it ended well after the first would have.
    QVERIFY2(clock.elapsed() - secondFailure >= 1800, qPrintable(QString::number(clock.elapsed())));
    // When the pause ends, the failure notice hides and the password field is empty and editable
    // again.
    QVERIFY(!failure->isVisible());
    QVERIFY(password->text().isEmpty());
    QVERIFY(password->isEnabled());
}

void TestStandardTheme::previousUserIsStoredAndPreselected()
{
    ScopedSystemRoot root;
    GreeterOptions options;
    // The previous-user file lies under the private root, so both rigs read and write the same
    // copy.
    options.systemInfo.prevUserFile = root.filePath(QStringLiteral("/var/lib/nimb-dm/prev-user"));
    options.systemInfo.prevUserKey = QStringLiteral("user");
    {
        // The first rig selects boris and reports a successful login; closing the block destroys
        // it before the second rig reads what it stored.
        GreeterRig rig(options);
        BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
        widget->findChild<LoginWidget*>()->setCurrentUser(QStringLiteral("boris"));
        emit rig.auth->successLogin();
    }
    // PreselPrevious makes the next start choose the stored user.
    options.preselUser = UsersManager::PreselPrevious;
    {
        GreeterRig rig(options);
        BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
        QCOMPARE(widget->findChild<LoginWidget*>()->currentUsername(), QStringLiteral("boris"));
    }
    // Before anyone logged in, a machine with one account has that one chosen.
    QVERIFY(QFile::remove(options.systemInfo.prevUserFile));
    // With the stored file gone and only the first account left, that account is chosen instead.
    options.accounts = options.accounts.mid(0, 1);
    GreeterRig rig(options);
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    QCOMPARE(widget->findChild<LoginWidget*>()->currentUsername(), options.accounts.first().name);
}

void TestStandardTheme::extraPromptAnswers_data()
{
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one-time code") << true << true << "123456";
    QTest::newRow("hidden answer") << false << true << "123456";
    // A cancelled dialog still sends an answer, an empty one.
    QTest::newRow("cancelled") << false << false << "";
}

void TestStandardTheme::extraPromptAnswers()
{
    QFETCH(bool, echo);
    QFETCH(bool, accept);
    QFETCH(QString, expected);

    ScopedSystemRoot root;
    GreeterRig rig;
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    widget->show();
    // The spy counts what goes back to PAM, one string per dialog.
    QSignalSpy answers(rig.auth, &LocalAuthManager::sendStringToPam);
    // An '&' of PAM's is shown, not made a shortcut; the answer, hidden or not, goes with the round.
    answerModal([&] { emit rig.auth->anotherRequestDialog(QStringLiteral("Code & PIN:"), echo); },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            // The label is read through its accessible name, so the '&' must survive as text
            // rather than be taken as a shortcut mark.
            QCOMPARE(QAccessible::queryAccessibleInterface(dialog->findChild<QLabel*>())->text(QAccessible::Name),
                QStringLiteral("Code & PIN:"));
            // echo false must hide the typed answer with password echo.
            QCOMPARE(dialog->textEchoMode(), echo ? QLineEdit::Normal : QLineEdit::Password);
            dialog->setTextValue(QStringLiteral("123456"));
            // Accepting sends the typed text; rejecting sends an empty string, as the cancelled
            // row expects.
            accept ? dialog->accept() : dialog->reject();
            // The field is emptied once the dialog closes, so the typed answer does not stay in
            // the dialog.
            QCOMPARE(dialog->findChild<QLineEdit*>()->text(), QString());
        });
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), expected);
}

void TestStandardTheme::switchSessionMenu()
{
    ScopedSystemRoot root;
    GreeterOptions options;
    options.connection.switchDisplayAvailable = true;
    GreeterRig rig(options);
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    // The request is answered at once with three sessions: the current one on vt 7, a remote one
    // with vt 0 and another on vt 8.
    QObject::connect(rig.connection, &ConnectionManager::displaySessionsRequest, rig.connection, [&] {
        DpyDescription here;
        here.vt = 7;
        here.caption = QStringLiteral("anna");
        here.detail = QStringLiteral(":0");
        here.current = true;
        DpyDescription remote = here;
        remote.vt = 0;
        remote.caption = QStringLiteral("remote");
        remote.current = false;
        DpyDescription other = remote;
        other.vt = 8;
        other.caption = QStringLiteral("boris");
        emit rig.connection->updateDisplaySessions({ here, remote, other });
    });
    // One dpyMenuUpdatingCompleted per aboutToShow shows the menu is rebuilt once each time it
    // opens.
    QSignalSpy updated(widget, SIGNAL(dpyMenuUpdatingCompleted()));
    QSignalSpy switches(rig.connection, &ConnectionManager::switchDisplayRequest);

    QMenu* menu = nullptr;
    // The menu is found by its title; if several match, the last one found wins.
    for (QMenu* candidate : widget->findChildren<QMenu*>()) {
        if (candidate->title() == QLatin1String("Switch session"))
            menu = candidate;
    }
    QVERIFY(menu);
    // Emitting aboutToShow fills the menu without opening it on screen.
    emit menu->aboutToShow();
    QCOMPARE(updated.count(), 1);
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), 3);
    // Each entry's text is the caption followed by the detail in parentheses.
    QCOMPARE(entries.at(0)->text(), QStringLiteral("anna (:0)"));
    QVERIFY(entries.at(0)->isChecked());
    // The vt 0 session carries -1 as its data and is disabled, so it cannot be chosen.
    QCOMPARE(entries.at(1)->data().toInt(), -1);
    QVERIFY(!entries.at(1)->isEnabled());
    entries.at(0)->trigger(); // the current session: only unchecked
    // Only the entry for vt 8 sends a switch, so one request carrying 8 is expected.
    entries.at(2)->trigger();
    QCOMPARE(switches.count(), 1);
    QCOMPARE(switches.at(0).at(0).toInt(), 8);
}

void TestStandardTheme::passwordChangeReachesTheHostOncePerAnswer()
{
    ScopedSystemRoot root;
    GreeterRig rig;
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    widget->findChild<LoginWidget*>()->setCurrentUser(QStringLiteral("anna"));
    findNamed<QLineEdit>(widget, "passwordLineEdit")->setText(QStringLiteral("expired"));
    QSignalSpy answers(rig.auth, &LocalAuthManager::newPasswordInsertionCompleted);
    QSignalSpy rejections(rig.auth, &LocalAuthManager::newPasswordInsertionRejected);

    for (int round = 1; round <= 2; ++round) {
        // Each round asks for a new password again; the newest dialog, the last one found, answers
        // it.
        emit rig.auth->passwordChangeRequested(false);
        QList<NewPasswordDialog*> dialogs = widget->findChildren<NewPasswordDialog*>();
        QVERIFY(!dialogs.isEmpty());
        // The old password is passed empty, yet the host receives the password typed on the login
        // page, "expired", as the old one.
        emit dialogs.last()->insertionCompleted(QString(), QStringLiteral("n3w-Pass"), QStringLiteral("n3w-Pass"));
        // The count must rise by exactly one per round, so an earlier round's dialog must not
        // answer again.
        QCOMPARE(answers.count(), round);
    }
    QCOMPARE(answers.last(),
        (QList<QVariant> { QStringLiteral("anna"), QStringLiteral("expired"), QStringLiteral("n3w-Pass"),
            QStringLiteral("n3w-Pass") }));
    // Rejecting the newest dialog must reach the host as one rejection.
    NewPasswordDialog* last = widget->findChildren<NewPasswordDialog*>().last();
    last->reject();
    QCOMPARE(rejections.count(), 1);
    // QTRY waits until the rejected dialog is gone and one dialog remains.
    QTRY_COMPARE(widget->findChildren<NewPasswordDialog*>().size(), 1);
}

void TestStandardTheme::autoLoginRunsTheCountdown()
{
    ScopedSystemRoot root;
    GreeterOptions options;
    // The 30-second countdown never runs out here: the dialog is accepted as soon as it appears.
    options.autoLoginDelay = 30;
    options.autoLoginUser = QStringLiteral("clara");
    GreeterRig rig(options);
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(FIXTURE_THEME_DIR), plugin);
    widget->show();
    auto* common = widget->findChild<CommonWidget*>();
    QSignalSpy requests(rig.auth, &LocalAuthManager::autoLoginRequest);
    // exec blocks in its own modal loop; answerModal's timer answers the countdown dialog from
    // inside that loop.
    answerModal([&] { widget->exec(); },
        [&](QWidget* dialog) {
            // While the countdown runs, the common controls are disabled and the auto-login user
            // is already selected.
            QVERIFY(!common->isEnabled());
            QCOMPARE(widget->findChild<LoginWidget*>()->currentUsername(), QStringLiteral("clara"));
            static_cast<QDialog*>(dialog)->accept();
        });
    // Acceptance sends one auto-login request; the controls stay disabled until a failure gives
    // them back.
    QCOMPARE(requests.count(), 1);
    QVERIFY(!common->isEnabled());
    emit rig.auth->loginFailed();
    QVERIFY(common->isEnabled());
}

void TestStandardTheme::backgroundFollowsTheSize()
{
    ScopedSystemRoot root;
    ThemeCopy theme(QStringLiteral(FIXTURE_THEME_DIR));
    // A solid picture keeps its colour at any scale, so the centre of the backdrop must be dark
    // red at whatever size it is drawn.
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    picture.save(theme.file("wallpaper.png"));
    TestFiles::write(theme.file("settings.yaml"), "background:\n  path: wallpaper.png\n");
    GreeterRig rig;
    BaseThemeWidget* widget = rig.createTheme(theme.path(), plugin);
    widget->resize(640, 360);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // The resize comes after the window is exposed, so the backdrop has to follow a size change,
    // not only the first layout.
    widget->resize(960, 540);
    QTRY_COMPARE(widget->size(), QSize(960, 540));
    const QPixmap snapshot = widget->backgroundPixmap();
    // Dividing by devicePixelRatio compares logical sizes, so the check holds on screens scaled
    // above 1.
    QCOMPARE(snapshot.size() / snapshot.devicePixelRatio(), QSize(960, 540));
    QCOMPARE(snapshot.toImage().pixelColor(480, 240), QColor(Qt::darkRed));
}

/// The backdrop composed on the side while the forms load is the one composed when shown.
void TestStandardTheme::backgroundMadeAheadIsTheSame()
{
    ScopedSystemRoot root;
    ThemeCopy theme(QStringLiteral(FIXTURE_THEME_DIR));
    QImage picture(64, 36, QImage::Format_RGB32);
    // A gradient makes any difference in scaling, cropping or blur show in the pixels; x * 4
    // reaches at most 252 and y * 7 at most 245, both within 0 to 255.
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixelColor(x, y, QColor(x * 4, y * 7, 200));
    }
    picture.save(theme.file("wallpaper.png"));
    // Proportions, overlay and blur are all on, so every step of composing the backdrop is
    // compared.
    TestFiles::write(theme.file("settings.yaml"),
        "background:\n  path: wallpaper.png\n  keep_proportions: true\n  color_overlay: [12, 16, 24, 110]\n"
        "  blur:\n    enable: true\n    radius: 12\n");
    GreeterRig rig;
    BaseThemeWidget* widget = rig.createTheme(theme.path(), plugin);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    widget->setGeometry(QGuiApplication::primaryScreen()->geometry());
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    auto* surfaces = dynamic_cast<ThemeSurfaces*>(widget);
    QVERIFY(surfaces);
    // The backdrop is composed again directly for the screen's size at ratio 1.0, and both images
    // are converted to RGB32 so that only their pixels are compared.
    const QImage expected = surfaces->backgroundImage(screen, 1.0);
    QCOMPARE(widget->backgroundPixmap().toImage().convertToFormat(QImage::Format_RGB32),
        expected.convertToFormat(QImage::Format_RGB32));
}

/// A start finds the backdrop the start before composed: it reads no picture and blurs nothing.
void TestStandardTheme::backgroundKeptForTheNextStart()
{
    ScopedSystemRoot root;
    ThemeCopy theme(QStringLiteral(FIXTURE_THEME_DIR));
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    picture.save(theme.file("wallpaper.png"));
    TestFiles::write(
        theme.file("settings.yaml"), "background:\n  path: wallpaper.png\n  blur: {enable: true, radius: 4}\n");
    QTemporaryDir cache;
    // The cache goes to a private directory, and the scope guard sets it back to an empty path
    // when the test ends, even on failure.
    BackgroundCache::setHostDirectory(cache.path());
    const auto noCache = qScopeGuard([] { BackgroundCache::setHostDirectory(QString()); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A screen-sized solid green image, later written over the kept file, tells a reused backdrop
    // apart from the dark red wallpaper.
    QImage marked(screen.size(), QImage::Format_RGB32);
    marked.fill(Qt::green);
    // Both starts share this lambda: build the theme over the whole screen, show it and wait until
    // it is exposed.
    const auto start = [&](GreeterRig& rig) {
        BaseThemeWidget* widget = rig.createTheme(theme.path(), plugin);
        widget->setGeometry(screen);
        widget->show();
        return QTest::qWaitForWindowExposed(widget);
    };
    {
        GreeterRig rig;
        QVERIFY(start(rig));
        // The first start must leave exactly one file; QTRY allows it to be written after the
        // window appears.
        QTRY_COMPARE(QDir(cache.path()).entryList(QDir::Files).size(), 1);
    }
    // What the first start kept, painted over so that it tells itself apart from a new composition.
    QFile entry(QDir(cache.path()).entryInfoList(QDir::Files).constFirst().filePath());
    // The green pixels are written over the kept file from byte 64 onward, and the write must take
    // every byte.
    QVERIFY(entry.open(QIODevice::ReadWrite) && entry.seek(64));
    QCOMPARE(
        entry.write(reinterpret_cast<const char*>(marked.constBits()), marked.sizeInBytes()), marked.sizeInBytes());
    entry.close();
    GreeterRig rig;
    QVERIFY(start(rig));
    // A green pixel near the top centre shows the second start took the kept file instead of
    // composing from the wallpaper.
    QCOMPARE(rig.widget->backgroundPixmap().toImage().pixelColor(screen.width() / 2, 10), QColor(Qt::green));
}

QTEST_MAIN(TestStandardTheme)
#include "tst_standardtheme.moc"
