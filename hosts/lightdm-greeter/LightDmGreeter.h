// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "GreeterOptions.h"
#include "GreeterScreen.h"

#include <QLightDM/Greeter>
#include <QObject>

/**
 * The toolkit as LightDM's greeter: connects to the daemon, learns the machine's users,
 * sessions and the daemon's hints, and shows the theme with the LightDM backend. It never
 * ends on its own errors, since LightDM would only start it again: a theme that cannot be
 * shown gives way to the default theme, then to the built-in form. It ends when the daemon
 * has gone.
 */
class LightDmGreeter : public QObject
{
    Q_OBJECT
public:
    explicit LightDmGreeter(const GreeterOptions& options, QObject* parent = nullptr);
    ~LightDmGreeter() override;

    /// What the program is called and which file it reads.
    static GreeterProgram program();

    /// Connects to the daemon and shows the screen.
    void start();

private:
    HostSetup setup();
    /**
     * Ends the greeter when the daemon's pipe closes: nobody can log in from this screen any
     * more, and LightDM's library would go on polling the closed pipe for ever, at full speed.
     */
    void watchDaemon();
    static QString prevUserFile();

    QLightDM::Greeter m_greeter;
    bool m_connected = false;
    GreeterScreen m_screen;
};
