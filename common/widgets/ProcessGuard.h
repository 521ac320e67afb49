// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

/**
 * What a program that a secret is typed into (the greeter, the PIN prompt) does before
 * anything else: no other process of its user may read its memory, no crash writes it to a
 * core file, and memory that held a secret is overwritten as it is freed.
 */
namespace ProcessGuard
{

/**
 * glibc's malloc settings such a program runs with: freed chunks filled with 0xA5, no
 * per-thread cache. A caller that gives them already (the greeter's desktop file does) spares
 * the re-execution, in which every shared library is loaded twice; tests/packaging checks that
 * the desktop file's match.
 */
inline constexpr char scrubbingTunables[] = "glibc.malloc.perturb=165:glibc.malloc.tcache_count=0";

/// Makes the process non-dumpable (no ptrace by its user, no /proc/PID/mem) with no core file.
VESTIBULE_COMMON_EXPORT void forbidDumps();

/**
 * Re-executes the program once, with the same arguments, with glibc's malloc told to fill
 * freed memory and to keep no per-thread cache (whose chunks it would not fill); returns at
 * once when that is already so, and when the re-execution fails (with a line on standard
 * error). The re-executed program is dumpable again until it calls forbidDumps().
 */
VESTIBULE_COMMON_EXPORT void scrubFreedMemory(char** argv);

} // namespace ProcessGuard
