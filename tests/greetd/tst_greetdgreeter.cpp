// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real greeter program against the greetd double, on a display server of the test's own,
// driven with keys as a user at the keyboard would. Each row is a scenario of what PAM says
// behind greetd and a script of what the user does and what greetd must be asked.
#include "GreeterCompositor.h"
#include "PrivateXServer.h"
#include "TestFiles.h"
#include "XdoTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

/**
 * A machine of the row's own under @p root: nobody in its user database, so that the screen
 * asks for a name; sway as its Wayland session and Plasma as its X session, startx installed
 * unless @p withStartx says not; PAM's catalogues as installed.
 */
bool buildMachine(const QString& root, bool withStartx, QProcessEnvironment& environment)
{
    const QByteArray passwd = "root:x:0:0:root:/root:/bin/bash\n";
    const bool written = TestFiles::write(root + QStringLiteral("/etc/passwd"), passwd)
        && TestFiles::write(root + QStringLiteral("/nss-passwd"), passwd)
        && TestFiles::write(root + QStringLiteral("/nss-group"), "users:x:100:\n")
        && TestFiles::write(root + QStringLiteral("/usr/share/wayland-sessions/sway.desktop"),
            "[Desktop Entry]\nName=Sway\nExec=sway --unsupported-gpu\nDesktopNames=sway;\n")
        && TestFiles::write(root + QStringLiteral("/usr/share/xsessions/plasma.desktop"),
            "[Desktop Entry]\nName=Plasma (X11)\nExec=/usr/bin/startplasma-x11 %U\nDesktopNames=KDE;\n")
        && (!withStartx || TestFiles::writeScript(root + QStringLiteral("/usr/bin/startx"), QByteArray()))
        && QFile::link(QStringLiteral("/usr/share/locale"), root + QStringLiteral("/usr/share/locale"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NSS_WRAPPER_LIBRARY));
    // A sanitized greeter would refuse to start with a library loaded before its runtime.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), root + QStringLiteral("/nss-passwd"));
    environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), root + QStringLiteral("/nss-group"));
    environment.insert(QStringLiteral("NSS_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), root);
    return written;
}

} // namespace

class GreetdGreeterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void conversation_data();
    void conversation();

private:
    bool run(const QString& step);
    /// Waits for the next line of the double's transcript that starts with @p start; false after @p timeoutMs.
    bool expect(const QString& start, int timeoutMs = 20000);

    std::unique_ptr<PrivateXServer> m_xserver;
    /// The compositor of a row run under Wayland ("--wayland"), whose keys go through it.
    std::unique_ptr<GreeterCompositor> m_compositor;
    QProcess m_double;
    QStringList m_transcript;
    QByteArray m_output; ///< what the greeter printed
    int m_read = 0; ///< the transcript's lines an expect step has passed
};

void GreetdGreeterTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    m_xserver = std::make_unique<PrivateXServer>();
    QVERIFY2(m_xserver->isRunning(), "no X server of our own");
    connect(&m_double, &QProcess::readyReadStandardOutput, this, [this] {
        while (m_double.canReadLine())
            m_transcript << QString::fromUtf8(m_double.readLine()).chopped(1);
    });
    connect(
        &m_double, &QProcess::readyReadStandardError, this, [this] { m_output += m_double.readAllStandardError(); });
}

bool GreetdGreeterTest::expect(const QString& start, int timeoutMs)
{
    const bool seen = QTest::qWaitFor(
        [&] {
            for (; m_read < m_transcript.size(); ++m_read) {
                if (m_transcript.at(m_read).startsWith(start)) {
                    ++m_read;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!seen)
        qWarning("expected '%s' in: %s", qPrintable(start), qPrintable(m_transcript.join(QLatin1Char('\n'))));
    return seen;
}

/**
 * One step of a script: "type TEXT", "key NAMES", "wait MS"; "expect LINE": the double's
 * transcript shows a line that starts so, after the one the last expect found; "keyboard
 * TITLE": the window titled so has the keyboard (a box takes it only once it is drawn, and a
 * key pressed before then is lost).
 */
bool GreetdGreeterTest::run(const QString& step)
{
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString rest = step.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("type")) {
        if (m_compositor)
            return m_compositor->type(rest);
        return XdoTool::run({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), rest });
    }
    if (verb == QLatin1String("key")) {
        if (m_compositor)
            return m_compositor->keys(rest.split(QLatin1Char(' ')));
        return XdoTool::run(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100") }
            + rest.split(QLatin1Char(' ')));
    }
    if (verb == QLatin1String("wait")) {
        QTest::qWait(rest.toInt());
        return true;
    }
    if (verb == QLatin1String("keyboard")) {
        QString holder;
        const auto holding = [this] { return m_compositor ? m_compositor->focusedTitle() : XdoTool::keyboardWindow(); };
        if (QTest::qWaitFor([&] { return (holder = holding()) == rest; }, 20000))
            return true;
        qWarning("%s: the keyboard is in '%s'", qPrintable(step), qPrintable(holder));
        return false;
    }
    return verb == QLatin1String("expect") && expect(rest);
}

void GreetdGreeterTest::conversation_data()
{
    QTest::addColumn<QStringList>("arguments"); ///< the greeter's, and --no-startx for a machine without it
    QTest::addColumn<QStringList>("scenario"); ///< the double's logins
    QTest::addColumn<QByteArray>("before"); ///< the state directory's last sessions
    QTest::addColumn<QByteArray>("after"); ///< and once the greeter has gone; not looked at when empty
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("said"); ///< what the greeter must have said on standard error, if anything

    // Each row runs twice: on X11, and under Wayland in the compositor the greeter starts.
    const auto row
        = [](const char* name, const QStringList& arguments, const QStringList& scenario, const QByteArray& before,
              const QByteArray& after, const QStringList& script, const QString& said) {
              QTest::newRow(name) << arguments << scenario << before << after << script << said;
              QTest::addRow("wayland: %s", name) << arguments + QStringList { QStringLiteral("--wayland") } << scenario
                                                 << before << after << script << said;
          };
    const auto logIn = [](const QString& user, const QString& password) {
        return QStringList { QStringLiteral("type ") + user, QStringLiteral("key Tab"),
            QStringLiteral("type ") + password, QStringLiteral("key Return"),
            QStringLiteral("expect create_session ") + user };
    };
    const QString sway
        = QStringLiteral(R"(start_session ["sway","--unsupported-gpu"] )"
                         R"(["XDG_SESSION_TYPE=wayland","XDG_SESSION_DESKTOP=sway","XDG_CURRENT_DESKTOP=sway"])");
    const QStringList started { QStringLiteral("expect ") + sway, QStringLiteral("expect success"),
        QStringLiteral("expect exit 0") };
    // After the failure's pause the user tries again.
    const QString pause = QStringLiteral("wait 2600");
    const QString password = QStringLiteral("login kim: secret Password:=Secret-Pass1");
    const QString code = password + QStringLiteral("|visible Verification code:=73519046");

    row("password", QStringList(), QStringList { password }, QByteArray(), QByteArray("kim\tsway\n"),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect response Secret-Pass1") } + started,
        QString());
    // The state directory's last session is the user's, started through the X wrapper.
    row("X session remembered, through startx", QStringList(), QStringList { password },
        QByteArray("kim\tplasma\nlea\tsway\n"), QByteArray("lea\tsway\nkim\tplasma\n"),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral(
                                R"(expect start_session ["startx","/usr/bin/env","/usr/bin/startplasma-x11"] )"
                                R"(["XDG_SESSION_TYPE=x11","XDG_SESSION_DESKTOP=KDE","XDG_CURRENT_DESKTOP=KDE"])"),
                QStringLiteral("expect exit 0") },
        QString());
    // Without startx the X session is not offered: the user's last one gives way to sway.
    row("no startx, Wayland only", QStringList { QStringLiteral("--no-startx") }, QStringList { password },
        QByteArray("kim\tplasma\n"), QByteArray("kim\tsway\n"),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1")) + started,
        QStringLiteral("the X sessions are left out: startx is not installed"));
    // greetd keeps a failed session until it is cancelled.
    const QStringList wrongThenRight = logIn(QStringLiteral("kim"), QStringLiteral("Wrong-Pass1"))
        + QStringList { QStringLiteral("expect error auth_error"), QStringLiteral("expect cancel_session"), pause,
              QStringLiteral("type Secret-Pass1"), QStringLiteral("key Return"),
              QStringLiteral("expect create_session kim") }
        + started;
    row("wrong password, then right", QStringList(), QStringList { password, password }, QByteArray(), QByteArray(),
        wrongThenRight, QString());
    row("one-time code", QStringList(), QStringList { code }, QByteArray(), QByteArray(),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect auth_message visible"), QStringLiteral("keyboard Request"),
                QStringLiteral("type 73519046"), QStringLiteral("key Return"),
                QStringLiteral("expect response 73519046") }
            + started,
        QString());
    // The double fails a greeter that leaves one unanswered for 100 ms; PAM is slow besides.
    row("messages answered at once", QStringList(),
        QStringList { QStringLiteral("login kim: info Welcome back|slow 1500|secret Password:=Secret-Pass1|error "
                                     "Your account expires in 3 days|info Last login: yesterday") },
        QByteArray(), QByteArray(),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect response null"), QStringLiteral("expect response Secret-Pass1"),
                QStringLiteral("expect response null"), QStringLiteral("expect response null") }
            + started,
        QString());
    // The code dialog given up, another user logs in: kim's session is cancelled first.
    row("user change cancels", QStringList(),
        QStringList { code, QStringLiteral("login lea: secret Password:=Lea-Pass3") }, QByteArray(), QByteArray(),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect auth_message visible"), QStringLiteral("keyboard Request"),
                QStringLiteral("key Escape"), QStringLiteral("expect cancel_session"), pause,
                QStringLiteral("key shift+Tab"), QStringLiteral("key ctrl+a"), QStringLiteral("type lea"),
                QStringLiteral("key Tab"), QStringLiteral("type Lea-Pass3"), QStringLiteral("key Return"),
                QStringLiteral("expect create_session lea") }
            + started,
        QString());
    // greetd 0.9.0 does not change it: the user is told where to.
    row("expired password", QStringList(),
        QStringList { QStringLiteral("login kim: secret Password:=Old-Pass1|error You are required to change "
                                     "your password immediately (administrator enforced)|fail auth_error "
                                     "pam_acct_mgmt: NEW_AUTHTOK_REQD") },
        QByteArray(), QByteArray(),
        logIn(QStringLiteral("kim"), QStringLiteral("Old-Pass1"))
            + QStringList { QStringLiteral("expect error auth_error pam_acct_mgmt"),
                QStringLiteral("expect cancel_session"), QStringLiteral("keyboard Error"),
                QStringLiteral("key Return") },
        QStringLiteral("the password of kim has expired"));
    // A greetd that changes passwords: its prompts go into the new-password dialog.
    row("password changed", QStringList(),
        QStringList { QStringLiteral("login kim: secret Password:=Old-Pass1|error You are required to change your "
                                     "password immediately (administrator enforced).|info Changing password for "
                                     "kim.|secret New password:=Fresh-Pass2|secret Retype new password:=Fresh-Pass2") },
        QByteArray(), QByteArray(),
        logIn(QStringLiteral("kim"), QStringLiteral("Old-Pass1"))
            + QStringList { QStringLiteral("keyboard New password"), QStringLiteral("type Fresh-Pass2"),
                QStringLiteral("key Tab"), QStringLiteral("type Fresh-Pass2"), QStringLiteral("key Return"),
                QStringLiteral("expect response Fresh-Pass2"), QStringLiteral("expect response Fresh-Pass2") }
            + started,
        QString());
    row("lost socket", QStringList(), QStringList { QStringLiteral("login kim: info Checking|drop") }, QByteArray(),
        QByteArray(),
        logIn(QStringLiteral("kim"), QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect dropped"), QStringLiteral("expect exit 1") },
        QStringLiteral("the connection to greetd is lost"));
}

void GreetdGreeterTest::conversation()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, scenario);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, script);
    QFETCH(QString, said);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString root = home.filePath(QStringLiteral("root"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    QVERIFY(buildMachine(root, !arguments.removeAll(QStringLiteral("--no-startx")), environment));
    const QString lastSessions = root + QStringLiteral("/var/lib/vestibule/greetd/last-sessions");
    if (!before.isEmpty())
        QVERIFY(TestFiles::write(lastSessions, before));
    const QString scenarioFile = home.filePath(QStringLiteral("scenario"));
    QVERIFY(TestFiles::write(scenarioFile, scenario.join(QLatin1Char('\n')).toUtf8()));

    QString program = QStringLiteral(GREETER_PROGRAM);
    m_compositor.reset();
    const bool wayland = arguments.contains(QStringLiteral("--wayland"));
    if (wayland && !GreeterCompositor::missingTools().isEmpty())
        QSKIP(qPrintable(GreeterCompositor::missingTools() + QStringLiteral(" is not installed")));
    if (wayland)
        GreeterCompositor::prepare(environment, home.path(), 1, program, arguments);
    m_transcript.clear();
    m_output.clear();
    m_read = 0;
    m_double.setProcessEnvironment(environment);
    m_double.start(QStringLiteral(GREETD_DOUBLE),
        QStringList { home.filePath(QStringLiteral("greetd.sock")), scenarioFile, QStringLiteral("60"),
            QStringLiteral("--"), program }
            + arguments);
    QVERIFY2(m_double.waitForStarted(), qPrintable(m_double.errorString()));
    if (wayland) {
        m_compositor = std::make_unique<GreeterCompositor>();
        QVERIFY2(
            m_compositor->waitForCompositor(home.path()) && m_compositor->waitForFocusedWindow(), m_output.constData());
    } else {
        QVERIFY(XdoTool::waitForWindow(QStringLiteral("vestibule-greetd-greeter")));
    }
    QTest::qWait(1000);

    for (const QString& step : qAsConst(script))
        QVERIFY2(run(step), qPrintable(step + QLatin1Char('\n') + QString::fromUtf8(m_output)));
    // A greeter whose session was started leaves by itself, before greetd loses patience.
    const QStringList signalled = m_transcript.filter(QRegularExpression(QStringLiteral("^signal ")));
    QVERIFY2(signalled.isEmpty(), qPrintable(m_transcript.join(QLatin1Char('\n'))));
    if (m_transcript.filter(QRegularExpression(QStringLiteral("^(exit|killed) "))).isEmpty()) {
        // A greeter left at its screen ends with greetd: cleanly.
        m_double.terminate();
        QVERIFY(expect(QStringLiteral("exit 0"), 10000));
    }
    QVERIFY(m_double.state() == QProcess::NotRunning || m_double.waitForFinished(15000));
    m_compositor.reset();
    const QString output = QString::fromUtf8(m_output);
    QVERIFY2(m_transcript.filter(QStringLiteral("fault:")).isEmpty(), qPrintable(m_transcript.join(QLatin1Char('\n'))));
    QVERIFY2(output.contains(said), qPrintable(output));
    // The passwords went to greetd alone.
    for (const char* secret : { "Secret-Pass1", "Old-Pass1", "Fresh-Pass2", "Lea-Pass3", "73519046" })
        QVERIFY2(!output.contains(QLatin1String(secret)), qPrintable(output));
    if (!after.isEmpty()) {
        QFile kept(lastSessions);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), after);
    }
}

QTEST_GUILESS_MAIN(GreetdGreeterTest)
#include "tst_greetdgreeter.moc"
