// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

/**
 * How long a program keeps its GUI thread from its events, watched from outside through the
 * window manager's ping (_NET_WM_PING), which Qt answers from the thread that handles the
 * window's events: the window is pinged every 10 ms, and each answer's wait is timed.
 */
namespace EventLoopProbe
{

/**
 * Pings @p window of the X server in DISPLAY for @p durationMs and returns the longest wait for
 * an answer in milliseconds; -1 when a ping got no answer within 10 s.
 */
int longestWait(unsigned long window, int durationMs);

} // namespace EventLoopProbe
