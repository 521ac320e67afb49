// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProcessGuard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

void ProcessGuard::forbidDumps()
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const struct rlimit none = { 0, 0 };
    setrlimit(RLIMIT_CORE, &none);
}

void ProcessGuard::scrubFreedMemory(char** argv)
{
    // Freed chunks are filled (allocated ones with the complement); without the per-thread
    // cache every free reaches the code that fills.
    const char* tunables = scrubbingTunables;
    const char* current = std::getenv("GLIBC_TUNABLES");
    if (current && std::strstr(current, tunables))
        return;
    const std::string value = current && *current ? std::string(current) + ':' + tunables : std::string(tunables);
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "%s: freed memory is not overwritten: cannot re-execute: %s\n", argv[0], std::strerror(errno));
}
