// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "AccountDirectory.h"
#include "GreeterHost.h"
#include "GreeterOptions.h"
#include "LogindWatcher.h"
#include "SeenUsers.h"

#include <QIcon>
#include <QLightDM/Greeter>
#include <QMap>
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

    /// Connects to the daemon and shows the screen.
    void start();

private:
    HostSetup setup();
    /**
     * Ends the greeter when the daemon's pipe closes: nobody can log in from this screen any
     * more, and LightDM's library would go on polling the closed pipe for ever, at full speed.
     */
    void watchDaemon();
    /// Adds the directory's and AccountsService's users, and the faces of home directories, as they come.
    void listLaterUsers(const QList<PasswdLine>& shown);
    /// Adds @p accounts not listed yet, with the administrator's faces only.
    void addUsers(const QList<PasswdLine>& accounts);
    /// Offers the power actions once logind has said which the daemon allows.
    void askPowerActions();
    /// The screen no longer faces its user: the login in progress ends and every secret goes.
    void leaveScreen();
    static HostConfig hostConfig(const GreeterOptions& options);

    GreeterOptions m_options;
    QLightDM::Greeter m_greeter;
    bool m_connected = false;
    int m_powerQuestion = 0; ///< the latest question to logind about the power actions
    QMap<QString, QIcon> m_adminFaces; ///< AccountsService's icons directory, read once
    GreeterHost m_host;
    LogindWatcher m_logind;
    AccountDirectory m_directory;
    SeenUsers m_seen;
};
