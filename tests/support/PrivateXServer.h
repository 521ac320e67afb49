// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QStringList>

/**
 * An X server of the test's own, for tests that change server-wide state (keyboard
 * layouts, Caps Lock, monitors) and must not disturb or be disturbed by other tests. Starts
 * the server, points DISPLAY at it and ends it again on destruction. Create it before the
 * application object.
 *
 * Xvfb has one screen that never changes. For monitors that come and go, Xorg with the dummy
 * video driver runs instead, as an unprivileged user where the test runs as root; it starts
 * with a 1920×1080 primary monitor (DUMMY0) and a 1366×768 one to its right (DUMMY1).
 */
class PrivateXServer
{
public:
    enum class Kind { Xvfb, Monitors };

    explicit PrivateXServer(Kind kind = Kind::Xvfb);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return m_pid > 0 && !m_display.isEmpty(); }
    QByteArray display() const { return m_display; }

    /// Runs xrandr on this server; true when it succeeded.
    bool xrandr(const QStringList& arguments) const;
    /// Makes a mode of @p size known and lets @p output use it; its name is "WxH".
    bool addMode(const QString& output, const QSize& size) const;

private:
    int m_pid = -1;
    QByteArray m_display;
    QByteArray m_previousDisplay;
    QByteArray m_logDir;
    mutable QStringList m_modes; ///< made known with --newmode
};
