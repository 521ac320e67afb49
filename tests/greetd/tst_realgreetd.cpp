// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The greeter as Debian's own greetd runs it: greetd started with a configuration of the
// test's own, its PAM services and users through pam_wrapper and nss_wrapper, the greeter
// under headless sway as its greeter user, a password typed by keys, and the session greetd
// starts leaving a marker. greetd comes from $VESTIBULE_GREETD (scripts/test unpacks Debian's
// package there) or the PATH.
#include "GreeterCompositor.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{

QString greetdProgram()
{
    // A set but non-executable VESTIBULE_GREETD yields an empty string, so the test skips instead
    // of looking anywhere else.
    const QString given = qEnvironmentVariable("VESTIBULE_GREETD");
    if (!given.isEmpty())
        return QFileInfo(given).isExecutable() ? given : QString();
    // With a path list given, findExecutable looks for greetd in /usr/sbin.
    return QStandardPaths::findExecutable(QStringLiteral("greetd"), { QStringLiteral("/usr/sbin") });
}

} // namespace

class RealGreetdTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void logsIn();
};

void RealGreetdTest::logsIn()
{
    const QString greetd = greetdProgram();
    if (greetd.isEmpty())
        QSKIP("greetd is not here: scripts/test unpacks Debian's package into the build directory");
    if (geteuid() != 0)
        QSKIP("greetd starts its greeter and sessions as other users, which needs root");
    if (!GreeterCompositor::missingTools().isEmpty())
        QSKIP(qPrintable(GreeterCompositor::missingTools() + QStringLiteral(" is not installed")));
    // pam_wrapper's modules, pam_matrix.so among them, are looked for in a pam_wrapper directory
    // beside the preloaded library.
    const QString wrappers = QFileInfo(QStringLiteral(PAM_WRAPPER_LIBRARY)).path() + QStringLiteral("/pam_wrapper");
    if (!QFile::exists(wrappers + QStringLiteral("/pam_matrix.so")))
        QSKIP("pam_wrapper's modules are not installed");

    // The greeter is nobody, anna a user of her own; her home is the test's.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = dir.path();
    // Owner rwx and others execute only: the greeter (uid 65534) and anna (65533) can pass through
    // base to their own directories and files, but cannot list it.
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    const QString home = base + QStringLiteral("/home");
    const QString runtime = base + QStringLiteral("/run");
    const QString marker = home + QStringLiteral("/started");
    const QString root = base + QStringLiteral("/root");
    // greetd asks PAM for "greetd" where /etc/pam.d/greetd exists, else for "login".
    const QByteArray stack = "auth required " + QFile::encodeName(wrappers) + "/pam_matrix.so passdb="
        + QFile::encodeName(base) + "/passdb\naccount required pam_permit.so\npassword required pam_permit.so\n"
        + "session required pam_permit.so\n";
    // Every stage of the greeter's stack is pam_permit, so the greeter user gets through with no
    // password.
    const QByteArray greeterStack = "auth required pam_permit.so\naccount required pam_permit.so\n"
                                    "password required pam_permit.so\nsession required pam_permit.so\n";
    // This string goes between double quotes in config.toml, so it must hold no double quote. The
    // WLR_ variables give the compositor one headless output, no input devices and the pixman
    // software renderer.
    const QString command = QStringLiteral("env XDG_RUNTIME_DIR=%1 VESTIBULE_SYSTEM_ROOT=%2 WLR_BACKENDS=headless "
                                           "WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "
                                           "LC_CTYPE=C.UTF-8 %3 --wayland")
                                .arg(runtime, root, QStringLiteral(GREETER_PROGRAM));
    // nss_wrapper's users: the greeter has uid 65534, anna has 65533, and both have gid 65534, the
    // nogroup written next. anna's home is where her session writes the marker.
    QVERIFY(TestFiles::write(base + QStringLiteral("/passwd"),
        QStringLiteral("greeter:x:65534:65534:Greeter:/nonexistent:/bin/sh\nanna:x:65533:65534:Anna:%1:/bin/sh\n")
            .arg(home)
            .toUtf8()));
    QVERIFY(TestFiles::write(base + QStringLiteral("/group"), "nogroup:x:65534:\n"));
    // pam_matrix's passdb takes one user:password:service line per service, so anna's password is
    // given for both services the stack is written under.
    QVERIFY(TestFiles::write(base + QStringLiteral("/passdb"), "anna:Anna-Pass1:login\nanna:Anna-Pass1:greetd\n"));
    for (const char* service : { "greetd", "login" })
        QVERIFY(TestFiles::write(base + QStringLiteral("/pam.d/") + QLatin1String(service), stack));
    QVERIFY(TestFiles::write(base + QStringLiteral("/pam.d/greetd-greeter"), greeterStack));
    // vt = "none" keeps greetd off the virtual terminals. The default session runs the command
    // above as the greeter user.
    QVERIFY(TestFiles::write(base + QStringLiteral("/config.toml"),
        QStringLiteral("[terminal]\nvt = \"none\"\n[default_session]\ncommand = \"%1\"\nuser = \"greeter\"\n")
            .arg(command)
            .toUtf8()));
    // The machine the greeter sees: nobody to list, so it asks for a name; one Wayland session,
    // whose start leaves the marker.
    QVERIFY(TestFiles::write(root + QStringLiteral("/etc/passwd"), "root:x:0:0:root:/root:/bin/bash\n"));
    // The session's Exec is the script in base. The desktop file's name, marker, comes back as
    // XDG_SESSION_DESKTOP in the check at the end.
    QVERIFY(TestFiles::write(root + QStringLiteral("/usr/share/wayland-sessions/marker.desktop"),
        QStringLiteral("[Desktop Entry]\nName=Marker\nExec=%1/session\n").arg(base).toUtf8()));
    QVERIFY(TestFiles::writeScript(base + QStringLiteral("/session"),
        QStringLiteral("echo \"$XDG_SESSION_TYPE $XDG_SESSION_DESKTOP $(id -u)\" > %1\n").arg(marker).toUtf8()));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    // a+rX lets the greeter and anna read these files and search their directories. Exit codes are
    // not checked here; a bad result shows up later as a failed login or a missing marker.
    for (const QString& path : QStringList { base + QStringLiteral("/passwd"), base + QStringLiteral("/group"), root })
        QProcess::execute(QStringLiteral("chmod"), { QStringLiteral("-R"), QStringLiteral("a+rX"), path });
    // The session script runs as anna (65533), so she must own the directory it writes the marker
    // into.
    QProcess::execute(QStringLiteral("chown"), { QStringLiteral("65533:65534"), home });
    // The greeter's compositor runs as 65534 and creates its Wayland socket in this runtime
    // directory.
    QProcess::execute(QStringLiteral("chown"), { QStringLiteral("65534:65534"), runtime });

    // greetd passes this environment on, so the preload makes its PAM calls and user lookups read
    // the test's pam.d, passwd and group instead of the system's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"),
        QStringLiteral(PAM_WRAPPER_LIBRARY) + QLatin1Char(':') + QStringLiteral(NSS_WRAPPER_LIBRARY));
    environment.insert(QStringLiteral("PAM_WRAPPER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), base + QStringLiteral("/pam.d"));
    environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), base + QStringLiteral("/passwd"));
    environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), base + QStringLiteral("/group"));
    QProcess daemon;
    daemon.setProcessEnvironment(environment);
    // Merged channels make readAll return greetd's stdout and stderr together; both failure
    // messages below print that output.
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(greetd, { QStringLiteral("--config"), base + QStringLiteral("/config.toml") });
    QVERIFY2(daemon.waitForStarted(), qPrintable(daemon.errorString()));
    // The guard also runs when a QVERIFY returns early. It asks greetd to terminate, waits up to 5
    // s, then kills it and waits again.
    const auto stopDaemon = qScopeGuard([&daemon] {
        daemon.terminate();
        if (!daemon.waitForFinished(5000))
            daemon.kill();
        daemon.waitForFinished();
    });

    GreeterCompositor compositor;
    // The compositor is found through the socket in the runtime directory. A focused window means
    // the greeter is ready for keys.
    QVERIFY2(compositor.waitForCompositor(runtime) && compositor.waitForFocusedWindow(), daemon.readAll().constData());
    // The fake root lists only root, so the greeter asks for a name. Tab moves to the password
    // field; the name, Tab, password and Return must come in this order.
    QVERIFY(compositor.type(QStringLiteral("anna")));
    QVERIFY(compositor.keys({ QStringLiteral("Tab") }));
    QVERIFY(compositor.type(QStringLiteral("Anna-Pass1")));
    QVERIFY(compositor.keys({ QStringLiteral("Return") }));
    // The marker appears only after greetd has authenticated anna and started her session; the
    // wait allows up to 20 s.
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000), daemon.readAll().constData());
    QFile started(marker);
    QVERIFY(started.open(QIODevice::ReadOnly));
    // Expected, for example: XDG_SESSION_TYPE wayland, desktop marker from the desktop file, and
    // anna's uid 65533.
    QCOMPARE(started.readAll(), QByteArray("wayland marker 65533\n"));
}

QTEST_GUILESS_MAIN(RealGreetdTest)
#include "tst_realgreetd.moc"
