// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "GreetdConnection.h"
#include "GreetdSessions.h"
#include "GreeterOptions.h"
#include "GreeterScreen.h"
#include "LastSessionStore.h"

#include <QObject>

/**
 * The toolkit as greetd's greeter: connects to greetd's socket (GREETD_SOCK), shows the theme
 * with the greetd backend over the machine's users and its Wayland and X sessions, and keeps
 * what greetd does not: each user's last session and the last user, in a state directory of
 * its own. It leaves once greetd has taken a session to start, as greetd expects, and when the
 * connection is lost, since nobody could log in from this screen any more.
 */
class GreetdGreeter : public QObject
{
    Q_OBJECT
public:
    explicit GreetdGreeter(const GreeterOptions& options, QObject* parent = nullptr);
    ~GreetdGreeter() override;

    /// What the program is called and which file it reads.
    static GreeterProgram program();
    /// The directory of what the greeter remembers between its runs.
    static QString stateDir();

    /// Connects to greetd and shows the screen; false, said on standard error, when it cannot.
    bool start();

private:
    HostSetup setup();
    void onSessionStarted(const QString& user, const QString& session);
    void onLost(const QString& reason);

    GreetdConnection m_connection;
    GreetdSessions m_sessions;
    LastSessionStore m_lastSessions;
    GreeterScreen m_screen;
};
