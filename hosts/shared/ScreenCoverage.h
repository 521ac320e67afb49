// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ScreenLayout.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

/// How the greeter spreads over the monitors.
struct MonitorOptions {
    QStringList activeMonitor; ///< output names (and "#cursor") that may hold the login screen, in order
    bool followPointer = false; ///< the login screen moves to the monitor the pointer settles on
    bool placePointer = false; ///< the pointer starts in the middle of the login screen
};

/**
 * Keeps every live monitor covered: the login screen on the one the rules choose (see
 * ScreenLayout), and a window with the theme's background on each of the others. Monitors
 * that come, go, move, mirror or change the primary are followed at once: the login screen
 * is moved and resized, never rebuilt, so it keeps its keyboard focus and whatever was
 * typed; menus left outside every monitor close and dialogs come back to the login screen.
 */
class ScreenCoverage : public QObject
{
    Q_OBJECT
public:
    /// The theme's background for a monitor of this size and scale.
    using BackgroundSource = std::function<QImage(const QSize& size, qreal ratio)>;

    ScreenCoverage(
        QWidget* login, BackgroundSource background, const MonitorOptions& options, QObject* parent = nullptr);
    ~ScreenCoverage() override;

    /// Puts the login screen on the monitor the rules choose, before it shows.
    void placeLogin();
    /// Places the login screen and the backgrounds and starts following the monitors.
    void start();
    /// The live monitors, mirrored outputs once, in the X server's order.
    static QList<Monitor> monitors();

    /**
     * Sets up the scale before the application object exists: "auto" (the default) from each
     * monitor's physical size (96 dpi where it reports none), no larger than leaves the monitor
     * 1024×600 pixels of that scale, or one factor for all. A QT_SCREEN_SCALE_FACTORS or
     * QT_SCALE_FACTOR already set is kept. Returns what was wrong with @p value, or nothing.
     */
    static QString applyScale(const QString& value);

private:
    /**
     * Under Wayland a window cannot place itself: each goes full-screen on the output it is
     * given (the compositor puts it there), the login screen on the one the rules choose and
     * a backdrop on each of the others.
     */
    void placeOnWayland();
    void watch(QScreen* screen);
    void schedule();
    void place();
    /// The monitors and the index of the login screen's; -1 when there is no monitor.
    int chooseLoginMonitor(QList<Monitor>* live);
    void placeBackgrounds(const QList<Monitor>& monitors, int login);
    void rescueStrays(const QList<Monitor>& monitors, const QRect& login);
    void followPointer();
    QImage backgroundFor(const QSize& size, qreal ratio);

    QPointer<QWidget> m_login;
    BackgroundSource m_background;
    MonitorOptions m_options;
    QTimer m_settle; ///< gathers the burst of signals one monitor change brings
    QTimer m_pointerWatch;
    QString m_followed; ///< the monitor the pointer settled on, with followPointer
    QString m_pointerCandidate;
    int m_pointerSettledMs = 0;
    QRect m_loginMonitor;
    bool m_reportedNames = false;
    bool m_pointerPlaced = false;
    std::vector<std::unique_ptr<QWidget>> m_backdrops;
    const bool m_wayland; ///< Qt runs on a Wayland compositor
    QPointer<QScreen> m_loginScreen; ///< under Wayland: the output the login screen was put on
    QHash<QString, QImage> m_images; ///< composed backgrounds by size and scale
};
