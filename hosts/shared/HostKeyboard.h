// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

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
};
