// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>

class KeyboardSource;

/**
 * The keyboard of the display server Qt runs on, as every host sets it up before the first
 * screen: the X server's keyboard extension under X11, the seat's keymap under Wayland.
 */
class HostKeyboard
{
public:
    /**
     * Sets up the source for the platform, once per process: under X11 reads the layouts and
     * routes the X server's keyboard events to it. A keyboard that cannot be read is reported
     * on standard error and the screen goes on without layout updates.
     */
    static void init();
    /// The source the keyboard manager reads; init() first. Lives as long as the process.
    static KeyboardSource* source();

    /// What the greeter does with Num Lock at its start: leave it as it is, or lock or unlock it.
    enum class NumLock { Keep, On, Off };
    /// The setting a word of the configuration names ("on", "off", "keep"); false for any other word.
    static bool parseNumLock(const QString& word, NumLock* numLock);
    /**
     * Locks or unlocks Num Lock on the X server's core keyboard, for every client at once, and
     * waits until the server has done it, so that the first frame already shows the state.
     * Under Wayland it does nothing: the greeter's own compositor takes the setting at its start
     * (see compositorLines()). Returns what went wrong, or nothing.
     */
    static QString applyNumLock(NumLock numLock);
    /// The lines of sway's configuration that give every keyboard @p numLock's state; none for Keep.
    static QStringList compositorLines(NumLock numLock);
};
