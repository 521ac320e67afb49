// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "GreetdConnection.h"
#include "HostBackend.h"
#include "PamConversation.h"
#include "PamTexts.h"

#include <QString>

#include <functional>
#include <memory>

class GreetdSessions;

/**
 * Answers the managers' requests through greetd: each login is a session greetd configures,
 * whose PAM prompts go to the theme and whose information and error messages greetd is told
 * of at once (it waits for that before PAM goes on). Once PAM has accepted, greetd is asked to
 * start the chosen session, and the greeter must then leave. greetd keeps a session that
 * failed until it is cancelled, so every failure and every abandoned login is cancelled at
 * once. greetd does no power actions and no terminal switches: logind does them.
 */
class GreetdBackend : public HostBackend, private PamConversation::Pam
{
    Q_OBJECT
public:
    /// The longest answer, in bytes as JSON writes it: greetd hands each to its PAM worker,
    /// escaped again, in one datagram of 10 KiB.
    static constexpr int maxAnswerBytes = 4096;
    /// The bytes @p text takes as a JSON string's content, every control character escaped in full.
    static int jsonBytes(const QString& text);

    /// The session a user chose last, as far as known; empty when unknown.
    using LastSession = std::function<QString(const QString& user)>;

    /// Talks to greetd through @p connection; @p sessions say how each session starts.
    GreetdBackend(GreetdConnection& connection, const GreetdSessions& sessions, LastSession lastSession,
        GreeterManagers* managers, QObject* parent = nullptr);
    ~GreetdBackend() override;

    void cancelLogin() override;

private:
    enum class Phase {
        Idle, ///< greetd configures no session of ours
        AskingName, ///< the generic theme is asked for the name greetd needs first
        Authenticating, ///< greetd configures a session: PAM runs
        Starting, ///< PAM accepted; greetd is asked to start the session
    };

    void onReply(GreetdConnection::Request request, const GreetdConnection::Reply& reply);
    void onAuthMessage(const GreetdConnection::Reply& reply);
    void onFailure(const GreetdConnection::Reply& reply);
    void startSession();
    /// Has greetd drop the session it configures, whose replies still to come are then ignored.
    void endGreetdSession();
    QString lastSessionOf(const QString& user) const override;
    QString defaultSession() const override;
    void whenStopped() override;

    // What the conversation asks of greetd.
    QString unavailable() const override;
    QString authenticate(const QString& user) override;
    void authenticateAutoLogin() override;
    QString respond(const QString& answer) override;
    void cancel() override;

    GreetdConnection& m_connection;
    const GreetdSessions& m_sessions;
    LastSession m_lastSession;
    Phase m_phase = Phase::Idle;
    int m_staleReplies = 0; ///< replies still to come for a session already cancelled
    QString m_user; ///< of the session greetd configures
    QString m_session; ///< being started
    PamConversation m_conversation;
};
