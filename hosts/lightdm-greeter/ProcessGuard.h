// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

/**
 * What the greeter does before anything else, since every user of the machine types a
 * password into it: no other process of its user may read its memory and no crash writes it
 * to a core file, and memory that held a secret is overwritten as it is freed.
 */
namespace ProcessGuard
{

/**
 * glibc's malloc settings the greeter runs with: freed chunks filled with 0xA5, no per-thread
 * cache. The desktop file LightDM starts the greeter by gives them already, which spares the
 * re-execution (every shared library loaded twice); tests/packaging checks that they match.
 */
inline constexpr char scrubbingTunables[] = "glibc.malloc.perturb=165:glibc.malloc.tcache_count=0";

/// Whether @p argv asks for a debuggable greeter ("--debug"), before any option is parsed.
bool debugRequested(int argc, char** argv);

/// Makes the process non-dumpable (no ptrace by its user, no /proc/PID/mem) with no core file.
void forbidDumps();

/**
 * Re-executes the program once with glibc's malloc told to fill freed memory and to keep no
 * per-thread cache (whose chunks it would not fill); returns at once when that is already so,
 * and when the re-execution fails (with a line on standard error).
 */
void scrubFreedMemory(char** argv);

} // namespace ProcessGuard
