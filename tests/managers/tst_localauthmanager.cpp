// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "AuthData.h"
#include "LocalAuthManager.h"
#include "MetaSignatures.h"

#include <QSignalSpy>
#include <QTest>

// Checks LocalAuthManager's stored settings, that its two request methods each emit only their own
// signal, that AuthData survives a queued connection, and the exact list and order of its signals.
class LocalAuthManagerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settings_data();
    void settings();
    void hostnameAndFocusStartEmpty();

    void loginRequestCarriesDataUnchanged_data();
    void loginRequestCarriesDataUnchanged();
    void autoLoginRequestIsOneSignal();
    void authDataTravelsThroughQueuedConnections();
    void signalsInDeclarationOrder();
};

void LocalAuthManagerTest::settings_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("enabled");
    // The rows fix the rule the getter must keep: auto-login counts as enabled for any nonzero
    // delay, negative included, and the user name is never consulted, as the last row with a null
    // user shows.
    QTest::newRow("no delay, user given") << 0 << QStringLiteral("guest") << false;
    QTest::newRow("positive delay") << 10 << QStringLiteral("guest") << true;
    QTest::newRow("negative delay counts as enabled") << -1 << QStringLiteral("guest") << true;
    QTest::newRow("delay without user") << 3 << QString() << true;
}

void LocalAuthManagerTest::settings()
{
    QFETCH(int, delay);
    QFETCH(QString, user);
    QFETCH(bool, enabled);
    // The constructor takes the delay first and the user second.
    LocalAuthManager manager(delay, user);
    QCOMPARE(manager.id(), QStringLiteral("localAuth"));
    QCOMPARE(manager.autoLoginDelay(), delay);
    QCOMPARE(manager.autoLoginUser(), user);
    QCOMPARE(manager.autoLoginEnabled(), enabled);
}

void LocalAuthManagerTest::hostnameAndFocusStartEmpty()
{
    // A zero delay and a null user give a manager with auto-login off, so only the setters can
    // change these two fields.
    LocalAuthManager manager(0, QString());
    QVERIFY(manager.hostname().isEmpty());
    QVERIFY(!manager.focusPassword());
    manager.setHostname(QStringLiteral("station-7"));
    manager.setFocusPassword(true);
    QCOMPARE(manager.hostname(), QStringLiteral("station-7"));
    QVERIFY(manager.focusPassword());
}

void LocalAuthManagerTest::loginRequestCarriesDataUnchanged_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("anna") << QStringLiteral("secret");
    // Null login and password must still produce exactly one loginRequest, carried through
    // untouched.
    QTest::newRow("empty fields are not validated") << QString() << QString();
    // The C++ escape leaves a single backslash in the login, and it must arrive exactly as given.
    QTest::newRow("domain joined, unicode password") << QStringLiteral("CORP\\anna") << QStringLiteral("пароль €");
}

void LocalAuthManagerTest::loginRequestCarriesDataUnchanged()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    LocalAuthManager manager(0, QString());
    QSignalSpy spy(&manager, &LocalAuthManager::loginRequest);
    // Spying on autoLoginRequest too proves that a manual login never also reports an automatic
    // one.
    QSignalSpy autoSpy(&manager, &LocalAuthManager::autoLoginRequest);
    manager.performLoginRequest(AuthData { login, password });
    QCOMPARE(spy.count(), 1);
    // QSignalSpy stores each argument as a QVariant, so getting the AuthData back needs the type
    // declared to the meta-type system.
    const auto data = spy.at(0).at(0).value<AuthData>();
    QCOMPARE(data.login, login);
    QCOMPARE(data.password, password);
    QCOMPARE(autoSpy.count(), 0);
}

void LocalAuthManagerTest::autoLoginRequestIsOneSignal()
{
    // Delay 5 with a user makes auto-login enabled, although performAutoLoginRequest is called
    // directly here.
    LocalAuthManager manager(5, QStringLiteral("kiosk"));
    QSignalSpy spy(&manager, &LocalAuthManager::autoLoginRequest);
    QSignalSpy loginSpy(&manager, &LocalAuthManager::loginRequest);
    manager.performAutoLoginRequest();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(loginSpy.count(), 0);
}

void LocalAuthManagerTest::authDataTravelsThroughQueuedConnections()
{
    // Queued delivery looks the argument type up by its name at run time, so the name "AuthData"
    // must resolve to the same id as the C++ type.
    QCOMPARE(QMetaType::type("AuthData"), qMetaTypeId<AuthData>());
    LocalAuthManager manager(0, QString());
    AuthData received;
    int calls = 0;
    connect(
        &manager, &LocalAuthManager::loginRequest, this,
        [&](AuthData data) {
            received = data;
            ++calls;
        },
        Qt::QueuedConnection);
    manager.performLoginRequest(AuthData { QStringLiteral("bob"), QStringLiteral("pw") });
    // A queued connection only posts an event, so nothing has been received yet right after the
    // call returns.
    QCOMPARE(calls, 0);
    // QTRY_COMPARE spins the event loop until the posted call runs or the default timeout ends.
    QTRY_COMPARE(calls, 1);
    // The extra parentheses keep the braced initializer's comma from splitting the macro's
    // arguments.
    QCOMPARE(received, (AuthData { QStringLiteral("bob"), QStringLiteral("pw") }));
}

void LocalAuthManagerTest::signalsInDeclarationOrder()
{
    // Signatures are in Qt's normalized form: parameter types only, no names or spaces.
    const QStringList expected {
        QStringLiteral("loginRequest(AuthData)"),
        QStringLiteral("autoLoginRequest()"),
        QStringLiteral("loginFailed()"),
        QStringLiteral("successLogin()"),
        QStringLiteral("passwordChangeRequested(bool)"),
        QStringLiteral("newPasswordInsertionCompleted(QString,QString,QString,QString)"),
        QStringLiteral("newPasswordInsertionRejected()"),
        QStringLiteral("pamErrorReceived(QString,bool)"),
        QStringLiteral("messageReceived(QString)"),
        QStringLiteral("requestReceived(QString,bool)"),
        QStringLiteral("enableGenericMode()"),
        QStringLiteral("sendAnswerToPam(QString)"),
        QStringLiteral("anotherRequestDialog(QString,bool)"),
        QStringLiteral("sendStringToPam(QString)"),
        // The fingerprint reader's line, after the signals every theme knows.
        QStringLiteral("fingerprintMessage(QString)"),
    };
    // Renaming, retyping, adding or reordering any signal of the class makes this comparison fail.
    QCOMPARE(MetaSignatures::ownSignals(LocalAuthManager::staticMetaObject), expected);
}

// No widgets are used, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(LocalAuthManagerTest)
#include "tst_localauthmanager.moc"
