// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real greeter program on an X server whose monitors come and go under it, as when a
// laptop is docked at the login screen. After every change each live monitor must be
// covered, the login screen must lie on the monitor the rules choose, and it must keep the
// keyboard and what was typed: the login at the end proves the password arrived whole.
#include "LightDmDaemonDouble.h"
#include "PrivateXServer.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using Daemon = LightDmDaemonDouble;

namespace
{

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// The live monitors by output name, as the X server lists them.
QMap<QString, QRect> liveMonitors()
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), { QStringLiteral("--listmonitors") });
    xrandr.waitForFinished(10000);
    QMap<QString, QRect> monitors;
    // " 0: +*DUMMY0 1920/508x1080/286+0+0  DUMMY0"
    static const QRegularExpression line(QStringLiteral(R"(\S+: \+\*?(\S+) (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))"));
    for (const QString& text : QString::fromLatin1(xrandr.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            monitors.insert(match.captured(1),
                QRect(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt()));
    }
    return monitors;
}

/// What the X server shows: the greeter's login window and whether the keyboard is in it.
struct Seen {
    QRect login;
    bool focused = false;
    QStringList black; ///< monitors with a 32×32 block of pure black: the bare root window
};

Window loginWindow(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && XFetchName(display, children[i], &name) && name) {
            if (QByteArray(name) == "vestibule-lightdm-greeter")
                found = children[i];
        }
        if (name)
            XFree(name);
    }
    XFree(children);
    return found;
}

bool blackBlock(XImage* image, const QRect& area)
{
    for (int top = area.top(); top + 32 <= area.bottom() + 1; top += 32) {
        for (int left = area.left(); left + 32 <= area.right() + 1; left += 32) {
            bool black = true;
            for (int y = top; y < top + 32 && black; y += 4) {
                for (int x = left; x < left + 32 && black; x += 4)
                    black = (XGetPixel(image, x, y) & 0xffffff) == 0;
            }
            if (black)
                return true;
        }
    }
    return false;
}

/// Windows come and go while the test looks: one gone between two requests is no failure.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

Seen lookAtScreen(const QMap<QString, QRect>& monitors)
{
    Seen screen;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return screen;
    const auto previousHandler = XSetErrorHandler(ignoreErrors);
    if (const Window login = loginWindow(display)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, login, &attributes))
            screen.login = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        screen.focused = focus == login;
    }
    XWindowAttributes root;
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, root.width, root.height, AllPlanes, ZPixmap);
    for (auto monitor = monitors.begin(); image && monitor != monitors.end(); ++monitor) {
        if (blackBlock(image, monitor.value()))
            screen.black << monitor.key();
    }
    if (image)
        XDestroyImage(image);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    return screen;
}

QPoint pointer()
{
    QPoint where;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return where;
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask))
        where = QPoint(x, y);
    XCloseDisplay(display);
    return where;
}

QString describe(const Seen& screen, const QMap<QString, QRect>& monitors)
{
    QStringList live;
    for (auto monitor = monitors.begin(); monitor != monitors.end(); ++monitor)
        live << QStringLiteral("%1 %2,%3 %4x%5")
                    .arg(monitor.key())
                    .arg(monitor->x())
                    .arg(monitor->y())
                    .arg(monitor->width())
                    .arg(monitor->height());
    return QStringLiteral("monitors [%1]; login window %2,%3 %4x%5%6; uncovered [%7]")
        .arg(live.join(QStringLiteral("; ")))
        .arg(screen.login.x())
        .arg(screen.login.y())
        .arg(screen.login.width())
        .arg(screen.login.height())
        .arg(screen.focused ? QStringLiteral(", focused") : QStringLiteral(", without the keyboard"))
        .arg(screen.black.join(QStringLiteral(", ")));
}

} // namespace

class MonitorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void plugging_data();
    void plugging();

private:
    /// Waits until the login window fills @p output alone with the keyboard and every monitor is covered.
    bool settlesOn(const QString& output, const QString& step);

    std::unique_ptr<PrivateXServer> m_xserver;
};

void MonitorsTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    m_xserver = std::make_unique<PrivateXServer>(PrivateXServer::Kind::Monitors);
    QVERIFY2(m_xserver->isRunning(), "no X server with the dummy driver (xserver-xorg-video-dummy)");
    QVERIFY(m_xserver->addMode(QStringLiteral("DUMMY1"), QSize(1920, 1080)));
    QVERIFY(m_xserver->addMode(QStringLiteral("DUMMY1"), QSize(2560, 1440)));
    QVERIFY(m_xserver->addMode(QStringLiteral("DUMMY2"), QSize(1280, 1024)));
}

void MonitorsTest::cleanupTestCase()
{
    m_xserver.reset();
}

bool MonitorsTest::settlesOn(const QString& output, const QString& step)
{
    QMap<QString, QRect> monitors;
    Seen screen;
    const auto settled = [&] {
        monitors = liveMonitors();
        screen = lookAtScreen(monitors);
        return monitors.value(output) == screen.login && screen.focused && screen.black.isEmpty();
    };
    if (QTest::qWaitFor(settled, 5000))
        return true;
    qWarning("%s: not on %s alone: %s", qPrintable(step), qPrintable(output), qPrintable(describe(screen, monitors)));
    return false;
}

void MonitorsTest::plugging_data()
{
    QTest::addColumn<QString>("config"); ///< the [Greeter] group's lines
    /**
     * "start" (the greeter starts), "xrandr ARGS", "type TEXT", "pointer X Y" (the pointer moves
     * there), "rest X Y" (and stays longer than the login screen takes to follow it); "=> OUTPUT"
     * after a step: the login screen's monitor once it is done, or "nothing" when no monitor is left.
     */
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("said"); ///< on standard error

    const auto on = [](const QString& output, const QString& mode, const QString& position) {
        return QStringLiteral("--output %1 --mode %2 --pos %3").arg(output, mode, position);
    };
    QTest::newRow("dock, undock, mirror, primary")
        << QString()
        << QStringList { QStringLiteral("start => DUMMY0"), QStringLiteral("type Half-"),
               QStringLiteral("xrandr --output DUMMY0 --off => DUMMY1"),
               QStringLiteral("xrandr %1 --primary --output DUMMY1 --right-of DUMMY0 => DUMMY0")
                   .arg(on(QStringLiteral("DUMMY0"), QStringLiteral("1920x1080"), QStringLiteral("0x0"))),
               QStringLiteral("xrandr %1 --right-of DUMMY1 => DUMMY0")
                   .arg(on(QStringLiteral("DUMMY2"), QStringLiteral("1280x1024"), QStringLiteral("0x0"))),
               QStringLiteral("xrandr --output DUMMY2 --primary => DUMMY2"),
               QStringLiteral("xrandr --output DUMMY1 --mode 1920x1080 --same-as DUMMY0 => DUMMY2"),
               QStringLiteral("xrandr --output DUMMY1 --off --output DUMMY2 --off => DUMMY0"),
               QStringLiteral("xrandr --output DUMMY0 --off => nothing"),
               QStringLiteral("xrandr %1 --primary => DUMMY0")
                   .arg(on(QStringLiteral("DUMMY0"), QStringLiteral("1920x1080"), QStringLiteral("0x0"))),
               QStringLiteral("type and-Half") }
        << QString();
    // The login monitor comes back at 0,0 over the other, a third monitor beside the smaller one
    // overlaps the larger, then one overlaps both on either side, then a mirror overlaps a third.
    QTest::newRow("overlapping monitors")
        << QString()
        << QStringList { QStringLiteral("start => DUMMY0"), QStringLiteral("type Half-"),
               QStringLiteral("xrandr --output DUMMY0 --off => DUMMY1"),
               QStringLiteral("xrandr %1 --output DUMMY1 --pos 0x0 => DUMMY0")
                   .arg(on(QStringLiteral("DUMMY0"), QStringLiteral("1920x1080"), QStringLiteral("0x0"))),
               QStringLiteral("xrandr %1 => DUMMY0")
                   .arg(on(QStringLiteral("DUMMY2"), QStringLiteral("1280x1024"), QStringLiteral("1366x0"))),
               QStringLiteral("xrandr --output DUMMY1 --pos 1000x0 => DUMMY0"),
               QStringLiteral("xrandr --output DUMMY1 --primary => DUMMY1"),
               QStringLiteral(
                   "xrandr --output DUMMY0 --primary --output DUMMY1 --mode 1920x1080 --same-as DUMMY0 => DUMMY0"),
               QStringLiteral("type and-Half") }
        << QString();
    QTest::newRow("active-monitor") << QStringLiteral("active-monitor=HDMI-9;DUMMY1")
                                    << QStringList { QStringLiteral("start => DUMMY1"), QStringLiteral("type Half-"),
                                           QStringLiteral("xrandr --output DUMMY1 --off => DUMMY0"),
                                           QStringLiteral("xrandr %1 --right-of DUMMY0 => DUMMY1")
                                               .arg(on(QStringLiteral("DUMMY1"), QStringLiteral("1366x768"),
                                                   QStringLiteral("0x0"))),
                                           QStringLiteral("type and-Half") }
                                    << QStringLiteral("active-monitor names HDMI-9, which is no live output");
    // The login screen goes where the pointer comes to rest.
    QTest::newRow("login follows the pointer")
        << QStringLiteral("login-follows-pointer=true")
        << QStringList { QStringLiteral("start => DUMMY0"), QStringLiteral("type Half-"),
               QStringLiteral("pointer 2500 300 => DUMMY1"), QStringLiteral("pointer 200 200 => DUMMY0"),
               // Over two monitors at once the pointer is on the login screen's: it stays.
               QStringLiteral("xrandr --output DUMMY1 --pos 1000x0 => DUMMY0"),
               QStringLiteral("pointer 2200 300 => DUMMY1"), QStringLiteral("rest 1500 300 => DUMMY1"),
               QStringLiteral("type and-Half") }
        << QString();
    // A 166 dpi panel beside a monitor without a size: the screen at twice the scale on the panel.
    QTest::newRow("scale per monitor")
        << QStringLiteral("active-monitor=DUMMY1\nscale=auto")
        << QStringList { QStringLiteral("xrandr --output DUMMY1 --off"),
               QStringLiteral("xrandr --output DUMMY1 --set WIDTH_MM 392 --set HEIGHT_MM 220"),
               QStringLiteral("xrandr %1 => -")
                   .arg(on(QStringLiteral("DUMMY1"), QStringLiteral("2560x1440"), QStringLiteral("1920x0"))),
               QStringLiteral("start => DUMMY1"), QStringLiteral("type Half-"),
               QStringLiteral("xrandr --output DUMMY1 --primary => DUMMY1"),
               QStringLiteral("xrandr --output DUMMY1 --off => DUMMY0"),
               QStringLiteral("xrandr --output DUMMY1 --set WIDTH_MM 0 --set HEIGHT_MM 0"),
               QStringLiteral("type and-Half") }
        << QString();
}

void MonitorsTest::plugging()
{
    QFETCH(QString, config);
    QFETCH(QStringList, steps);
    QFETCH(QString, said);

    // Each row starts from the server's first layout.
    QVERIFY(m_xserver->xrandr(
        { QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"), QStringLiteral("1920x1080"),
            QStringLiteral("--pos"), QStringLiteral("0x0"), QStringLiteral("--primary"), QStringLiteral("--output"),
            QStringLiteral("DUMMY1"), QStringLiteral("--mode"), QStringLiteral("1366x768"), QStringLiteral("--pos"),
            QStringLiteral("1920x0"), QStringLiteral("--output"), QStringLiteral("DUMMY2"), QStringLiteral("--off") }));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString configFile = home.filePath(QStringLiteral("greeter.conf"));
    QFile file(configFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Greeter]\n" + config.toUtf8() + "\n");
    file.close();

    Daemon daemon;
    daemon.setHints({ qMakePair(QStringLiteral("hide-users"), QStringLiteral("true")),
        qMakePair(QStringLiteral("default-session"), QStringLiteral("plasma")) });
    QString typed;
    for (const QString& step : qAsConst(steps)) {
        if (step.startsWith(QLatin1String("type "))) {
            if (typed.isEmpty())
                QVERIFY(xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                    QStringLiteral("kim\t") }));
            typed += step.mid(5);
            QVERIFY(xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), step.mid(5) }));
            continue;
        }
        const QString change = step.section(QStringLiteral(" => "), 0, 0);
        if (change.startsWith(QLatin1String("xrandr ")))
            QVERIFY2(m_xserver->xrandr(change.mid(7).split(QLatin1Char(' '))), qPrintable(step));
        if (change.startsWith(QLatin1String("pointer ")) || change.startsWith(QLatin1String("rest ")))
            QVERIFY(xdotool(QStringList { QStringLiteral("mousemove") }
                + change.section(QLatin1Char(' '), 1).split(QLatin1Char(' '))));
        // What must not happen needs a time: more than the 600 ms the pointer rests before it is followed.
        if (change.startsWith(QLatin1String("rest ")))
            QTest::qWait(1500);
        if (change == QLatin1String("start")) {
            // The pointer starts away from where the login screen will be.
            QVERIFY(xdotool({ QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0") }));
            QVERIFY2(daemon.start(QStringLiteral(GREETER_PROGRAM), { QStringLiteral("--config"), configFile },
                         Daemon::greeterEnvironment(home.path())),
                qPrintable(daemon.lastError()));
            QVERIFY2(daemon.waitFor(Daemon::Connect), qPrintable(daemon.lastError()));
        }
        if (!step.contains(QLatin1String(" => ")))
            continue;
        const QString output = step.section(QStringLiteral(" => "), 1);
        if (output == QLatin1String("-"))
            continue;
        if (output == QLatin1String("nothing"))
            QTest::qWait(500);
        else
            QVERIFY2(settlesOn(output, step), daemon.output().constData());
        if (change == QLatin1String("start"))
            QVERIFY2(liveMonitors().value(output).contains(pointer()), "the pointer is not on the login screen");
        // Without a monitor it waits for one to come back.
        QVERIFY2(daemon.isRunning(), daemon.output().constData());
    }

    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    Daemon::Message message;
    QVERIFY2(daemon.waitFor(Daemon::Authenticate, &message), qPrintable(daemon.lastError()));
    QCOMPARE(message.strings.value(0), QStringLiteral("kim"));
    QVERIFY(daemon.prompt(daemon.latestSequence(), daemon.latestUser(),
        { qMakePair(int(Daemon::SecretPrompt), QStringLiteral("Password: ")) }));
    QVERIFY2(daemon.waitFor(Daemon::ContinueAuthentication, &message), qPrintable(daemon.lastError()));
    QCOMPARE(message.strings.value(0), typed);
    QVERIFY(daemon.endAuthentication(daemon.latestSequence(), daemon.latestUser(), Daemon::AuthenticationSucceeded));
    QVERIFY2(daemon.waitFor(Daemon::StartSession, &message), qPrintable(daemon.lastError()));
    QVERIFY(daemon.sessionResult(0));
    daemon.stop();
    if (!said.isEmpty())
        QVERIFY2(daemon.output().contains(said.toUtf8()), daemon.output().constData());
}

QTEST_GUILESS_MAIN(MonitorsTest)
#include "tst_monitors.moc"
