// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "AuthData.h"
#include "PamTexts.h"
#include "SecretText.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class LocalAuthManager;

/**
 * One PAM conversation as the theme takes part in it, whatever runs PAM: the display manager's
 * or the preview's simulation. It turns the theme's requests into a conversation, answers PAM's
 * prompts from what the theme gave (the password, the new-password dialog's answers) and passes
 * the rest to the theme: a prompt it cannot answer becomes a further question, a message a line,
 * the password change announced in PAM's language the theme's dialog. The standard theme sees a
 * login; the generic theme sees every prompt.
 */
class PamConversation : public QObject
{
    Q_OBJECT
public:
    /// What runs PAM. Each call returns why it could not be done; empty when it was.
    class Pam
    {
    public:
        virtual ~Pam() = default;
        /// Why no conversation can start now (the display manager is out of reach); empty: it can.
        virtual QString unavailable() const { return QString(); }
        /// Starts a conversation for @p user; without one PAM asks for the name first.
        virtual QString authenticate(const QString& user) = 0;
        /// Starts the conversation of the configured automatic login.
        virtual void authenticateAutoLogin() = 0;
        /// Answers PAM's pending prompt.
        virtual QString respond(const QString& answer) = 0;
        /// Ends the conversation PAM is in; none: nothing.
        virtual void cancel() = 0;
    };

    enum class State {
        Idle, ///< no conversation; the theme may ask for a login
        Password, ///< a login began: PAM's first secret prompt gets the password
        Authenticating, ///< the password went; PAM decides
        Question, ///< the theme asks the user a prompt PAM added; the answer goes as typed
        ChangeAsked, ///< PAM asks for a new password; the theme's dialog has not answered yet
        Changing, ///< the dialog answered; its answers go to each prompt of the change
        Generic, ///< the generic theme answers every prompt
        GenericFailed, ///< the generic conversation failed; the theme's "start again" begins a new one
        AutoLogin, ///< the configured automatic login runs
        Early, ///< PAM runs for the user shown, before any Enter, so that a fingerprint reader is live
        EarlyAsked, ///< the same, and PAM asks for the password the user has not confirmed yet
        Confirming, ///< PAM took a finger for a user the screen chose by itself: the user confirms
    };

    /**
     * Takes part for the theme of @p auth, through @p pam. @p prompts gives the texts of a password
     * change; it is called when the first text has to be told.
     */
    PamConversation(
        Pam& pam, LocalAuthManager& auth, std::function<const PamTexts&()> prompts, QObject* parent = nullptr);
    ~PamConversation() override;

    State state() const { return m_state; }
    /// A conversation runs (a failed generic one waiting to start again does not count).
    bool isRunning() const;
    /// The account of the conversation: as the theme named it; empty until PAM knows it.
    QString user() const { return m_user; }
    bool isAutoLogin() const { return m_state == State::AutoLogin; }

    /**
     * Starts PAM for @p user now, while the password is still being typed, for a fingerprint
     * reader: a finger logs in with no key pressed, a password confirmed meanwhile answers PAM's
     * prompt as soon as it comes. @p chosen: the person chose the account (a click, typing),
     * rather than the screen preselecting it; a finger for a preselected account still waits for
     * the user to confirm. Another user, or none, ends the conversation.
     */
    void startEarly(const QString& user, bool chosen);
    /// PAM accepted: the session may start now, or the user confirms first (see startEarly());
    /// @p start runs when it may, once.
    void authenticated(std::function<void()> start);

    /// PAM's prompt @p text, to be answered.
    void prompt(const QString& text, bool secret);
    /// PAM's information or error @p text.
    void message(const QString& text, bool error);
    /// PAM accepted: the login is over and its secrets gone.
    void succeed();
    /// Ends the conversation without a session, telling the theme @p reason first if given.
    void fail(const QString& reason = QString());
    /// What a user whose password expired is told where the display manager cannot change it.
    static QString changeElsewhereAdvice();
    /// Starts the configured automatic login, as the theme's countdown does when it runs out.
    void autoLogin();
    /// Cancels what PAM runs and ends the conversation as a failure; none running: nothing.
    void cancel();
    /// From now on nothing is answered or told, and every secret is gone; PAM is left as it is.
    void stop();

private:
    void connectTheme();
    bool ready();
    void begin(const QString& user, State state);
    void login(const AuthData& data);
    void startGeneric();
    void answerQuestion(const QString& answer);
    void answerGeneric(const QString& answer);
    void changeAnswered(const QString& oldPassword, const QString& newPassword, const QString& confirmation);
    void answerChangePrompt();
    void openChangeDialog(bool withCurrentPassword);
    /// Carries @p answer to PAM; one that cannot go ends the conversation with the reason.
    void respond(const QString& answer);
    /// Shows what the fingerprint reader says, as a line where the theme has one; false when
    /// @p text is no text of the reader's.
    bool fingerprint(const QString& text, bool error);
    void wipe();

    Pam& m_pam;
    LocalAuthManager& m_auth;
    std::function<const PamTexts&()> m_prompts;
    State m_state = State::Idle;
    bool m_generic = false; ///< the theme conducts the whole conversation
    bool m_genericAsked = false; ///< PAM waits for the generic theme's answer to its prompt
    bool m_stopped = false;
    QString m_user;
    SecretText m_password; ///< of the login in progress, for PAM's first secret prompt and the change
    QString m_changePrompt; ///< the prompt of the change waiting for the dialog's answers
    QStringList m_changeReasons; ///< PAM's announcements of the change, told in the dialog
    SecretText m_oldPassword;
    SecretText m_newPassword;
    SecretText m_confirmation;
    bool m_chosen = false; ///< of an early start: the person chose the account
    bool m_fingerLine = false; ///< the theme shows a fingerprint line now
    std::function<void()> m_confirmedStart; ///< the session's start, once the user confirms
};
