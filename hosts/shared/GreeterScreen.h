// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "AccountDirectory.h"
#include "GreeterHost.h"
#include "GreeterOptions.h"
#include "LogindWatcher.h"
#include "SeenUsers.h"

#include <QIcon>
#include <QMap>
#include <QObject>

#include <functional>

/**
 * The screen of a display manager's greeter, whichever display manager it is: the theme with
 * its fallbacks over every monitor, the machine's people at once and a directory's, their
 * faces and last sessions as they come, the power actions once logind has answered, and every
 * secret gone when logind says the screen no longer faces its user. The display manager's
 * greeter adds what it learns from its daemon and the backend that talks to it.
 */
class GreeterScreen : public QObject
{
    Q_OBJECT
public:
    /// The theme of @p options; the theme keeps the previous user in @p prevUserFile.
    GreeterScreen(const GreeterOptions& options, const QString& prevUserFile, QObject* parent = nullptr);
    ~GreeterScreen() override;

    /// What the machine itself tells before the screen is built: its people and the administrator's faces.
    HostSetup machineSetup();
    /**
     * Shows the screen of @p setup, answered by the backend @p makeBackend makes. Whether to offer
     * shutting down is @p powerAllowed's answer, asked on a thread of its own (and again when
     * logind comes back). False, said on standard error, when no screen could be built.
     */
    bool show(
        const HostSetup& setup, const GreeterHost::BackendFactory& makeBackend, std::function<bool()> powerAllowed);

    GreeterHost& host() { return m_host; }
    /// The session @p user chose last, as far as the machine has told yet; empty when unknown.
    QString lastSession(const QString& user) const { return m_seen.lastSession(user); }

private:
    /// Adds the directory's and AccountsService's users, and the faces of home directories, as they come.
    void listLaterUsers(const QList<PasswdLine>& shown);
    /// Adds @p accounts not listed yet, with the administrator's faces only.
    void addUsers(const QList<PasswdLine>& accounts);
    /// Offers the power actions once logind has said which are allowed.
    void askPowerActions();
    /// The screen no longer faces its user: the login in progress ends and every secret goes.
    void leaveScreen();
    static HostConfig hostConfig(const GreeterOptions& options, const QString& prevUserFile);

    std::function<bool()> m_powerAllowed;
    int m_powerQuestion = 0; ///< the latest question to logind about the power actions
    QMap<QString, QIcon> m_adminFaces; ///< AccountsService's icons directory, read once
    GreeterHost m_host;
    LogindWatcher m_logind;
    AccountDirectory m_directory;
    SeenUsers m_seen;
};
