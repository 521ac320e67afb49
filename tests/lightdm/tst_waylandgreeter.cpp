// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The greeter as LightDM's Wayland greeter session: started with --wayland against the daemon
// double, it runs headless sway with the configuration the package ships, as an unprivileged
// user. Every output must show the screen (the form on the first, a background on the others,
// also on one plugged in later; the form moves when its output is pulled out), typed text must
// survive output changes, each output must be drawn at its own scale, the keyboard's layout and
// Caps Lock must show and the layout button switch through the compositor, and the greeter and
// its compositor must end together whichever of them is ended.
#include "GreeterCompositor.h"
#include "LightDmDaemonDouble.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <sys/types.h>
#include <tuple>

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

/// Where two pictures of one size differ.
QRect changedArea(const QImage& one, const QImage& other)
{
    QRect area;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

/// The compositor the greeter @p greeter started: its only child.
pid_t compositorOf(qint64 greeter)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(greeter));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(QString::fromLatin1(children.readAll()).section(QLatin1Char(' '), 0, 0).toInt());
}

/// The share of pixels of two pictures of one size that differ to the eye (0 to 1).
double difference(const QImage& one, const QImage& other)
{
    if (one.size() != other.size() || one.isNull())
        return 1;
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)) })
                > 12;
        }
    }
    return double(differing) / (qint64(a.width()) * a.height());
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
    /// Starts the greeter in its compositor with @p outputs outputs (which can be unplugged when
    /// @p nested); the compositor in @p compositor.
    bool startGreeter(
        Daemon& daemon, GreeterCompositor& compositor, int outputs, QString runtime = QString(), bool nested = false);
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

bool WaylandGreeterTest::startGreeter(
    Daemon& daemon, GreeterCompositor& compositor, int outputs, QString runtime, bool nested)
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
    if (nested && !compositor.nestInHost(environment, runtime, outputs)) {
        qWarning("the host compositor did not start");
        return false;
    }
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
    QVERIFY(startGreeter(daemon, compositor, 2, QString(), true));
    const QString first = QStringLiteral("WL-1");
    const QString second = QStringLiteral("WL-2");
    const QString third = QStringLiteral("WL-3");
    const auto covered = [&compositor](const QString& output) {
        const QImage image = compositor.shoot(output);
        return !image.isNull() && !GreeterCompositor::isUniform(image);
    };

    // The form on the first output, a background on the second; sway's own grey on neither.
    QImage form;
    QImage background;
    QVERIFY(QTest::qWaitFor(
        [&] {
            form = compositor.shoot(first);
            background = compositor.shoot(second);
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
    const QImage english = bottomBar(compositor.shoot(first));
    QCOMPARE(amberPixels(compositor.shoot(first)), 0);
    QVERIFY(send("group 1"));
    QImage russian;
    QVERIFY(QTest::qWaitFor(
        [&] {
            russian = bottomBar(compositor.shoot(first));
            return russian != english;
        },
        3000));
    QVERIFY(send("caps on"));
    QVERIFY(QTest::qWaitFor([&] { return amberPixels(compositor.shoot(first)) > 50; }, 3000));
    keep(compositor.shoot(first), QStringLiteral("wayland-russian-caps-lock"));
    QVERIFY(send("caps off"));
    QVERIFY(send("group 0"));
    QVERIFY(QTest::qWaitFor([&] { return bottomBar(compositor.shoot(first)) == english; }, 3000));
    // The layout button switches through the compositor: a click where the layout shows.
    const auto pointer = [&](const char* verb, const QPoint& at) {
        return send(QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(QLatin1String(verb))
                        .arg(at.x())
                        .arg(at.y())
                        .arg(form.width() + background.width())
                        .arg(form.height())
                        .toLatin1());
    };
    QVERIFY(pointer("click", changedArea(english, russian).center() + QPoint(0, form.height() * 85 / 100)));
    QVERIFY(pointer("point", QPoint(0, 0)));
    QVERIFY(QTest::qWaitFor([&] { return bottomBar(compositor.shoot(first)) == russian; }, 3000));
    QVERIFY(send("group 0"));
    keyboard.closeWriteChannel();
    keyboard.waitForFinished(5000);

    // A password typed while outputs come and go: one plugged in gets a background, the form
    // leaves one pulled out for the first left, and every key lands in the same field.
    QVERIFY(compositor.type(QStringLiteral("kim")));
    QVERIFY(compositor.keys({ QStringLiteral("Tab") }));
    QVERIFY(compositor.type(QStringLiteral("Plug-")));
    QElapsedTimer changed;
    changed.start();
    QVERIFY(compositor.sway(QStringLiteral("create_output")));
    QVERIFY(QTest::qWaitFor([&] { return covered(third); }, 5000));
    qInfo("a plugged-in output was covered after %lld ms", changed.elapsed());
    QVERIFY(compositor.type(QStringLiteral("Play7")));
    changed.restart();
    QVERIFY(compositor.unplug(first));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage image = compositor.shoot(second);
            return !image.isNull() && !GreeterCompositor::isUniform(image) && image != background;
        },
        5000));
    qInfo("the form was on the next output %lld ms after its own was unplugged", changed.elapsed());
    QVERIFY(compositor.waitForFocusedWindow());
    QVERIFY(covered(third));
    QVERIFY(compositor.type(QStringLiteral("Un")));
    QVERIFY(compositor.keys({ QStringLiteral("Return") }));
    QVERIFY2(daemon.waitFor(Daemon::Authenticate), qPrintable(daemon.lastError()));
    QVERIFY(daemon.prompt(daemon.latestSequence(), QStringLiteral("kim"), { { 1, QStringLiteral("Password: ") } }));
    Daemon::Message answer;
    QVERIFY2(daemon.waitFor(Daemon::ContinueAuthentication, &answer), qPrintable(daemon.lastError()));
    QCOMPARE(answer.strings.value(0), QStringLiteral("Plug-Play7Un"));

    // Each output at its own scale: at 2 a background and the form are drawn with twice the
    // pixels, not enlarged (the background as many pixels as before, so the same picture), and
    // the other output stays covered when sway moves it aside.
    QVERIFY(GreeterCompositor::fineDetail(compositor.shoot(second)) > 0.002);
    for (const auto& [output, other, name] : { std::make_tuple(third, second, QStringLiteral("background")),
             std::make_tuple(second, third, QStringLiteral("form")) }) {
        const QImage before = compositor.shoot(output);
        QVERIFY(compositor.sway(QStringLiteral("output %1 scale 2").arg(output)));
        QImage scaled;
        const auto sharp = [&] {
            scaled = compositor.shoot(output);
            return GreeterCompositor::fineDetail(scaled) > 0.002
                && (output == second || difference(scaled, before) < 0.01);
        };
        QVERIFY2(QTest::qWaitFor(sharp, 5000),
            qPrintable(QStringLiteral("%1: detail %2, changed %3")
                           .arg(name)
                           .arg(GreeterCompositor::fineDetail(scaled))
                           .arg(difference(scaled, before))));
        keep(scaled, QStringLiteral("wayland-%1-scale-2").arg(name));
        QVERIFY2(QTest::qWaitFor([&] { return covered(other); }, 3000), qPrintable(other));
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
