// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A user database that answers enumeration slowly, as NIS or an LDAP directory with
// enumeration does, preloaded before nss_wrapper:
//
//     LD_PRELOAD=libslow_getpwent.so:libnss_wrapper.so SLOW_GETPWENT_MS=50|never
//
// Each getpwent() waits SLOW_GETPWENT_MS milliseconds before the next library's answer, or for
// ever with "never". Looking one account up (getpwnam, getpwuid) stays as fast as it was.
#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" struct passwd* getpwent()
{
    const char* delay = std::getenv("SLOW_GETPWENT_MS");
    if (delay && std::strcmp(delay, "never") == 0) {
        for (;;)
            pause();
    }
    if (delay) {
        const long ms = std::atol(delay);
        const timespec wait { ms / 1000, (ms % 1000) * 1000000L };
        nanosleep(&wait, nullptr);
    }
    using Next = struct passwd* (*)();
    static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "getpwent"));
    return next ? next() : nullptr;
}
