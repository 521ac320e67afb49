// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The greeter as LightDM's Wayland greeter session: started with --wayland against the daemon
// double, it runs headless sway with the configuration the package ships, as an unprivileged
// user. Every output must show the screen (the form on the first, a background on the others,
// also on one plugged in later), typed text must survive an output change, each output must be
// drawn at its own scale, the keyboard's layout and Caps Lock must show, and the greeter and
// its compositor must end together whichever of them is ended.
#include "GreeterCompositor.h"
#include "LightDmDaemonDouble.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using Daemon = LightDmDaemonDouble;

namespace
{

/// The pixels of Caps Lock's warning, which is drawn in amber and nothing else on the screen is.
int amberPixels(const QImage& image)
{
    int count = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor colour(pixels.pixel(x, y));
            count += colour.red() > 200 && colour.green() > 140 && colour.green() < 210 && colour.blue() < 110;
        }
    }
    return count;
}

/// The bottom bar of an output, where the layout shows.
QImage bottomBar(const QImage& image)
{
    return image.copy(0, image.height() * 85 / 100, image.width() / 3, image.height() * 15 / 100);
}

/// The compositor the greeter @p greeter started: its only child.
pid_t compositorOf(qint64 greeter)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(greeter));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(QString::fromLatin1(children.readAll()).section(QLatin1Char(' '), 0, 0).toInt());
}

bool processGone(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    return !status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ");
}

} // namespace

class WaylandGreeterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyOutputCovered();
    void endsTogether_data();
    void endsTogether();

private:
    /// Starts the greeter in its compositor with @p outputs outputs; the compositor in @p compositor.
    bool startGreeter(Daemon& daemon, GreeterCompositor& compositor, int outputs, QString runtime = QString());
    void keep(const QImage& image, const QString& name) const;

    QTemporaryDir m_runtime;
};

void WaylandGreeterTest::initTestCase()
{
    const QString missing = GreeterCompositor::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    QVERIFY(m_runtime.isValid());
    // The greeter's user reaches its runtime directories through this one.
    QFile::setPermissions(
        m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

bool WaylandGreeterTest::startGreeter(Daemon& daemon, GreeterCompositor& compositor, int outputs, QString runtime)
{
    if (runtime.isEmpty()) {
        static int runs = 0;
        runtime = m_runtime.path() + QStringLiteral("/run%1").arg(++runs);
        QDir().mkpath(runtime);
    }
    QProcessEnvironment environment = Daemon::greeterEnvironment(runtime);
    // The default wallpaper, as installed: a picture with detail at every scale.
    environment.insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), QStringLiteral(BUILD_SYSTEM_ROOT));
    QString program = QStringLiteral(GREETER_PROGRAM);
    QStringList arguments { QStringLiteral("--wayland") };
    GreeterCompositor::prepare(environment, runtime, outputs, program, arguments);
    daemon.setHints({ { QStringLiteral("hide-users"), QStringLiteral("true") },
        { QStringLiteral("default-session"), QStringLiteral("plasma") } });
    if (!daemon.start(program, arguments, environment) || !daemon.waitFor(Daemon::Connect)) {
        qWarning("%s", qPrintable(daemon.lastError()));
        return false;
    }
    if (!compositor.waitForCompositor(runtime) || !compositor.waitForFocusedWindow()) {
        qWarning("no focused greeter window in its compositor: %s", daemon.output().constData());
        return false;
    }
    return true;
}

/// With VESTIBULE_SCREENSHOT_DIR set, keeps @p image there for a person to look at.
void WaylandGreeterTest::keep(const QImage& image, const QString& name) const
{
    const QString dir = qEnvironmentVariable("VESTIBULE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void WaylandGreeterTest::everyOutputCovered()
{
    Daemon daemon;
    GreeterCompositor compositor;
    QVERIFY(startGreeter(daemon, compositor, 2));

    // The form on the first output, a background on the second; sway's own grey on neither.
    QImage form;
    QImage background;
    QVERIFY(QTest::qWaitFor(
        [&] {
            form = compositor.shoot(QStringLiteral("HEADLESS-1"));
            background = compositor.shoot(QStringLiteral("HEADLESS-2"));
            return !form.isNull() && !background.isNull() && !GreeterCompositor::isUniform(background);
        },
        5000));
    keep(form, QStringLiteral("wayland-form"));
    keep(background, QStringLiteral("wayland-background"));
    QVERIFY(!GreeterCompositor::isUniform(form));
    QVERIFY(form != background);

    // The keyboard the compositor sends: its layout in the bar, Caps Lock over the field.
    QProcess keyboard;
    compositor.start(keyboard, QStringLiteral(VIRTUAL_KEYBOARD), { QStringLiteral("us,ru") });
    const auto send = [&keyboard](const QByteArray& command) {
        keyboard.write(command + '\n');
        return QTest::qWaitFor([&keyboard] { return keyboard.canReadLine() && keyboard.readLine() == "ok\n"; }, 5000);
    };
    QVERIFY(QTest::qWaitFor([&keyboard] { return keyboard.canReadLine() && keyboard.readLine() == "ready\n"; }, 5000));
    QVERIFY(send("group 0"));
    QTest::qWait(300);
    const QImage english = bottomBar(compositor.shoot(QStringLiteral("HEADLESS-1")));
    QCOMPARE(amberPixels(compositor.shoot(QStringLiteral("HEADLESS-1"))), 0);
    QVERIFY(send("group 1"));
    QVERIFY(
        QTest::qWaitFor([&] { return bottomBar(compositor.shoot(QStringLiteral("HEADLESS-1"))) != english; }, 3000));
    QVERIFY(send("caps on"));
    QVERIFY(QTest::qWaitFor([&] { return amberPixels(compositor.shoot(QStringLiteral("HEADLESS-1"))) > 50; }, 3000));
    keep(compositor.shoot(QStringLiteral("HEADLESS-1")), QStringLiteral("wayland-russian-caps-lock"));
    QVERIFY(send("caps off"));
    QVERIFY(send("group 0"));
    QVERIFY(
        QTest::qWaitFor([&] { return bottomBar(compositor.shoot(QStringLiteral("HEADLESS-1"))) == english; }, 3000));
    keyboard.closeWriteChannel();
    keyboard.waitForFinished(5000);

    // Half a password typed, an output plugged in: it gets a background, and the rest of the
    // password goes on where the first half went.
    QVERIFY(compositor.type(QStringLiteral("kim")));
    QVERIFY(compositor.keys({ QStringLiteral("Tab") }));
    QVERIFY(compositor.type(QStringLiteral("Plug-")));
    QElapsedTimer plugged;
    plugged.start();
    QVERIFY(compositor.sway(QStringLiteral("create_output")));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage third = compositor.shoot(QStringLiteral("HEADLESS-3"));
            return !third.isNull() && !GreeterCompositor::isUniform(third);
        },
        5000));
    qInfo("a plugged-in output was covered after %lld ms", plugged.elapsed());
    QVERIFY(compositor.type(QStringLiteral("Play7")));
    QVERIFY(compositor.keys({ QStringLiteral("Return") }));
    QVERIFY2(daemon.waitFor(Daemon::Authenticate), qPrintable(daemon.lastError()));
    QVERIFY(daemon.prompt(daemon.latestSequence(), QStringLiteral("kim"), { { 1, QStringLiteral("Password: ") } }));
    Daemon::Message answer;
    QVERIFY2(daemon.waitFor(Daemon::ContinueAuthentication, &answer), qPrintable(daemon.lastError()));
    QCOMPARE(answer.strings.value(0), QStringLiteral("Plug-Play7"));

    // Each output at its own scale: at 2 a background and the form are drawn with twice the
    // pixels, not enlarged.
    QVERIFY(GreeterCompositor::fineDetail(compositor.shoot(QStringLiteral("HEADLESS-1"))) > 0.002);
    for (const auto& [output, name] : { qMakePair(QStringLiteral("HEADLESS-2"), QStringLiteral("background")),
             qMakePair(QStringLiteral("HEADLESS-1"), QStringLiteral("form")) }) {
        QVERIFY(compositor.sway(QStringLiteral("output %1 scale 2").arg(output)));
        QImage scaled;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         scaled = compositor.shoot(output);
                         return GreeterCompositor::fineDetail(scaled) > 0.002;
                     },
                     5000),
            qPrintable(name + QLatin1Char(' ') + QString::number(GreeterCompositor::fineDetail(scaled))));
        keep(scaled, QStringLiteral("wayland-%1-scale-2").arg(name));
    }
}

void WaylandGreeterTest::endsTogether_data()
{
    QTest::addColumn<bool>("compositorFirst");
    // LightDM ends the greeter session: the greeter ends itself, then its compositor.
    QTest::newRow("greeter ended") << false;
    // The compositor goes away under the greeter, which then has nothing to show on.
    QTest::newRow("compositor ended") << true;
}

void WaylandGreeterTest::endsTogether()
{
    QFETCH(bool, compositorFirst);
    const QString runtime
        = m_runtime.filePath(compositorFirst ? QStringLiteral("compositor") : QStringLiteral("greeter"));
    QVERIFY(QDir().mkpath(runtime));
    Daemon daemon;
    GreeterCompositor compositor;
    QVERIFY(startGreeter(daemon, compositor, 1, runtime));
    const pid_t sway = compositorOf(daemon.processId());
    QVERIFY(sway > 0);

    QElapsedTimer ending;
    ending.start();
    if (compositorFirst) {
        QCOMPARE(::kill(sway, SIGTERM), 0);
        QVERIFY2(daemon.waitForFinished(5000), daemon.output().constData());
    } else {
        daemon.stop();
        QCOMPARE(daemon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(daemon.exitCode(), 0);
    }
    QVERIFY(QTest::qWaitFor([sway] { return processGone(sway); }, 5000));
    qInfo("greeter and compositor ended %lld ms after the first was told", ending.elapsed());
    // A greeter that ended itself leaves nothing of its compositor in the session's runtime
    // directory; one that Qt ended when the compositor vanished leaves an empty directory, which
    // the next greeter removes.
    QDir run(runtime);
    if (compositorFirst) {
        GreeterCompositor again;
        QVERIFY(startGreeter(daemon, again, 1, run.path()));
        daemon.stop();
    }
    const QStringList left = run.entryList({ QStringLiteral("vestibule-*-*") }, QDir::Dirs);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    QVERIFY(run.removeRecursively());
}

QTEST_GUILESS_MAIN(WaylandGreeterTest)
#include "tst_waylandgreeter.moc"
