// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

/// One live monitor as the greeter places windows on it.
struct Monitor {
    QStringList names; ///< the outputs that show this area (several when mirrored)
    QRect geometry;
    bool primary = false; ///< the X server's primary output is among them

    bool operator==(const Monitor& other) const
    {
        return names == other.names && geometry == other.geometry && primary == other.primary;
    }
};

/**
 * Which monitor holds the login screen. The rules are those administrators know from
 * lightdm-gtk-greeter: the configured output names in order ("#cursor" standing for the
 * monitor under the pointer), else the X server's primary output, else the monitor under
 * the pointer, else the first. Monitors may overlap (one plugged back at 0,0 over another):
 * a pointer over several is on the one that holds the login screen already, if it is one of
 * them, so that the screen never moves away from under a pointer that did not move.
 */
namespace ScreenLayout
{

/// The special name of the monitor under the pointer.
inline const QString cursorName = QStringLiteral("#cursor");

/// Outputs that mirror one another count once: one monitor for each area, in their order.
QList<Monitor> distinct(const QList<Monitor>& outputs);
/// The index in @p monitors of the login screen's monitor; -1 when there is none. @p current is
/// the area the login screen shows on now, empty before it shows.
int loginMonitor(
    const QList<Monitor>& monitors, const QStringList& wanted, const QPoint& pointer, const QRect& current = QRect());
/// The index of the monitor under @p pointer, the one showing @p current where it is among
/// several; -1 when the pointer is on none.
int monitorAt(const QList<Monitor>& monitors, const QPoint& pointer, const QRect& current = QRect());
/// The names of an "active-monitor" value ("HDMI-1;eDP-1;#cursor"), without empty ones.
QStringList parseNames(const QString& value);

} // namespace ScreenLayout
