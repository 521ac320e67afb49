// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostBackend.h"
#include "PamConversation.h"
#include "PamTexts.h"
#include "ShutdownAction.h"

#include <QLightDM/Greeter>
#include <QString>

#include <functional>
#include <memory>

class GreeterManagers;

/**
 * Answers the managers' requests through LightDM: each login becomes a PAM conversation
 * of the daemon, whose prompts and messages go to the theme, and an authenticated user's
 * session is started by the daemon. The standard theme's login is one password and maybe
 * a password change or a further question; the generic theme sees every prompt.
 */
class LightDmBackend : public HostBackend, private PamConversation::Pam
{
    Q_OBJECT
public:
    /// The longest answer, in UTF-8 bytes, that LightDM's library can still carry to the daemon.
    static constexpr int maxAnswerBytes = 1000;

    /// The session a user chose last, as far as known; empty when unknown.
    using LastSession = std::function<QString(const QString& user)>;

    /**
     * @p greeter has connected to the daemon when @p connected says so; otherwise every login
     * fails with a message. @p lastSession gives each user's last session.
     */
    LightDmBackend(QLightDM::Greeter* greeter, LastSession lastSession, bool connected, GreeterManagers* managers,
        QObject* parent = nullptr);
    ~LightDmBackend() override;

    void cancelLogin() override;

protected:
    /// The first key or button press stops LightDM's own auto-login timer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAuthenticationComplete();
    /// Starts the chosen session for the user PAM accepted.
    void startSession();
    QString lastSessionOf(const QString& user) const override;
    QString defaultSession() const override;
    void whenStopped() override;
    static bool shutdown(ShutdownAction action);

    // What the conversation asks of LightDM's daemon.
    QString unavailable() const override;
    QString authenticate(const QString& user) override;
    void authenticateAutoLogin() override;
    QString respond(const QString& answer) override;
    void cancel() override;

    QLightDM::Greeter* m_greeter;
    LastSession m_lastSession;
    bool m_connected;
    PamConversation m_conversation;
};
