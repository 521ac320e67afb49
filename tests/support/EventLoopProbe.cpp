// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EventLoopProbe.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace
{

/// Waits for the answer to the ping numbered @p serial; false after @p timeoutMs.
bool awaitAnswer(Display* display, Atom ping, long serial, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == ping
                && event.xclient.data.l[1] == serial)
                return true;
        }
        pollfd descriptor { ConnectionNumber(display), POLLIN, 0 };
        poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMs - timer.elapsed())));
    }
    return false;
}

/// A window gone while it is pinged is a ping unanswered, not the end of the prober.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int EventLoopProbe::longestWait(unsigned long window, int durationMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    const auto previousHandler = XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    // The program sends its answer to the root window, for the window manager.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    int longest = 0;
    QElapsedTimer watched;
    watched.start();
    for (long serial = 1; watched.elapsed() < durationMs; ++serial) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = serial; // the time stamp, which the answer carries back
        event.xclient.data.l[2] = long(window);
        QElapsedTimer wait;
        wait.start();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        if (!awaitAnswer(display, ping, serial, 10000)) {
            longest = -1;
            break;
        }
        longest = std::max(longest, int(wait.elapsed()));
        QThread::msleep(10);
    }
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    return longest;
}
