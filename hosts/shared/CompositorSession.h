// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

/**
 * A Wayland compositor of the greeter's own, for a display manager that starts the greeter
 * as a Wayland session: the greeter stays the session's process, so the display manager's
 * SIGTERM reaches it and its pipes stay its own, and the compositor is its child, which ends
 * with it however it ends (it is told when the greeter is gone, even by SIGKILL).
 *
 * start() runs before the application object exists: it starts the compositor with the
 * configuration the package ships, in a runtime directory of its own, waits for its socket
 * and points Qt at it (WAYLAND_DISPLAY, QT_QPA_PLATFORM) and the keyboard at its IPC
 * (SWAYSOCK). The system's keyboard layout (/etc/default/keyboard) goes to the compositor,
 * and so do the settings of the greeter's own file that the compositor alone can apply.
 */
class CompositorSession
{
public:
    CompositorSession() = default;
    /// Ends the compositor if it still runs: SIGTERM, then SIGKILL after two seconds.
    ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    /**
     * Starts @p program (sway) with @p configFile and waits up to @p timeoutMs for it to
     * listen. Returns what went wrong, or nothing once Qt can connect.
     */
    QString start(const QString& program, const QString& configFile, int timeoutMs = 10000);
    /**
     * Lines the compositor reads after the configuration start() is given, for settings it
     * takes only from its configuration (Num Lock in sway). Call before start().
     */
    void setExtraConfiguration(const QStringList& lines);
    /// The compositor's process; 0 when none runs.
    pid_t processId() const;
    /// Ends the compositor now; the application object must be gone (or never connected).
    void stop();

    /**
     * The compositor's environment for the keyboard of /etc/default/keyboard: XKBLAYOUT and
     * the rest as "XKB_DEFAULT_LAYOUT=us,ru" entries; empty where the file sets nothing.
     */
    static QStringList keyboardEnvironment(const QString& keyboardFile);
    /**
     * Removes from @p base the runtime directories of greeters that are gone. Qt leaves with
     * _exit() when the compositor dies under it, so nothing of the greeter's own runs then; the
     * directory's name holds the greeter's process, and another greeter of the same user (on
     * another seat) keeps its own. Only this user's own directories count, never a link.
     */
    static void removeAbandonedDirs(const QString& base);

private:
    pid_t m_pid = 0;
    QString m_runtimeDir;
    QStringList m_extraConfiguration;
};
