// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostBackend.h"
#include "PamConversation.h"
#include "Scenario.h"
#include "SecretText.h"
#include "ShutdownAction.h"

#include <QVariantMap>

class GreeterManagers;
class LocalAuthManager;
class UsersManager;
class ConnectionManager;

/**
 * Answers every request of the managers the way the display manager and PAM would, as the
 * scenario describes each account: success, a wrong password, an expired password, an extra
 * prompt, a message, a locked account, or a whole PAM conversation for the generic theme. The
 * simulated PAM speaks as Linux-PAM's modules do, in the preview's language (their installed
 * catalogues, the scenario's translations), and the theme meets it through the same conversation
 * as on a machine. Power, console and display requests are only reported: nothing is ever shut
 * down or switched. Each request and answer goes to the event log, without any secret.
 */
class SimulatedBackend : public HostBackend, private PamConversation::Pam
{
    Q_OBJECT
public:
    SimulatedBackend(const Scenario& scenario, GreeterManagers* managers, QObject* parent = nullptr);
    ~SimulatedBackend() override;

private:
    /// A step of the simulated PAM and what its answer is for.
    struct Step {
        enum class Answer { None, Name, Checked, Current, New, Repeat };
        ConversationStep said;
        Answer answer = Answer::None;
        bool ends = false; ///< an error after which PAM gives up
        bool reason = false; ///< the display manager's own reason for failing the login
        int pauseMs = 0; ///< how long PAM is busy before this step (a fingerprint scan)
        bool silent = false; ///< says nothing: a pause alone
    };

    void connectUsers(UsersManager* users);
    void reportTheme(LocalAuthManager* auth);
    void connectConnection(ConnectionManager* connection);

    // What the conversation asks of PAM.
    QString authenticate(const QString& user) override;
    void authenticateAutoLogin() override;
    QString respond(const QString& answer) override;
    void cancel() override;

    /// What PAM asks and says to log @p login in.
    QList<Step> stepsFor(const QString& login) const;
    QList<Step> changeSteps(const ScenarioAccount& account) const;
    /// pam_fprintd's part for @p account: the scans, then a match or the reader giving up.
    QList<Step> fingerprintSteps(const ScenarioAccount& account) const;
    /// Checks the answer to a password change's prompt; a refusal leads the next steps.
    void checkChange(Step::Answer answer, const QString& text);
    /// Says the next steps after @p delayMs, up to the next prompt or the end.
    void goOn(int delayMs);
    void finish(bool authenticated, const QString& reason = QString());
    /// A text of Linux-PAM's modules (@p domain) as they say it in the preview's language.
    QString pamText(const char* domain, const char* text) const;
    Step said(ConversationStep::Kind kind, const QString& text, Step::Answer answer = Step::Answer::None) const;
    void report(const QString& event, const QVariantMap& fields = QVariantMap()) const;

    /// The account a login names, with or without its domain.
    const ScenarioAccount* accountFor(const QString& login) const;
    QString lastSessionOf(const QString& user) const override;
    QString defaultSession() const override;

    Scenario m_scenario;
    QString m_locale; ///< the language the simulated PAM speaks
    UsersManager* m_users = nullptr;
    LocalAuthManager* m_auth = nullptr;
    QString m_user; ///< the account of the login in progress
    QList<Step> m_steps; ///< what is left of the conversation
    int m_run = 0; ///< counts conversations, so that a cancelled one says nothing more
    bool m_failed = false; ///< PAM will refuse at the end
    SecretText m_newPassword; ///< of a change in progress, checked against its repetition
    int m_changeTries = 0;
    PamConversation m_conversation;
};
