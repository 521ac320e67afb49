// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScreenLayout.h"

namespace ScreenLayout
{

// Outputs with an empty area are left out. Outputs with the same area merge into the first of
// them: its names gain theirs and it is primary if any of them is. For example, HDMI-1 and eDP-1
// both at 0,0 1920×1080 become one monitor named HDMI-1 and eDP-1.
QList<Monitor> distinct(const QList<Monitor>& outputs)
{
    QList<Monitor> monitors;
    for (const Monitor& output : outputs) {
        if (output.geometry.isEmpty())
            continue;
        auto same = std::find_if(monitors.begin(), monitors.end(),
            [&output](const Monitor& monitor) { return monitor.geometry == output.geometry; });
        if (same == monitors.end()) {
            monitors << output;
            continue;
        }
        same->names += output.names;
        same->primary = same->primary || output.primary;
    }
    return monitors;
}

int monitorAt(const QList<Monitor>& monitors, const QPoint& pointer, const QRect& current)
{
    int under = -1;
    for (int i = 0; i < monitors.size(); ++i) {
        if (!monitors.at(i).geometry.contains(pointer))
            continue;
        // The monitor that already shows the login screen wins at once, so overlapping monitors
        // never move it. An empty @p current matches no monitor with an area.
        if (monitors.at(i).geometry == current)
            return i;
        // Otherwise the first monitor in the list that holds the pointer is kept.
        if (under < 0)
            under = i;
    }
    return under;
}

int loginMonitor(const QList<Monitor>& monitors, const QStringList& wanted, const QPoint& pointer, const QRect& current)
{
    if (monitors.isEmpty())
        return -1;
    // Names are tried in the configured order. A name that no monitor has, or "#cursor" with the
    // pointer on no monitor, falls through to the next name.
    for (const QString& name : wanted) {
        if (name == cursorName) {
            const int underPointer = monitorAt(monitors, pointer, current);
            if (underPointer >= 0)
                return underPointer;
            continue;
        }
        for (int i = 0; i < monitors.size(); ++i) {
            if (monitors.at(i).names.contains(name))
                return i;
        }
    }
    for (int i = 0; i < monitors.size(); ++i) {
        if (monitors.at(i).primary)
            return i;
    }
    const int underPointer = monitorAt(monitors, pointer, current);
    // The list is known to be non-empty here, so index 0 is always valid.
    return underPointer >= 0 ? underPointer : 0;
}

QStringList parseNames(const QString& value)
{
    QStringList names;
    // Blanks around each name and empty parts are dropped: " HDMI-1;;eDP-1 " gives HDMI-1 and
    // eDP-1.
    for (const QString& name : value.split(QLatin1Char(';'))) {
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    }
    return names;
}

} // namespace ScreenLayout
