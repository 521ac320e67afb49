// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

/// What a host settles before its application object exists.
namespace HostStartup
{

/**
 * Leaves out what a login screen does not use and would pay for at every start: Qt's probe
 * of the X server's GL integration (nothing of the screen draws with GL), unless the
 * environment chooses one.
 */
void beforeApplication();

} // namespace HostStartup
