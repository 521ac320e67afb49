// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PreviewRunner.h"

#include "ScreenCoverage.h"

#include "CatalogueInstaller.h"
#include "ContrastMeter.h"
#include "EventLog.h"
#include "Exceptions.h"
#include "HostKeyboard.h"
#include "HostReport.h"
#include "PreviewHost.h"
#include "PreviewRoot.h"
#include "PreviewStates.h"
#include "Scenario.h"
#include "ScreenCoverage.h"
#include "SimulatedBackend.h"
#include "ThemeChecker.h"
#include "ToolkitPaths.h"
#include "Utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace
{

// Long enough for the backend's answers, the page changes and the first paint of each state.
constexpr int driveAfterMs = 300;
constexpr int settleMs = 1600;

/// Runs setxkbmap for the scenario's layouts; only on request, since it changes the X server for everyone.
void setLayouts(const QStringList& layouts)
{
    if (layouts.isEmpty())
        return;
    const int status = QProcess::execute(QStringLiteral("setxkbmap"),
        { QStringLiteral("-layout"), layouts.join(QLatin1Char(',')), QStringLiteral("-option"),
            QStringLiteral("grp:alt_shift_toggle") });
    if (status != 0)
        reportOnStderr(QStringLiteral("setxkbmap could not set the layouts %1").arg(layouts.join(QLatin1Char(','))));
}

/**
 * The scenario's Num Lock: set on the X server only on request (@p change), as the layouts
 * are, since it is the keyboard of the whole desktop the preview's window shows on. Either
 * way one line says what the greeter would do and whether it was done.
 */
void setNumLock(HostKeyboard::NumLock numLock, bool change)
{
    if (numLock == HostKeyboard::NumLock::Keep)
        return;
    // Under Wayland only the compositor sets it, and the preview has no compositor of its own.
    const bool canChange = change && QGuiApplication::platformName() == QLatin1String("xcb");
    const QString problem = canChange ? HostKeyboard::applyNumLock(numLock) : QString();
    if (!problem.isEmpty())
        reportOnStderr(problem);
    else if (change && !canChange)
        reportOnStderr(QStringLiteral("Num Lock is left alone: only an X server's can be set"));
    EventLog::write(QStringLiteral("numlock"),
        { { QStringLiteral("state"),
              numLock == HostKeyboard::NumLock::On ? QStringLiteral("on") : QStringLiteral("off") },
            { QStringLiteral("applied"), canChange && problem.isEmpty() } });
}

/// One JSON line per text on the screen: its contrast against what is behind it.
void reportContrast(PreviewHost& host, const QString& state)
{
    for (const ContrastMeter::Reading& reading : ContrastMeter::measure(host)) {
        EventLog::write(QStringLiteral("contrast"),
            { { QStringLiteral("state"), state }, { QStringLiteral("widget"), reading.widget },
                { QStringLiteral("text"), reading.text },
                { QStringLiteral("ratio"), qRound(reading.ratio * 100) / 100.0 },
                { QStringLiteral("large"), reading.large },
                { QStringLiteral("passes"), ContrastMeter::passes(reading) },
                { QStringLiteral("foreground"), reading.foreground.name() },
                { QStringLiteral("background"), reading.background.name() } });
    }
}

} // namespace

PreviewRunner::PreviewRunner(const PreviewOptions& options)
    : m_options(options)
{
}

void PreviewRunner::prepareEnvironment(const PreviewOptions& options)
{
    // Checking a theme shows no window: without a display (a theme author's CI job, an SSH
    // session) it runs off screen instead of ending on a display it cannot open.
    if (!options.checkDir.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", options.scale.toUtf8());
    else if (options.fullscreen)
        // Full screen, each monitor at its own scale, as the greeter shows it.
        ScreenCoverage::applyScale(QStringLiteral("auto"));
    if (!options.language.isEmpty()) {
        qputenv("LANG", options.language.toUtf8());
        qputenv("LC_ALL", options.language.toUtf8());
        qunsetenv("LANGUAGE");
    }
}

int PreviewRunner::run()
{
    if (!m_options.checkDir.isEmpty())
        return check();
    if (!m_options.screenshotDir.isEmpty())
        return screenshotAll();
    return show();
}

int PreviewRunner::check() const
{
    const QStringList problems = ThemeChecker::check(m_options.checkDir);
    for (const QString& problem : problems)
        std::printf("%s\n", qUtf8Printable(problem));
    if (problems.isEmpty())
        std::printf("%s: no problems found\n", qUtf8Printable(m_options.checkDir));
    std::fflush(stdout);
    return problems.isEmpty() ? 0 : 1;
}

int PreviewRunner::screenshotAll() const
{
    // Each state in a preview of its own: a state may leave dialogs and conversations open
    // that the next one must not meet.
    if (!QDir().mkpath(m_options.screenshotDir)) {
        reportOnStderr(QStringLiteral("cannot create '%1'").arg(m_options.screenshotDir));
        return 1;
    }
    // The generic plug-in's states are shown in the theme chosen when it is one of that
    // plug-in's, else in none: another theme's picture would pass for this one's.
    const bool genericStates = m_options.themeDir.isEmpty() || PreviewStates::isGenericTheme(m_options.themeDir);
    QStringList leftOut;
    for (const QString& state : PreviewStates::names()) {
        if (!genericStates && PreviewStates::state(state).generic)
            leftOut << state;
    }
    if (!leftOut.isEmpty()) {
        reportOnStderr(QStringLiteral("%1 is not a theme of the generic plug-in: %2 not photographed")
                           .arg(m_options.themeDir, leftOut.join(QStringLiteral(", "))));
    }
    int status = 0;
    // Every state says what is wrong with the theme again: each line is passed on once.
    QSet<QByteArray> said;
    for (const QString& state : PreviewStates::names()) {
        if (leftOut.contains(state))
            continue;
        const QString file = QDir(m_options.screenshotDir).absoluteFilePath(state + QStringLiteral(".png"));
        QProcess child;
        if (!m_options.contrast)
            child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
            m_options.screenArguments()
                + QStringList { QStringLiteral("--screenshot"), file, QStringLiteral("--state"), state });
        const bool done = child.waitForFinished(60000);
        for (const QByteArray& line : child.readAllStandardError().split('\n')) {
            if (!line.isEmpty() && !said.contains(line)) {
                said.insert(line);
                std::fprintf(stderr, "%s\n", line.constData());
            }
        }
        if (!done || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            reportOnStderr(QStringLiteral("the state %1 could not be photographed").arg(state));
            child.kill();
            child.waitForFinished();
            status = child.exitCode() == 2 ? 2 : std::max(status, 1);
            continue;
        }
        // The measurements of each state come after its picture.
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("{\"event\":\"contrast\""))
                std::printf("%s\n", line.constData());
        }
        std::printf("%s\n", qUtf8Printable(file));
        std::fflush(stdout);
    }
    return status;
}

int PreviewRunner::show()
{
    Scenario scenario;
    try {
        scenario = m_options.scenarioFile.isEmpty() ? Scenario::demo() : Scenario::load(m_options.scenarioFile);
    } catch (const ScenarioError& error) {
        reportOnStderr(error.text());
        return 2;
    }

    PreviewConfig config;
    const ToolkitPaths::ThemeChoice theme = ToolkitPaths::chooseTheme(m_options.themeDir, m_options.plugin);
    config.themeDir = theme.themeDir;
    config.plugin = theme.plugin;
    config.language = m_options.language.isEmpty() ? Utils::shortSystemLocale() : m_options.language.left(2);
    config.geometry = m_options.geometry;
    config.fullscreen = m_options.fullscreen;
    config.systemUsers = m_options.systemUsers;
    config.stay = m_options.stay;

    const PreviewStates::State state = PreviewStates::state(m_options.state);
    if (state.generic && !m_options.themeDir.isEmpty() && !PreviewStates::isGenericTheme(m_options.themeDir)) {
        reportOnStderr(QStringLiteral("the state %1 is shown in themes of the generic plug-in; %2 is not one")
                           .arg(state.name, m_options.themeDir));
        return 2;
    }
    if (state.generic && m_options.themeDir.isEmpty()) {
        config.plugin = ToolkitPaths::plugin(QStringLiteral("generic-theme"));
        config.themeDir = ToolkitPaths::defaultTheme(QStringLiteral("generic-theme"));
    }
    if (state.prepare)
        state.prepare(scenario, config);

    std::unique_ptr<PreviewRoot> root = m_options.sysroot.isEmpty()
        ? std::make_unique<PreviewRoot>(scenario, m_options.systemUsers)
        : std::make_unique<PreviewRoot>(m_options.sysroot);
    if (!root->isValid()) {
        reportOnStderr(QStringLiteral("the private system root cannot be made: %1").arg(root->errorString()));
        return 2;
    }
    config.prevUserFile = root->filePath(QStringLiteral("/var/lib/nimb-dm/prev-user.ini"));
    // The library installed its catalogue from the machine's directory when the application
    // started; the preview's root has the toolkit's own, which may not be installed yet.
    CatalogueInstaller::install(QStringLiteral("libvestibule_common"));
    if (m_options.setLayouts)
        setLayouts(scenario.layouts);
    setNumLock(scenario.numLock, m_options.setLayouts);

    PreviewHost host(scenario, config);
    int status = 0;
    QObject::connect(&host, &PreviewHost::finished, qApp, [&status](int code) {
        status = code;
        QCoreApplication::exit(code);
    });

    if (!m_options.screenshotFile.isEmpty()) {
        QTimer::singleShot(driveAfterMs, &host, [&host, state, &scenario] {
            if (host.widget())
                state.drive(host, scenario);
        });
        QTimer::singleShot(driveAfterMs + settleMs, &host, [this, &host, &status] {
            if (!host.widget())
                return;
            host.backend()->stop();
            const QImage image = PreviewStates::capture(host);
            if (!image.save(m_options.screenshotFile, "PNG")) {
                reportOnStderr(QStringLiteral("cannot write '%1'").arg(m_options.screenshotFile));
                status = 1;
            }
            if (m_options.contrast)
                reportContrast(host, m_options.state);
            QCoreApplication::exit(status);
        });
    }

    QTimer::singleShot(0, &host, [&host, &status] {
        try {
            host.start();
        } catch (const DetailsException& error) {
            reportOnStderr(error.fullDetails());
            status = 2;
            QCoreApplication::exit(2);
        }
    });
    QApplication::exec();
    return status;
}
