// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// LightDM's greeter library writes every message to the daemon through a buffered GIOChannel,
// whose write buffer keeps the last message, a PAM answer among them, for as long as the
// greeter runs. The greeter program exports its own g_io_channel_flush, which the library's
// calls reach first: it flushes as GLib does, then overwrites what the buffer no longer holds.
#include <glib.h>

#include <dlfcn.h>
#include <string.h>

extern "C" GIOStatus g_io_channel_flush(GIOChannel* channel, GError** error)
{
    using Flush = GIOStatus (*)(GIOChannel*, GError**);
    static const auto glibFlush = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "g_io_channel_flush"));
    if (!glibFlush)
        return G_IO_STATUS_ERROR;
    const GIOStatus status = glibFlush(channel, error);
    // What is still to be written stays; the rest of the buffer is what was sent.
    if (GString* buffer = channel ? channel->write_buf : nullptr; buffer && buffer->allocated_len > buffer->len)
        explicit_bzero(buffer->str + buffer->len, buffer->allocated_len - buffer->len);
    return status;
}
