// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "DpyDescription.h"
#include "ShutdownAction.h"

#include <QString>

/**
 * The seat this greeter runs on, through systemd-logind on the system bus: the sessions
 * running on its virtual terminals, switching to one of them, and the power actions (for a
 * display manager that carries none, and hybrid sleep, which LightDM's power interface
 * lacks). Every call blocks for at most a few seconds and fails quietly with no logind around;
 * a screen asks from a thread of its own.
 */
class LogindSeat
{
public:
    /**
     * True when the seat has virtual terminals to switch between: it is seat0 and the kernel
     * has a console, as logind itself decides. Asks nothing on the bus, so the screen never
     * waits for it.
     */
    static bool hasTerminals();
    /// The users' graphical and console sessions of this seat that run on a virtual terminal.
    static DpyDescriptions sessions();
    /// How many users' sessions are open on the machine, on any seat or remote; 0 when unknown.
    static int openUserSessions();
    static bool switchTo(int vt, QString* error);
    static bool hybridSleep();
    /// Whether logind lets this greeter's user shut down or restart without a password.
    static bool canPowerOff();
    /// Asks logind for @p action, without asking the user anything; false when refused.
    static bool act(ShutdownAction action);
};
