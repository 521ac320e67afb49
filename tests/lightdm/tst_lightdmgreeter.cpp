// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real greeter program against the double of the LightDM daemon, on an X server of the
// test's own, driven with xdotool keys as a user at the keyboard would. Each row is a script
// of what the user does, what the daemon sends and what it must receive.
#include "EventLoopProbe.h"
#include "FakeAccountsService.h"
#include "GreeterCompositor.h"
#include "HostilePictures.h"
#include "LightDmDaemonDouble.h"
#include "PrivateSystemBus.h"
#include "PrivateXServer.h"
#include "ProcessMemory.h"
#include "ScreenPixels.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

using Daemon = LightDmDaemonDouble;

namespace
{

const QString greeterProgram = QStringLiteral(GREETER_PROGRAM);

int styleOf(const QString& name)
{
    if (name == QLatin1String("secret"))
        return Daemon::SecretPrompt;
    if (name == QLatin1String("visible"))
        return Daemon::VisiblePrompt;
    if (name == QLatin1String("error"))
        return Daemon::ErrorMessage;
    return Daemon::InfoMessage;
}

/// Runs xdotool quietly; true when it succeeded.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// The title of the window that has the keyboard; empty when none has it.
QString keyboardWindow()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname") });
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

/// Whether any file below @p dir holds @p secret.
QString fileHolding(const QString& dir, const QByteArray& secret)
{
    QDirIterator files(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            return file.fileName();
    }
    return QString();
}

/**
 * Gives the greeter a system root of its own under @p root whose passwd file holds @p local,
 * and a user database (nss_wrapper) that holds @p directory besides: a directory's accounts
 * are found only by asking the database.
 */
bool useUserDatabase(QProcessEnvironment* environment, const QString& root, const QByteArray& local,
    const QByteArray& directory = QByteArray())
{
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write(bytes) == bytes.size();
    };
    const QString passwd = root + QStringLiteral("/etc/passwd");
    const QString database = root + QStringLiteral("/nss-passwd");
    const QString group = root + QStringLiteral("/nss-group");
    if (!write(passwd, "root:x:0:0:root:/root:/bin/bash\n" + local) || !write(database, local + directory)
        || !write(group, "users:x:100:\n"))
        return false;
    environment->insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NSS_WRAPPER_LIBRARY));
    environment->insert(QStringLiteral("NSS_WRAPPER_PASSWD"), database);
    environment->insert(QStringLiteral("NSS_WRAPPER_GROUP"), group);
    environment->insert(QStringLiteral("NSS_WRAPPER_DISABLE_DEEPBIND"), QStringLiteral("1"));
    environment->insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), root);
    return true;
}

/// The id of the greeter's window once it shows; 0 when it did not within @p timeoutMs.
unsigned long greeterWindow(int timeoutMs)
{
    unsigned long window = 0;
    const bool shown = QTest::qWaitFor(
        [&window] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("vestibule-lightdm-greeter") });
            search.waitForFinished(10000);
            window = search.readAllStandardOutput().split('\n').value(0).toULong();
            return window != 0;
        },
        timeoutMs);
    return shown ? window : 0;
}

} // namespace

class LightDmGreeterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void conversation_data();
    void conversation();
    void untrustedFace_data();
    void untrustedFace();
    void waitsForNothing_data();
    void waitsForNothing();
    void numLockAtStart_data();
    void numLockAtStart();

private:
    bool run(Daemon& daemon, const QString& step);

    std::unique_ptr<PrivateXServer> m_xserver;
    std::unique_ptr<PrivateSystemBus> m_bus; ///< with a fake logind, for the rows that ask for one
    /// The compositor of a row run under Wayland ("--wayland"), whose keys go through it.
    std::unique_ptr<GreeterCompositor> m_compositor;
};

void LightDmGreeterTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    m_xserver = std::make_unique<PrivateXServer>();
    QVERIFY2(m_xserver->isRunning(), "no X server of our own");
}

void LightDmGreeterTest::cleanupTestCase()
{
    m_xserver.reset();
}

/**
 * One step of a script: "type TEXT", "key NAMES", "wait MS", "silent MS" (no login starts);
 * "expect authenticate USER",
 * "expect answer TEXT", "expect cancel", "expect session KEY [refused]" (then the session
 * starts, or the daemon refuses it);
 * "prompt STYLE TEXT[|STYLE TEXT...]" with the styles secret, visible, info and error;
 * "end ok|fail [USER]";
 * "keyboard TITLE[|TITLE...]": the window titled so has the keyboard (a box takes it only once it
 * is drawn, later than it shows on a slow machine, and a key pressed before then is lost);
 * "scan SECRET[|SECRET...]": 100 ms later no copy of any of them is left in the greeter's memory;
 * "logind sleep|activate ID": the fake logind announces sleep (and the greeter gives back its
 * sleep inhibitor within 5 s) or another active session;
 * "locked": the greeter holds memory locked in RAM; "undumpable": its /proc files belong to
 * root while it runs as another user. False, with the reason in the test log, when a step fails.
 */
bool LightDmGreeterTest::run(Daemon& daemon, const QString& step)
{
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString rest = step.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("type")) {
        if (m_compositor)
            return m_compositor->type(rest);
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), rest });
    } else if (verb == QLatin1String("key")) {
        if (m_compositor)
            return m_compositor->keys(rest.split(QLatin1Char(' ')));
        xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100") }
            + rest.split(QLatin1Char(' ')));
    } else if (verb == QLatin1String("wait")) {
        QTest::qWait(rest.toInt());
    } else if (verb == QLatin1String("keyboard")) {
        QString holder;
        const auto holding = [this] { return m_compositor ? m_compositor->focusedTitle() : keyboardWindow(); };
        const QStringList titles = rest.split(QLatin1Char('|'));
        if (!QTest::qWaitFor([&] { return titles.contains(holder = holding()); }, 20000)) {
            qWarning("%s: the keyboard is in '%s'", qPrintable(step), qPrintable(holder));
            return false;
        }
    } else if (verb == QLatin1String("silent")) {
        // Nothing may start a login ("silent MS") or a session ("silent session MS") for that long.
        const bool session = rest.startsWith(QLatin1String("session "));
        if (daemon.waitFor(session ? Daemon::StartSession : Daemon::Authenticate, nullptr,
                rest.section(QLatin1Char(' '), -1).toInt())) {
            qWarning("%s: the greeter started too soon", qPrintable(step));
            return false;
        }
    } else if (verb == QLatin1String("scan")) {
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer's allocator is not glibc's, and its shadow is terabytes to read.
        return true;
#endif
        QTest::qWait(100);
        ProcessMemory memory(daemon.processId());
        for (const QString& secret : rest.split(QLatin1Char('|'))) {
            const QStringList finds = memory.findSecret(secret);
            if (!finds.isEmpty()) {
                qWarning("%s: %s", qPrintable(step), qPrintable(finds.join(QStringLiteral("; "))));
                return false;
            }
        }
    } else if (verb == QLatin1String("logind")) {
        // "logind called METHOD yes|no": whether the greeter called METHOD (within 3 s for yes).
        if (rest.startsWith(QLatin1String("called "))) {
            const QByteArray question = rest.section(QLatin1Char(' '), 0, 1).toUtf8();
            const QByteArray expected = rest.section(QLatin1Char(' '), 2).toUtf8();
            const bool yes = m_bus && QTest::qWaitFor([&] { return m_bus->logindSignal(question) == "yes"; }, 3000);
            return yes == (expected == "yes");
        }
        // A sleep goes on only once the greeter has wiped and given back its inhibitor.
        const QByteArray expected = rest == QLatin1String("sleep") ? "released" : "sent";
        return m_bus && m_bus->logindSignal(rest.toUtf8()) == expected;
    } else if (verb == QLatin1String("locked")) {
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer makes mlock() do nothing.
        return true;
#endif
        // Once the greeter has taken the keys typed.
        const ProcessMemory process(daemon.processId());
        const auto lockedKiB
            = [&process] { return process.status(QStringLiteral("VmLck")).section(QLatin1Char(' '), 0, 0).toInt(); };
        if (!QTest::qWaitFor([&lockedKiB] { return lockedKiB() > 0; }, 10000)) {
            const QString locked = process.status(QStringLiteral("VmLck"));
            qWarning("%s: VmLck is '%s'", qPrintable(step), qPrintable(locked));
            return false;
        }
    } else if (verb == QLatin1String("undumpable")) {
        const QFileInfo status(QStringLiteral("/proc/%1/status").arg(daemon.processId()));
        const QString uid = ProcessMemory(daemon.processId()).status(QStringLiteral("Uid"));
        if (uid.section(QLatin1Char(' '), 0, 0) == QLatin1String("0") || status.ownerId() != 0) {
            qWarning(
                "%s: runs as '%s', its /proc files belong to %u", qPrintable(step), qPrintable(uid), status.ownerId());
            return false;
        }
    } else if (verb == QLatin1String("prompt")) {
        QList<QPair<int, QString>> messages;
        for (const QString& entry : rest.split(QLatin1Char('|')))
            messages << qMakePair(styleOf(entry.section(QLatin1Char(' '), 0, 0)), entry.section(QLatin1Char(' '), 1));
        return daemon.prompt(daemon.latestSequence(), daemon.latestUser(), messages);
    } else if (verb == QLatin1String("end")) {
        const QString user = rest.section(QLatin1Char(' '), 1);
        return daemon.endAuthentication(daemon.latestSequence(), user.isEmpty() ? daemon.latestUser() : user,
            rest.startsWith(QLatin1String("ok")) ? Daemon::AuthenticationSucceeded : Daemon::AuthenticationFailed);
    } else if (verb == QLatin1String("expect")) {
        const QString what = rest.section(QLatin1Char(' '), 0, 0);
        const QString value = rest.section(QLatin1Char(' '), 1);
        const quint32 id = what == QLatin1String("authenticate") ? Daemon::Authenticate
            : what == QLatin1String("answer")                    ? Daemon::ContinueAuthentication
            : what == QLatin1String("cancel")                    ? Daemon::CancelAuthentication
                                                                 : Daemon::StartSession;
        Daemon::Message message;
        if (!daemon.waitFor(id, &message)) {
            qWarning("%s: %s", qPrintable(step), qPrintable(daemon.lastError()));
            return false;
        }
        const QString got = message.strings.value(0);
        const bool refuse = value.endsWith(QLatin1String(" refused"));
        if (id != Daemon::CancelAuthentication && got != value.section(QLatin1Char(' '), 0, 0)) {
            qWarning("%s: got '%s'", qPrintable(step), qPrintable(got.left(80)));
            return false;
        }
        if (id == Daemon::StartSession)
            return daemon.sessionResult(refuse ? 1 : 0);
    }
    return true;
}

void LightDmGreeterTest::conversation_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("hints"); ///< name=value
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("secret"); ///< must reach nothing but the daemon's pipe

    const QStringList hidden { QStringLiteral("hide-users=true"), QStringLiteral("default-session=plasma") };
    // The flows that run on both display servers: the row's name and arguments for each.
    const QStringList platforms { QString(), QStringLiteral("--wayland") };
    const auto platformRow = [](const QString& platform, const char* name) {
        return QByteArray(QByteArray(platform.isEmpty() ? "" : "wayland: ") + name);
    };
    const auto onPlatform = [](const QString& platform, QStringList arguments) {
        if (!platform.isEmpty())
            arguments << platform;
        return arguments;
    };
    const auto logIn = [](const QString& password) {
        return QStringList { QStringLiteral("type kim"), QStringLiteral("key Tab"), QStringLiteral("type ") + password,
            QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
            QStringLiteral("prompt secret Password: ") };
    };
    // Too long to carry, and of many letters: a search of the greeter's memory for one letter
    // repeated would also find any long array whose elements hold that byte.
    const QString longPassword = [] {
        const QString letters = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
        QString password;
        quint32 state = 7;
        while (password.size() < 1100) {
            state = state * 1103515245u + 12345u;
            password += letters.at(int((state >> 16) % quint32(letters.size())));
        }
        return password;
    }();
    // After the failure's pause the user logs in with @p password, and the session starts.
    const auto thenLogsIn = [](const QString& password) {
        return QStringList { QStringLiteral("wait 2600"), QStringLiteral("type ") + password,
            QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
            QStringLiteral("prompt secret Password: "), QStringLiteral("expect answer ") + password,
            QStringLiteral("end ok"), QStringLiteral("expect session plasma") };
    };
    // PAM announces the change as pam_unix does and asks for a new password: the dialog comes
    // at once, with no box before it, and takes it twice.
    const auto change = [](const QString& fresh) {
        return QStringList { QStringLiteral("prompt error You are required to change your password immediately "
                                            "(administrator enforced).|info Changing password for kim.|secret New "
                                            "password: "),
            QStringLiteral("keyboard New password"), QStringLiteral("type ") + fresh, QStringLiteral("key Tab"),
            QStringLiteral("type ") + fresh, QStringLiteral("key Return"), QStringLiteral("expect answer ") + fresh };
    };

    // A theme that cannot be shown gives way to the default theme.
    QTest::newRow("login, theme falls back")
        << QStringList { QStringLiteral("--theme"), QStringLiteral("/nonexistent/theme") } << hidden
        << logIn(QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect answer Secret-Pass1"), QStringLiteral("end ok"),
                  QStringLiteral("expect session plasma") }
        << QStringLiteral("Secret-Pass1");
    // A failed login leaves the screen up for the next try, which starts a new conversation.
    QTest::newRow("failure, then again") << QStringList() << hidden
                                         << logIn(QStringLiteral("Wrong-Pass1"))
            + QStringList { QStringLiteral("expect answer Wrong-Pass1"), QStringLiteral("end fail") }
            + thenLogsIn(QStringLiteral("Right-Pass2"))
                                         << QStringLiteral("Right-Pass2");
    // A greeter that ended here would leave LightDM waiting for ever: it stays for another try.
    QTest::newRow("session refused, then again") << QStringList() << hidden
                                                 << logIn(QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect answer Secret-Pass1"), QStringLiteral("end ok"),
                  QStringLiteral("expect session plasma refused"), QStringLiteral("keyboard Error"),
                  QStringLiteral("key Return") }
            + thenLogsIn(QStringLiteral("Secret-Pass1"))
                                                 << QStringLiteral("Secret-Pass1");
    // Under X11 and, in a compositor of its own, under Wayland.
    for (const QString& platform : platforms) {
        QTest::newRow(platformRow(platform, "expired password").constData()) << onPlatform(platform, QStringList())
                                                                             << hidden
                                                                             << logIn(QStringLiteral("Old-Pass1"))
                + QStringList { QStringLiteral("expect answer Old-Pass1") } + change(QStringLiteral("Fresh-Pass2"))
                + QStringList { QStringLiteral("prompt secret Retype new password: "),
                      QStringLiteral("expect answer Fresh-Pass2"), QStringLiteral("end ok"),
                      QStringLiteral("expect session plasma") } << QStringLiteral("Fresh-Pass2");
    }
    // The daemon speaks Russian, as Debian's Linux-PAM catalogue has it; the user changes the
    // password by keyboard alone: current, Tab, new, Tab, again, Return.
    QTest::newRow("expired password in Russian")
        << QStringList { QStringLiteral("--russian") } << hidden
        << QStringList { QStringLiteral("type kim"), QStringLiteral("key Tab"), QStringLiteral("type Old-Pass1"),
               QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
               QStringLiteral("prompt secret Пароль: "), QStringLiteral("expect answer Old-Pass1"),
               QStringLiteral("prompt error Вам необходимо немедленно сменить пароль (по требованию "
                              "администратора).|info Смена пароля для kim.|secret Текущий пароль: "),
               QStringLiteral("keyboard Новый пароль|New password"), QStringLiteral("type Old-Pass1"),
               QStringLiteral("key Tab"), QStringLiteral("type Fresh-Pass2"), QStringLiteral("key Tab"),
               QStringLiteral("type Fresh-Pass2"), QStringLiteral("key Return"),
               QStringLiteral("expect answer Old-Pass1"), QStringLiteral("prompt secret Новый пароль: "),
               QStringLiteral("expect answer Fresh-Pass2"),
               QStringLiteral("prompt secret Повторите ввод нового пароля: "),
               QStringLiteral("expect answer Fresh-Pass2"), QStringLiteral("end ok"),
               QStringLiteral("expect session plasma") }
        << QStringLiteral("Fresh-Pass2");
    // As LightDM runs it: another user, who may not read its memory; after a failure, a
    // password change and a success nothing is left of any password, in any encoding, nor of
    // a typo taken back (the field's undo history keeps both). The passwords are ASCII:
    // xdotool types other characters through a key it remaps for the moment, which a busy
    // greeter may read after the mapping is gone.
    QTest::newRow("secrets: failed, changed, logged in")
        << QStringList { QStringLiteral("--as-nobody") } << hidden
        << QStringList { QStringLiteral("undumpable"), QStringLiteral("type kim"), QStringLiteral("key Tab"),
               QStringLiteral("type Wrong-Sentinel-4x"), QStringLiteral("key BackSpace"), QStringLiteral("type 1"),
               QStringLiteral("locked"), QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
               QStringLiteral("prompt secret Password: "), QStringLiteral("expect answer Wrong-Sentinel-41"),
               QStringLiteral("end fail"), QStringLiteral("scan Wrong-Sentinel-41|Wrong-Sentinel-4x"),
               QStringLiteral("wait 2600"), QStringLiteral("type Olden-Sentinel-52"), QStringLiteral("key Return"),
               QStringLiteral("expect authenticate kim"), QStringLiteral("prompt secret Password: "),
               QStringLiteral("expect answer Olden-Sentinel-52") }
            + change(QStringLiteral("Newer-Sentinel-63"))
            + QStringList { QStringLiteral("prompt secret Retype new password: "),
                  QStringLiteral("expect answer Newer-Sentinel-63"), QStringLiteral("end ok"),
                  QStringLiteral("expect session plasma"),
                  QStringLiteral("scan Olden-Sentinel-52|Newer-Sentinel-63|Wrong-Sentinel-41") }
        << QStringLiteral("Newer-Sentinel-63");
    // Shutting down asks first while other users are logged in (Enter keeps their work), and
    // goes at once when nobody is.
    const QString power
        = QStringLiteral("--logind=CanPowerOff=yes,CanReboot=yes,PowerOff=empty,Reboot=empty,ListSessions=sessions:");
    QTest::newRow("shut down: two sessions open, asked")
        << QStringList { power + QLatin1Char('2') } << hidden
        << QStringList { QStringLiteral("wait 800"), QStringLiteral("key alt+s"), QStringLiteral("keyboard Shut down"),
               QStringLiteral("key Return"), QStringLiteral("logind called PowerOff no"), QStringLiteral("key alt+s"),
               QStringLiteral("keyboard Shut down"), QStringLiteral("key shift+Tab space"),
               QStringLiteral("logind called PowerOff yes") }
        << QString();
    QTest::newRow("shut down: nobody logged in, at once")
        << QStringList { power + QLatin1Char('0') } << hidden
        << QStringList { QStringLiteral("wait 800"), QStringLiteral("key alt+s"),
               QStringLiteral("logind called PowerOff yes") }
        << QString();
    // Sleep and a switch to another terminal empty the field and end the login in progress.
    QTest::newRow("sleep empties the field")
        << QStringList { QStringLiteral("--logind") } << hidden
        << QStringList { QStringLiteral("type kim"), QStringLiteral("key Tab"),
               QStringLiteral("type Sleepy-Sentinel-81"), QStringLiteral("logind sleep"),
               QStringLiteral("scan Sleepy-Sentinel-81"), QStringLiteral("key Return"),
               QStringLiteral("expect authenticate kim"), QStringLiteral("prompt secret Password: "),
               QStringLiteral("expect answer ") }
        << QString();
    // Keys typed in the pause after a failure are held for after it; sleep drops them.
    QTest::newRow("sleep drops the keys held") << QStringList { QStringLiteral("--logind") } << hidden
                                               << logIn(QStringLiteral("Wrong-Pass1"))
            + QStringList { QStringLiteral("expect answer Wrong-Pass1"), QStringLiteral("end fail"),
                  QStringLiteral("wait 300"), QStringLiteral("type Held-Sentinel-47"), QStringLiteral("logind sleep"),
                  QStringLiteral("wait 2600"), QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
                  QStringLiteral("prompt secret Password: "), QStringLiteral("expect answer "),
                  QStringLiteral("scan Held-Sentinel-47") }
                                               << QString();
    QTest::newRow("switching away ends the login") << QStringList { QStringLiteral("--logind") } << hidden
                                                   << logIn(QStringLiteral("Switch-Sentinel-92"))
            + QStringList { QStringLiteral("expect answer Switch-Sentinel-92"),
                  QStringLiteral("prompt visible Verification code: "), QStringLiteral("wait 800"),
                  QStringLiteral("logind activate c9"), QStringLiteral("expect cancel"),
                  QStringLiteral("scan Switch-Sentinel-92") }
            + thenLogsIn(QStringLiteral("Again-Pass3"))
                                                   << QStringLiteral("Again-Pass3");
    // An answer typed in view goes with the screen as a password does.
    QTest::newRow("generic: code in view, sleep")
        << QStringList { QStringLiteral("--logind"), QStringLiteral("--plugin"), QStringLiteral("generic-theme") }
        << hidden
        << QStringList { QStringLiteral("expect authenticate "), QStringLiteral("prompt visible login:"),
               QStringLiteral("wait 800"), QStringLiteral("type kim"), QStringLiteral("key Return"),
               QStringLiteral("expect answer kim"), QStringLiteral("prompt visible Verification code:"),
               QStringLiteral("wait 500"), QStringLiteral("type 64072953"), QStringLiteral("logind sleep"),
               QStringLiteral("scan 64072953") }
        << QString();
    // PAM ends the login after the change: the dialog goes with it, and the screen takes keys again.
    QTest::newRow("expired password, change refused, then again") << QStringList() << hidden
                                                                  << logIn(QStringLiteral("Old-Pass1"))
            + QStringList { QStringLiteral("expect answer Old-Pass1") } + change(QStringLiteral("Fresh-Pass2"))
            + QStringList { QStringLiteral("end fail") } + thenLogsIn(QStringLiteral("Secret-Pass1"))
                                                                  << QStringLiteral("Secret-Pass1");
    // Under X11 and, in a compositor of its own, under Wayland.
    for (const QString& platform : platforms) {
        QTest::newRow(platformRow(platform, "one-time code").constData())
            << onPlatform(platform, QStringList()) << hidden
            << logIn(QStringLiteral("Secret-Pass1"))
                + QStringList { QStringLiteral("expect answer Secret-Pass1"),
                      QStringLiteral("prompt visible Verification code: "), QStringLiteral("wait 800"),
                      QStringLiteral("type 73519046"), QStringLiteral("key Return"),
                      QStringLiteral("expect answer 73519046"), QStringLiteral("end ok"),
                      QStringLiteral("expect session plasma"), QStringLiteral("scan Secret-Pass1|73519046") }
            << QStringLiteral("Secret-Pass1");
    }
    // LightDM's library cannot carry it: refused and cancelled, and the next login works.
    QTest::newRow("answer too long") << QStringList() << hidden
                                     << logIn(longPassword)
            + QStringList { QStringLiteral("expect cancel"), QStringLiteral("keyboard Error"),
                  QStringLiteral("key Return"), QStringLiteral("scan ") + longPassword }
            + thenLogsIn(QStringLiteral("Secret-Pass1"))
                                     << QStringLiteral("Secret-Pass1");
    // Under X11 and, in a compositor of its own, under Wayland.
    for (const QString& platform : platforms) {
        QTest::newRow(platformRow(platform, "generic conversation").constData())
            << onPlatform(platform, { QStringLiteral("--plugin"), QStringLiteral("generic-theme") }) << hidden
            << QStringList { QStringLiteral("expect authenticate "), QStringLiteral("prompt visible login:"),
                   QStringLiteral("wait 800"), QStringLiteral("type kim"), QStringLiteral("key Return"),
                   QStringLiteral("expect answer kim"), QStringLiteral("end fail kim"),
                   // After its pause the theme starts a fresh conversation.
                   QStringLiteral("expect authenticate "), QStringLiteral("prompt visible login:"),
                   QStringLiteral("wait 800"), QStringLiteral("type kim"), QStringLiteral("key Return"),
                   QStringLiteral("expect answer kim"), QStringLiteral("prompt info Welcome back|secret Password:"),
                   QStringLiteral("wait 500"), QStringLiteral("type Secret-Pass1"), QStringLiteral("key Return"),
                   QStringLiteral("expect answer Secret-Pass1"), QStringLiteral("scan Secret-Pass1"),
                   QStringLiteral("end ok kim"), QStringLiteral("expect session plasma") }
            << QStringLiteral("Secret-Pass1");
    }
    // Markup from PAM and from a user's own AccountsService record is shown as text: read as
    // markup, each <img> would have the screen read the pipe (%PIPE%) and wait for good. The
    // session name, not installed, is not asked for.
    const QString markup = QStringLiteral("<img src=\"%PIPE%\"><b>Plasma</b>");
    QTest::newRow("markup is text") << QStringList { QStringLiteral("--accounts-session=") + markup } << hidden
                                    << logIn(QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect answer Secret-Pass1"),
                  QStringLiteral("prompt info ") + markup + QStringLiteral("|visible ") + markup,
                  QStringLiteral("wait 800"), QStringLiteral("type 2468"), QStringLiteral("key Return"),
                  QStringLiteral("expect answer 2468"), QStringLiteral("end ok"),
                  QStringLiteral("expect session plasma") }
                                    << QStringLiteral("Secret-Pass1");
    // PAM's note in a login that goes through stays readable before the session replaces it.
    QTest::newRow("a note before the session") << QStringList() << hidden
                                               << logIn(QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect answer Secret-Pass1"),
                  QStringLiteral("prompt info Your password will expire in 3 days."), QStringLiteral("end ok"),
                  QStringLiteral("silent session 2500"), QStringLiteral("expect session plasma") }
                                               << QStringLiteral("Secret-Pass1");
    // The screen left while the note is read (sleep) ends that login: no session after all.
    QTest::newRow("a note, then sleep") << QStringList { QStringLiteral("--logind") } << hidden
                                        << logIn(QStringLiteral("Secret-Pass1"))
            + QStringList { QStringLiteral("expect answer Secret-Pass1"),
                  QStringLiteral("prompt info Your password will expire in 3 days."), QStringLiteral("end ok"),
                  QStringLiteral("wait 500"), QStringLiteral("logind sleep"), QStringLiteral("silent session 5000") }
                                        << QStringLiteral("Secret-Pass1");
    QTest::newRow("generic: a note before the session")
        << QStringList { QStringLiteral("--plugin"), QStringLiteral("generic-theme") } << hidden
        << QStringList { QStringLiteral("expect authenticate "), QStringLiteral("prompt visible login:"),
               QStringLiteral("wait 800"), QStringLiteral("type kim"), QStringLiteral("key Return"),
               QStringLiteral("expect answer kim"), QStringLiteral("prompt secret Password: "),
               QStringLiteral("wait 500"), QStringLiteral("type Secret-Pass1"), QStringLiteral("key Return"),
               QStringLiteral("expect answer Secret-Pass1"),
               // Enter as the note shows, or while it is read, answers nothing and skips no reading.
               QStringLiteral("prompt info Your password will expire in 3 days."), QStringLiteral("key Return"),
               QStringLiteral("end ok"), QStringLiteral("key Return"), QStringLiteral("silent session 2500"),
               QStringLiteral("expect session plasma") }
        << QStringLiteral("Secret-Pass1");
    // With a fingerprint reader the login starts when kim is shown: the reader's words are a
    // line (the screen keeps the keyboard), a finger for kim, whom the screen chose, waits for
    // Enter; a password typed meanwhile goes as soon as PAM asks; one Enter in all.
    const QStringList shown { QStringLiteral("default-session=plasma") };
    const QStringList fprintd { QStringLiteral("--fprintd"), QStringLiteral("--kim-alone") };
    const QString place = QStringLiteral("info Place your finger on the fingerprint reader");
    const QStringList screenKept { QStringLiteral("wait 600"), QStringLiteral("keyboard vestibule-lightdm-greeter") };
    QTest::newRow("fingerprint: a finger after a failed match, then Enter")
        << fprintd << shown
        << QStringList { QStringLiteral("expect authenticate kim"),
               QStringLiteral("prompt ") + place + QStringLiteral("|error Failed to match fingerprint|") + place }
            + screenKept
            + QStringList { QStringLiteral("end ok"), QStringLiteral("silent 1000"), QStringLiteral("key Return"),
                  QStringLiteral("expect session plasma") }
        << QString();
    // Typed in by the user, kim is the user's own choice: the finger is the whole login.
    QTest::newRow("fingerprint: the user typed, a finger and no key")
        << fprintd << shown
        << QStringList { QStringLiteral("expect authenticate kim"), QStringLiteral("key alt+u"),
               QStringLiteral("type kim"), QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
               QStringLiteral("prompt ") + place, QStringLiteral("end ok"), QStringLiteral("expect session plasma") }
        << QString();
    QTest::newRow("fingerprint: the reader gives up, the password typed meanwhile goes")
        << fprintd << shown
        << QStringList { QStringLiteral("expect authenticate kim"), QStringLiteral("prompt ") + place,
               QStringLiteral("type Secret-Pass1"), QStringLiteral("key Return"), QStringLiteral("wait 500"),
               QStringLiteral("prompt info Verification timed out|secret Password: ") }
            + screenKept
            + QStringList { QStringLiteral("expect answer Secret-Pass1"), QStringLiteral("end ok"),
                  QStringLiteral("expect session plasma") }
        << QStringLiteral("Secret-Pass1");
    QTest::newRow("fingerprint: no prints, the password at once")
        << fprintd << shown
        << QStringList { QStringLiteral("expect authenticate kim"), QStringLiteral("prompt secret Password: "),
               QStringLiteral("type Secret-Pass1"), QStringLiteral("key Return"),
               QStringLiteral("expect answer Secret-Pass1"), QStringLiteral("end ok"),
               QStringLiteral("expect session plasma") }
        << QStringLiteral("Secret-Pass1");
    QTest::newRow("fingerprint: no reader, no login before Enter")
        << QStringList { QStringLiteral("--kim-alone") } << shown
        << QStringList { QStringLiteral("silent 1500"), QStringLiteral("type Secret-Pass1"),
               QStringLiteral("key Return"), QStringLiteral("expect authenticate kim"),
               QStringLiteral("prompt secret Password: "), QStringLiteral("expect answer Secret-Pass1"),
               QStringLiteral("end ok"), QStringLiteral("expect session plasma") }
        << QStringLiteral("Secret-Pass1");
    // The theme's countdown runs, then the daemon's auto-login session is asked for.
    QTest::newRow("auto-login after the countdown")
        << QStringList()
        << QStringList { QStringLiteral("autologin-user=kim"), QStringLiteral("autologin-timeout=2"),
               QStringLiteral("autologin-session=xfce"), QStringLiteral("default-session=plasma") }
        << QStringList { QStringLiteral("expect authenticate kim"), QStringLiteral("end ok"),
               QStringLiteral("expect session xfce") }
        << QString();
    // Cancelling the countdown stops LightDM's own timer too.
    QTest::newRow("auto-login cancelled")
        << QStringList()
        << QStringList { QStringLiteral("autologin-user=kim"), QStringLiteral("autologin-timeout=2"),
               QStringLiteral("hide-users=true") }
        << QStringList { QStringLiteral("key Escape"), QStringLiteral("silent 4000") } << QString();
}

void LightDmGreeterTest::conversation()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, hints);
    QFETCH(QStringList, script);
    QFETCH(QString, secret);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString pipe = home.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (QStringList* texts : { &arguments, &script })
        texts->replaceInStrings(QStringLiteral("%PIPE%"), pipe);
    QString program = greeterProgram;
    if (arguments.removeAll(QStringLiteral("--as-nobody"))) {
        if (geteuid() != 0)
            QSKIP("running the greeter as another user needs root");
        // An unprivileged user, as LightDM's greeter user is; its home is the only place it writes.
        QVERIFY(QProcess::execute(QStringLiteral("chown"), { QStringLiteral("65534:65534"), home.path() }) == 0);
        const QStringList asNobody { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), QStringLiteral("--") };
        QVERIFY2(QProcess::execute(QStringLiteral("setpriv"),
                     asNobody + QStringList { QStringLiteral("test"), QStringLiteral("-x"), program })
                == 0,
            "the greeter must be where every user may reach it, as LightDM's greeter user must");
        arguments = asNobody + QStringList { program } + arguments;
        program = QStringLiteral("setpriv");
    }
    m_compositor.reset();
    const bool wayland = arguments.contains(QStringLiteral("--wayland"));
    if (wayland && !GreeterCompositor::missingTools().isEmpty())
        QSKIP(qPrintable(GreeterCompositor::missingTools() + QStringLiteral(" is not installed")));
    QProcessEnvironment environment = Daemon::greeterEnvironment(home.path());
    // Under Wayland the greeter starts its own compositor, which runs as nobody where the test is root.
    if (wayland)
        GreeterCompositor::prepare(environment, home.path(), 1, program, arguments);
    if (arguments.removeAll(QStringLiteral("--russian"))) {
        environment.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
        environment.remove(QStringLiteral("LC_ALL"));
        // PAM's catalogues, as installed, in a system root of the row's own.
        const QString root = home.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/usr/share")));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/locale"), root + QStringLiteral("/usr/share/locale")));
        environment.insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), root);
    }
    m_bus.reset();
    // "--logind" or "--logind=METHOD=ANSWER,..." for answers beyond the sleep questions'.
    if (const int at = arguments.indexOf(QRegularExpression(QStringLiteral("--logind(=.*)?"))); at >= 0) {
        const QStringList answers
            = arguments.takeAt(at).section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        m_bus = std::make_unique<PrivateSystemBus>();
        QVERIFY(m_bus->start());
        QVERIFY(m_bus->startLogind(QStringLiteral(FAKE_LOGIN1), QStringList(), answers));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), PrivateSystemBus::address());
        environment.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("c1"));
    }
    // kim alone on the machine, shown when the screen comes.
    if (arguments.removeAll(QStringLiteral("--kim-alone")))
        QVERIFY(useUserDatabase(
            &environment, home.filePath(QStringLiteral("machine")), "kim:x:1000:100:Kim:/nonexistent:/bin/bash\n"));
    // A fingerprint reader, as fprintd tells it: the screen starts the login when it shows a user.
    if (arguments.removeAll(QStringLiteral("--fprintd"))) {
        if (!m_bus) {
            m_bus = std::make_unique<PrivateSystemBus>();
            QVERIFY(m_bus->start());
        }
        QVERIFY(m_bus->startStandIn(QStringLiteral(FAKE_LOGIN1), QStringLiteral("net.reactivated.Fprint"),
            { QStringLiteral("*=/net/reactivated/Fprint/Device/0") }));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), PrivateSystemBus::address());
    }
    // kim's own AccountsService record names the session given.
    std::unique_ptr<FakeAccountsService> accounts;
    const QString accountsOption = QStringLiteral("--accounts-session=");
    const QStringList accountsSession = arguments.filter(QRegularExpression(QLatin1Char('^') + accountsOption));
    if (!accountsSession.isEmpty()) {
        arguments.removeAll(accountsSession.first());
        if (!m_bus) {
            m_bus = std::make_unique<PrivateSystemBus>();
            QVERIFY(m_bus->start());
        }
        accounts = std::make_unique<FakeAccountsService>(PrivateSystemBus::address());
        QVERIFY(accounts->isRunning());
        accounts->addUser(QStringLiteral("kim"), 1000, home.path(), accountsSession.first().mid(accountsOption.size()));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), PrivateSystemBus::address());
    }
    QList<QPair<QString, QString>> hintPairs;
    for (const QString& hint : qAsConst(hints))
        hintPairs << qMakePair(hint.section(QLatin1Char('='), 0, 0), hint.section(QLatin1Char('='), 1));

    Daemon daemon;
    daemon.setHints(hintPairs);
    QVERIFY2(daemon.start(program, arguments, environment), qPrintable(daemon.lastError()));
    QVERIFY2(daemon.waitFor(Daemon::Connect), qPrintable(daemon.lastError()));
    // The screen takes the keyboard once it shows.
    if (wayland) {
        m_compositor = std::make_unique<GreeterCompositor>();
        QVERIFY2(m_compositor->waitForCompositor(home.path()) && m_compositor->waitForFocusedWindow(),
            daemon.output().constData());
    } else {
        QVERIFY(QTest::qWaitFor(
            [] {
                return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("vestibule-lightdm-greeter") });
            },
            15000));
    }
    QTest::qWait(1000);

    for (const QString& step : qAsConst(script))
        QVERIFY2(run(daemon, step), qPrintable(step + QStringLiteral("\n") + QString::fromUtf8(daemon.output())));

    // It never ends on its own, and ends cleanly when the daemon ends it.
    QVERIFY2(daemon.isRunning(), daemon.output().constData());
    daemon.stop();
    m_compositor.reset();
    QCOMPARE(daemon.exitStatus(), QProcess::NormalExit);
    QCOMPARE(daemon.exitCode(), 0);
    if (arguments.contains(QStringLiteral("/nonexistent/theme")))
        QVERIFY2(daemon.output().contains("/nonexistent/theme cannot be shown"), daemon.output().constData());
    if (!secret.isEmpty()) {
        QVERIFY(daemon.rawFromGreeter().contains(secret.toUtf8()));
        QVERIFY2(!daemon.output().contains(secret.toUtf8()), daemon.output().constData());
        const QString leak = fileHolding(home.path(), secret.toUtf8());
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }
}

void LightDmGreeterTest::untrustedFace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");

    QTest::newRow("named pipe") << QStringLiteral("fifo") << false;
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero") << false;
    QTest::newRow("over 1 MiB") << QStringLiteral("large") << false;
    QTest::newRow("30000x30000 PNG") << QStringLiteral("huge") << false;
    QTest::newRow("truncated PNG") << QStringLiteral("truncated") << false;
    QTest::newRow("valid face") << QStringLiteral("valid") << true;
    // The administrator's face, read before the first frame, wins over the user's own.
    QTest::newRow("valid face, administrator's too") << QStringLiteral("valid admin") << false;
}

/**
 * Any user can put anything at ~/.face.icon: the screen comes in time all the same, with the
 * default face instead of one that cannot be read safely and a line naming the user.
 */
void LightDmGreeterTest::untrustedFace()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString home = root.filePath(QStringLiteral("home/kim"));
    QVERIFY(QDir().mkpath(home));
    const QString face = home + QStringLiteral("/.face.icon");
    const QByteArray valid = ScreenPixels::magentaFace();
    const auto write = [&face](const QByteArray& bytes) {
        QFile file(face);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(face).constData(), 0644), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), face));
    else if (kind == QLatin1String("large"))
        QVERIFY(write(valid + QByteArray((1 << 20) + 1, '\0')));
    else if (kind == QLatin1String("huge"))
        QVERIFY(write(HostilePictures::png(30000, 30000, 1, 0)));
    else if (kind == QLatin1String("truncated"))
        QVERIFY(write(valid.left(valid.size() / 2)));
    else
        QVERIFY(write(valid));
    if (kind.endsWith(QLatin1String(" admin"))) {
        const QString icons = root.filePath(QStringLiteral("var/lib/AccountsService/icons"));
        QImage admin(64, 64, QImage::Format_RGB32);
        admin.fill(Qt::darkGreen);
        QVERIFY(QDir().mkpath(icons) && admin.save(icons + QStringLiteral("/kim.face.icon"), "PNG"));
    }

    // Two accounts: the screen lists them with their faces.
    QProcessEnvironment environment = Daemon::greeterEnvironment(root.path());
    QVERIFY(useUserDatabase(&environment, root.path(),
        "kim:x:1000:100:Kim:" + QFile::encodeName(home) + ":/bin/bash\n"
            + "lea:x:1001:100:Lea:" + QFile::encodeName(root.filePath(QStringLiteral("home/lea"))) + ":/bin/bash\n"));

    Daemon daemon;
    QVERIFY2(daemon.start(greeterProgram, QStringList(), environment), qPrintable(daemon.lastError()));
    QVERIFY2(daemon.waitFor(Daemon::Connect), qPrintable(daemon.lastError()));
    // Before the face was read as untrusted, a pipe kept the screen black for ever and the huge
    // picture for seconds: now the window comes as soon as with any other face.
    QVERIFY2(QTest::qWaitFor(
                 [] {
                     return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("vestibule-lightdm-greeter") });
                 },
                 5000),
        daemon.output().constData());
    QTest::qWait(1000);
    const int magenta = ScreenPixels::magentaPixels();
    daemon.stop();
    const bool reported = daemon.output().contains("the face of kim is not shown");
    QVERIFY2(reported == (kind != QLatin1String("valid") && kind != QLatin1String("valid admin")),
        daemon.output().constData());
    if (shown)
        QVERIFY2(magenta > 500, qPrintable(QString::number(magenta)));
    else
        QCOMPARE(magenta, 0);
}

void LightDmGreeterTest::waitsForNothing_data()
{
    QTest::addColumn<QString>("directory"); ///< each entry's delay in ms, or "never"
    QTest::addColumn<bool>("silentBus"); ///< AccountsService and logind own their names and never answer
    QTest::addColumn<QByteArray>("dmrc"); ///< the local user kim's ~/.dmrc: none when empty, "fifo" a named pipe
    QTest::addColumn<QStringList>("script");

    const auto logIn = [](const QStringList& choose, const QString& user, const QString& session) {
        return choose
            + QStringList { QStringLiteral("type Secret-Pass1"), QStringLiteral("key Return"),
                  QStringLiteral("expect authenticate ") + user, QStringLiteral("prompt secret Password: "),
                  QStringLiteral("expect answer Secret-Pass1"), QStringLiteral("end ok"),
                  QStringLiteral("expect session ") + session };
    };
    // Nobody local: the screen asks for a name, which the directory knows.
    const QStringList typed = logIn({ QStringLiteral("type user07"), QStringLiteral("key Tab") },
        QStringLiteral("user07"), QStringLiteral("plasma"));
    QTest::newRow("directory never answers") << QStringLiteral("never") << false << QByteArray() << typed;
    QTest::newRow("directory answers in 50 ms an entry") << QStringLiteral("50") << false << QByteArray() << typed;
    QTest::newRow("AccountsService and logind silent") << QString() << true << QByteArray() << typed;
    // The one local account is chosen; its last session comes from its home, read on the side.
    QTest::newRow("last session from ~/.dmrc")
        << QString() << false << QByteArray("[Desktop]\nSession=xfce\n")
        << logIn({ QStringLiteral("wait 500") }, QStringLiteral("kim"), QStringLiteral("xfce"));
    QTest::newRow("~/.dmrc a named pipe")
        << QString() << false << QByteArray("fifo")
        << logIn({ QStringLiteral("wait 500") }, QStringLiteral("kim"), QStringLiteral("plasma"));
}

/**
 * The screen comes and takes keys while a directory, the services on the bus or a user's
 * files keep it waiting, and the user logs in. The first frame's delay is the benchmark's to
 * measure; here the GUI thread must never stall.
 */
void LightDmGreeterTest::waitsForNothing()
{
    QFETCH(QString, directory);
    QFETCH(bool, silentBus);
    QFETCH(QByteArray, dmrc);
    QFETCH(QStringList, script);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QByteArray people;
    for (int i = 1; i <= 25; ++i) {
        people += QStringLiteral("user%1:x:%2:100:User %1:/nonexistent/user%1:/bin/bash\n")
                      .arg(i, 2, 10, QLatin1Char('0'))
                      .arg(2000 + i)
                      .toUtf8();
    }
    QByteArray local;
    if (!dmrc.isEmpty()) {
        const QString home = root.filePath(QStringLiteral("home/kim"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray path = QFile::encodeName(home + QStringLiteral("/.dmrc"));
        QFile file(home + QStringLiteral("/.dmrc"));
        QVERIFY(dmrc == "fifo" ? mkfifo(path.constData(), 0644) == 0
                               : file.open(QIODevice::WriteOnly) && file.write(dmrc) == dmrc.size());
        local = "kim:x:1000:100:Kim:" + QFile::encodeName(home) + ":/bin/bash\n";
    }
    QProcessEnvironment environment = Daemon::greeterEnvironment(root.path());
    QVERIFY(useUserDatabase(&environment, root.path(), local, people));
    if (!directory.isEmpty()) {
        environment.insert(QStringLiteral("LD_PRELOAD"),
            QStringLiteral(SLOW_GETPWENT_LIBRARY ":") + environment.value(QStringLiteral("LD_PRELOAD")));
        environment.insert(QStringLiteral("SLOW_GETPWENT_MS"), directory);
    }
    m_bus.reset();
    if (silentBus) {
        m_bus = std::make_unique<PrivateSystemBus>();
        QVERIFY(m_bus->start());
        for (const char* name : { "org.freedesktop.login1", "org.freedesktop.Accounts" })
            QVERIFY(
                m_bus->startStandIn(QStringLiteral(FAKE_LOGIN1), QLatin1String(name), { QStringLiteral("*=silent") }));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), PrivateSystemBus::address());
    }

    Daemon daemon;
    daemon.setHints({ qMakePair(QStringLiteral("default-session"), QStringLiteral("plasma")) });
    QVERIFY2(daemon.start(greeterProgram, QStringList(), environment), qPrintable(daemon.lastError()));
    QVERIFY2(daemon.waitFor(Daemon::Connect), qPrintable(daemon.lastError()));
    const unsigned long window = greeterWindow(10000);
    QVERIFY2(window, daemon.output().constData());
    // A blocked GUI thread waits seconds here (a D-Bus timeout) or for ever (the directory).
    const int longest = EventLoopProbe::longestWait(window, 2000);
    qInfo("longest wait of the GUI thread: %d ms", longest);
    QVERIFY2(longest >= 0 && longest < 1000, qPrintable(QString::number(longest)));

    if (silentBus) {
        // A logind that answers takes the name: the power buttons come in the bottom right
        // quarter, where nothing else moves (the clock and the text cursor are elsewhere).
        const auto corner = [] {
            const QImage screen = ScreenPixels::screenImage();
            return screen.copy(screen.width() / 2, screen.height() * 3 / 4, screen.width() / 2, screen.height() / 4);
        };
        const QImage before = corner();
        QVERIFY(m_bus->startStandIn(
            QStringLiteral(FAKE_LOGIN1), QStringLiteral("org.freedesktop.login1"), { QStringLiteral("*=yes") }));
        QVERIFY2(QTest::qWaitFor([&] { return corner() != before; }, 10000), daemon.output().constData());
    }
    for (const QString& step : qAsConst(script))
        QVERIFY2(run(daemon, step), qPrintable(step + QStringLiteral("\n") + QString::fromUtf8(daemon.output())));
    // A daemon that goes away ends its greeter, which otherwise polled the closed pipe for ever.
    daemon.hangUp();
    QVERIFY2(daemon.waitForFinished(5000), daemon.output().constData());
    QVERIFY(daemon.output().contains("the LightDM daemon has gone"));
    m_bus.reset();
}

void LightDmGreeterTest::numLockAtStart_data()
{
    QTest::addColumn<QByteArray>("setting"); ///< the [Greeter] group's numlock= line
    QTest::addColumn<bool>("before"); ///< Num Lock locked when the greeter starts
    QTest::addColumn<bool>("after"); ///< locked once its window shows
    QTest::addColumn<QByteArray>("complaint"); ///< on standard error; nothing when empty

    QTest::newRow("on") << QByteArray("numlock=on") << false << true << QByteArray();
    QTest::newRow("off") << QByteArray("numlock=off") << true << false << QByteArray();
    QTest::newRow("keep") << QByteArray("numlock=keep") << true << true << QByteArray();
    QTest::newRow("not set") << QByteArray() << true << true << QByteArray();
    QTest::newRow("unknown word, kept") << QByteArray("numlock=yes") << true << true
                                        << QByteArray("numlock=yes is none of on, off and keep");
}

/// Num Lock as the greeter's file asks, already when its window first shows, read through XKB.
void LightDmGreeterTest::numLockAtStart()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(QByteArray, complaint);

    Display* display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const unsigned int mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    const auto lock = [&](bool on) {
        XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
        XSync(display, False);
    };
    const auto locked = [&] {
        XkbStateRec state = {};
        XkbGetState(display, XkbUseCoreKbd, &state);
        return (state.locked_mods & mask) != 0;
    };
    // The next test meets the server as the others left it.
    const auto restore = qScopeGuard([&] {
        lock(false);
        XCloseDisplay(display);
    });
    QVERIFY(mask != 0);
    lock(before);
    QCOMPARE(locked(), before);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString config = root.filePath(QStringLiteral("greeter.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[Greeter]\n" + setting + "\n") > 0);
    file.close();
    QProcessEnvironment environment = Daemon::greeterEnvironment(root.path());
    QVERIFY(useUserDatabase(&environment, root.path(), "kim:x:1000:100:Kim:/nonexistent:/bin/bash\n"));

    Daemon daemon;
    QVERIFY2(daemon.start(greeterProgram, { QStringLiteral("--config"), config }, environment),
        qPrintable(daemon.lastError()));
    QVERIFY2(daemon.waitFor(Daemon::Connect), qPrintable(daemon.lastError()));
    QVERIFY2(greeterWindow(10000), daemon.output().constData());
    QCOMPARE(locked(), after);
    daemon.stop();
    if (complaint.isEmpty())
        QVERIFY2(!daemon.output().contains("numlock"), daemon.output().constData());
    else
        QVERIFY2(daemon.output().contains(complaint), daemon.output().constData());
}

QTEST_GUILESS_MAIN(LightDmGreeterTest)
#include "tst_lightdmgreeter.moc"
