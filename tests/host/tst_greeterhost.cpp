// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AuthData.h"
#include "DialogLook.h"
#include "Exceptions.h"
#include "GreeterHost.h"
#include "GreeterManagers.h"
#include "HostBackend.h"
#include "LocalAuthManager.h"
#include "ScreenReaderLauncher.h"
#include "StderrCapture.h"
#include "VirtualKeyboardManager.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

class SilentBackend : public HostBackend
{
protected:
    QString lastSessionOf(const QString&) const override { return QString(); }
    QString defaultSession() const override { return QString(); }
};

GreeterHost::BackendFactory silent()
{
    return [](GreeterManagers*) -> std::unique_ptr<HostBackend> { return std::make_unique<SilentBackend>(); };
}

/// A backend whose login has just gone through: startsSession() runs its start through the gate.
class GatedBackend : public SilentBackend
{
public:
    void startsSession(std::function<void()> start) { throughGate(std::move(start))(); }
};

HostConfig unusableThemes(bool builtInFallback)
{
    HostConfig config;
    config.themeDir = QStringLiteral("/nonexistent/theme");
    config.plugin = QStringLiteral("standard-theme");
    config.fallbackThemes << qMakePair(QStringLiteral("/nonexistent/default"), QStringLiteral("standard-theme"));
    config.builtInFallback = builtInFallback;
    config.geometry = QSize(800, 600);
    return config;
}

QLineEdit* field(QWidget* window, const QString& name)
{
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == name)
            return edit;
    }
    return nullptr;
}

SessionDescription makeSessionDescription(const QString& type)
{
    SessionDescription session;
    session.type = type;
    session.names.insert(QString(), type);
    return session;
}

/// Answers the next input dialog that opens with @p text.
void answerNextDialog(const QString& text)
{
    QTimer::singleShot(100, [text] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setTextValue(text);
        dialog->accept();
    });
}

/**
 * Every action and shortcut a screen holds, as "text|keys"; a session entry as "session:TYPE",
 * one that opens a menu as "menu" (the menu's own entries are listed too), the clear button of
 * a field as "field button".
 */
QStringList actionsOf(QWidget* window)
{
    QSet<QAction*> actions;
    for (QAction* action : window->findChildren<QAction*>())
        actions.insert(action);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        for (QAction* action : widget->actions())
            actions.insert(action);
    }
    QStringList found;
    for (QAction* action : qAsConst(actions)) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            found << QStringLiteral("menu");
        else if (qobject_cast<QLineEdit*>(action->parent()))
            found << QStringLiteral("field button");
        else if (action->isCheckable() && !action->data().toString().isEmpty())
            found << QStringLiteral("session:") + action->data().toString();
        else
            found << action->text().remove(QLatin1Char('&')) + QLatin1Char('|') + action->shortcut().toString();
    }
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        found << QStringLiteral("shortcut|") + shortcut->key().toString();
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

class GreeterHostTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutFallbackTheFailureIsThrown();
    void builtInFormLogsIn();
    void noWayOut_data();
    void noWayOut();
    void helpersMayCrash();
    void oneDialogAtATime();
    void notesReadBeforeTheSession_data();
    void notesReadBeforeTheSession();
};

void GreeterHostTest::withoutFallbackTheFailureIsThrown()
{
    StderrCapture errors;
    GreeterHost host(unusableThemes(false));
    QString thrown;
    try {
        host.start(HostSetup(), silent());
    } catch (const DetailsException& error) {
        thrown = error.fullDetails();
    }
    // Each theme tried says why it was given up, once: the host the first, the caller the last.
    QVERIFY(errors.text().contains("/nonexistent/theme cannot be shown"));
    QVERIFY2(thrown.contains(QLatin1String("/nonexistent/default cannot be shown")), qPrintable(thrown));
    QVERIFY(!errors.text().contains("/nonexistent/default cannot be shown"));
}

void GreeterHostTest::builtInFormLogsIn()
{
    StderrCapture errors;
    HostConfig config = unusableThemes(true);
    config.language = QStringLiteral("ru");
    GreeterHost host(config);
    host.start(HostSetup(), silent());
    // The dialogs' standard buttons speak the screen's language too.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    QVERIFY(!host.widget());
    QWidget* window = host.window();
    QVERIFY(window && window->isVisible());
    QVERIFY(errors.text().contains("showing the built-in login form"));

    auto* auth = dynamic_cast<LocalAuthManager*>(host.managers()->get(LocalAuthManager::ID));
    QSignalSpy logins(auth, &LocalAuthManager::loginRequest);
    QLineEdit* user = field(window, QStringLiteral("User name"));
    QLineEdit* password = field(window, QStringLiteral("Password"));
    QVERIFY(user && password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(user, QStringLiteral("kim"));
    QTest::keyClicks(password, QStringLiteral("Old-Pass1"));
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(logins.count(), 1);
    QCOMPARE(
        logins.first().first().value<AuthData>(), (AuthData { QStringLiteral("kim"), QStringLiteral("Old-Pass1") }));
    QVERIFY(!password->isEnabled());

    // An expired password: the new one twice, with the one just typed as the old one.
    QSignalSpy changes(auth, &LocalAuthManager::newPasswordInsertionCompleted);
    answerNextDialog(QStringLiteral("Fresh-Pass2"));
    QTimer::singleShot(400, [] { answerNextDialog(QStringLiteral("Fresh-Pass2")); });
    emit auth->passwordChangeRequested(false);
    QVERIFY(changes.wait(5000));
    QCOMPARE(changes.first(),
        (QVariantList { QStringLiteral("kim"), QStringLiteral("Old-Pass1"), QStringLiteral("Fresh-Pass2"),
            QStringLiteral("Fresh-Pass2") }));

    // A failure gives the form back, without the password, saying what happened.
    emit auth->loginFailed();
    QVERIFY(password->isEnabled());
    QVERIFY(password->text().isEmpty());
    bool told = false;
    for (const QLabel* label : window->findChildren<QLabel*>())
        told = told
            || (label->accessibleName() == QLatin1String("Message")
                && label->text().startsWith(QLatin1String("Login failed")));
    QVERIFY(told);
}

void GreeterHostTest::noWayOut_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("theme");
    QTest::newRow("standard theme") << QStringLiteral(STANDARD_THEME_PLUGIN) << QStringLiteral(MODERN_THEME_DIR);
    QTest::newRow("generic theme") << QStringLiteral(GENERIC_THEME_PLUGIN) << QStringLiteral(MODERN_GENERIC_THEME_DIR);
    QTest::newRow("built-in form") << QString() << QString();
}

/**
 * A greeter is a locked door: whatever a key or a menu does on its screens, it asks the host
 * for a login, a power action or a page, and starts nothing but the on-screen keyboard and
 * the screen reader. A new action or shortcut has to be added here, after thought.
 */
void GreeterHostTest::noWayOut()
{
    QFETCH(QString, plugin);
    QFETCH(QString, theme);
    // What each one does, and none of them starts a program.
    static const QStringList known {
        QStringLiteral("Reboot|Alt+R"), // ShutdownManager::doShutdown
        QStringLiteral("Shutdown|Alt+S"),
        QStringLiteral("Suspend|Alt+D"),
        QStringLiteral("Hibernation|Alt+H"),
        QStringLiteral("Console login|Alt+N"), // ConsoleAuthManager: the host's console login
        QStringLiteral("Remote login|Alt+T"), // ConnectionManager: the host's XDMCP chooser
        QStringLiteral("Enter username|Alt+U"), // a page of the login widget, and back
        QStringLiteral("Choose user|Alt+U"),
        QStringLiteral("Switch session|Alt+I"), // ConnectionManager: logind switches the VT
        QStringLiteral("shortcut|Esc"), // back to the user list
        QStringLiteral("shortcut|"), // the unbound toggle of the two login pages
        QStringLiteral("menu"), // opens a menu of these
        QStringLiteral("field button"), // empties the user filter
        QStringLiteral("session:plasma"), // the session to start after the login
        QStringLiteral("session:xfce"),
    };
    HostConfig config = unusableThemes(true);
    HostSetup setup;
    setup.sessions
        = { makeSessionDescription(QStringLiteral("plasma")), makeSessionDescription(QStringLiteral("xfce")) };
    if (!plugin.isEmpty()) {
        config.plugin = plugin;
        config.themeDir = theme;
    }
    GreeterHost host(config);
    host.start(setup, silent());
    QVERIFY(host.window()->isVisible());
    QCOMPARE(host.widget() != nullptr, !plugin.isEmpty());
    for (const QString& action : actionsOf(host.window()))
        QVERIFY2(known.contains(action), qPrintable(action));
}

/// The on-screen keyboard and the screen reader may crash: the screen goes on and can start them again.
void GreeterHostTest::helpersMayCrash()
{
    QTemporaryDir dir;
    const QString crashing = dir.filePath(QStringLiteral("crashing"));
    QFile script(crashing);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nkill -SEGV $$\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

    ScreenReaderLauncher reader(nullptr, crashing);
    QVERIFY(reader.start());
    QTRY_VERIFY(!reader.isRunning());
    QVERIFY(reader.start());
    QTRY_VERIFY(!reader.isRunning());

    HostConfig config = unusableThemes(false);
    config.plugin = QStringLiteral(STANDARD_THEME_PLUGIN);
    config.themeDir = QStringLiteral(MODERN_THEME_DIR);
    HostSetup setup;
    setup.virtualKeyboard = crashing;
    GreeterHost host(config);
    host.start(setup, silent());
    // The theme tells of the crash in a message box; the user closes it.
    QSignalSpy messages(&host, &GreeterHost::themeMessage);
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(50);
    auto* keyboard = dynamic_cast<VirtualKeyboardManager*>(host.managers()->get(VirtualKeyboardManager::ID));
    keyboard->open();
    QTRY_COMPARE(messages.count(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(host.window()->isVisible());
    keyboard->open();
    QTRY_COMPARE(messages.count(), 2);
}

/// PAM's messages stand in one box of the screen's look; a question that follows takes them in.
void GreeterHostTest::oneDialogAtATime()
{
    HostConfig config = unusableThemes(false);
    config.plugin = QStringLiteral(STANDARD_THEME_PLUGIN);
    config.themeDir = QStringLiteral(MODERN_THEME_DIR);
    GreeterHost host(config);
    host.start(HostSetup(), silent());
    auto* auth = dynamic_cast<LocalAuthManager*>(host.managers()->get(LocalAuthManager::ID));
    const auto standing = [&host] {
        QList<QDialog*> dialogs;
        for (QDialog* dialog : host.window()->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                dialogs << dialog;
        }
        return dialogs;
    };

    emit auth->messageReceived(QStringLiteral("A code was sent to your phone."));
    emit auth->pamErrorReceived(QStringLiteral("The code expires in 60 s."), false);
    QCOMPARE(standing().size(), 1);
    auto* box = qobject_cast<QMessageBox*>(standing().first());
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("A code was sent to your phone.\nThe code expires in 60 s."));
    QCOMPARE(box->styleSheet(), DialogLook::styleSheet());
    // Placed by the host, never outside the monitor.
    QVERIFY(box->screen()->geometry().contains(box->frameGeometry()));

    emit auth->anotherRequestDialog(QStringLiteral("Code:"), true);
    QTRY_COMPARE(standing().size(), 1);
    auto* question = qobject_cast<QInputDialog*>(standing().first());
    QVERIFY(question);
    QCOMPARE(question->labelText(), QStringLiteral("A code was sent to your phone.\nThe code expires in 60 s.\nCode:"));
    QCOMPARE(question->styleSheet(), DialogLook::styleSheet());
    // The login's end takes the question along.
    emit auth->loginFailed();
    QTRY_VERIFY(standing().isEmpty());
}

void GreeterHostTest::notesReadBeforeTheSession_data()
{
    // "note": PAM's information; "asked": PAM's question on the screen; "change", "code",
    // "generic": the user's answer in the new password's dialog, a question's dialog, the
    // generic theme's field; "failed": the login ends.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("start"); ///< "at once", "after reading" or "never"
    const QString note = QStringLiteral("note");
    const QString asked = QStringLiteral("asked");
    QTest::newRow("a note after the last answer waits") << QStringList { note } << QStringLiteral("after reading");
    // Shown while the user answered, the note has been read: the session does not wait.
    QTest::newRow("a note, then the new password")
        << QStringList { note, asked, QStringLiteral("change") } << QStringLiteral("at once");
    QTest::newRow("a note, then a code") << QStringList { note, asked, QStringLiteral("code") }
                                         << QStringLiteral("at once");
    QTest::newRow("a note, then a generic answer")
        << QStringList { note, asked, QStringLiteral("generic") } << QStringLiteral("at once");
    // An Enter that answers no question says nothing of what was read.
    QTest::newRow("a note, then Enter") << QStringList { note, QStringLiteral("generic") }
                                        << QStringLiteral("after reading");
    QTest::newRow("an answer, then a note")
        << QStringList { asked, QStringLiteral("code"), note } << QStringLiteral("after reading");
    QTest::newRow("a login that fails while its note is read")
        << QStringList { note, QStringLiteral("start"), QStringLiteral("failed") } << QStringLiteral("never");
}

void GreeterHostTest::notesReadBeforeTheSession()
{
    QFETCH(QStringList, events);
    QFETCH(QString, start);
    GreeterHost host(unusableThemes(true));
    GatedBackend* backend = nullptr;
    host.start(HostSetup(), [&backend](GreeterManagers*) -> std::unique_ptr<HostBackend> {
        auto made = std::make_unique<GatedBackend>();
        backend = made.get();
        return made;
    });
    auto* auth = dynamic_cast<LocalAuthManager*>(host.managers()->get(LocalAuthManager::ID));
    bool started = false;
    if (!events.contains(QStringLiteral("start")))
        events << QStringLiteral("start");
    for (const QString& event : qAsConst(events)) {
        if (event == QLatin1String("note"))
            emit auth->messageReceived(QStringLiteral("Your account expires in 3 days."));
        else if (event == QLatin1String("asked"))
            emit auth->requestReceived(QStringLiteral("Verification code:"), true);
        else if (event == QLatin1String("change"))
            emit auth->newPasswordInsertionCompleted(QStringLiteral("kim"), QStringLiteral("Old-Pass1"),
                QStringLiteral("Fresh-Pass2"), QStringLiteral("Fresh-Pass2"));
        else if (event == QLatin1String("code"))
            emit auth->sendStringToPam(QStringLiteral("73519046"));
        else if (event == QLatin1String("generic"))
            emit auth->sendAnswerToPam(QStringLiteral("73519046"));
        else if (event == QLatin1String("failed"))
            emit auth->loginFailed();
        else
            backend->startsSession([&started] { started = true; });
    }
    QCOMPARE(started, start == QLatin1String("at once"));
    if (start == QLatin1String("never")) {
        // Past the note's reading time (1.5 s and 65 ms a character).
        QTest::qWait(4500);
        QVERIFY(!started);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(started, 15000);
    }
}

QTEST_MAIN(GreeterHostTest)
#include "tst_greeterhost.moc"
