// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "GreeterManagers.h"
#include "ShutdownAction.h"

#include <QObject>
#include <QString>

#include <functional>

class LocalAuthManager;
class PamConversation;

/**
 * What answers the managers' requests for a host: PAM conversations, sessions, power and
 * display requests. A backend connects to the managers of the registry it is made for and
 * answers through their signals; after stop() it answers nothing more.
 */
class HostBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~HostBackend() override = default;

    /// From now on requests are ignored: the screen is going away.
    void stop();
    /// Ends the login in progress as a failure, so that the theme unlocks its controls; none: nothing.
    virtual void cancelLogin() { }
    /**
     * What runs between a login that went through and its session: @p gate gets the start and
     * calls it when it is time (the host lets the user read what PAM said first). Without a
     * gate the session starts at once.
     */
    void setSessionGate(std::function<void(std::function<void()> start)> gate) { m_sessionGate = std::move(gate); }
    /// Asks the user before a shutdown or restart while @p openSessions users' sessions are open on the machine; @p go
    /// carries it out.
    using PowerConfirmation = std::function<void(ShutdownAction action, int openSessions, std::function<void()> go)>;
    /// Without one, power actions are carried out at once.
    void setPowerConfirmation(PowerConfirmation confirm) { m_powerConfirmation = std::move(confirm); }

    /// The manager of type @p T in @p managers, or null.
    template<typename T>
    static T* managerOf(GreeterManagers* managers)
    {
        return dynamic_cast<T*>(managers->get(T::ID));
    }
    /// The authentication manager, without which no backend can do anything; throws CommonException without it.
    static LocalAuthManager& authenticationOf(GreeterManagers* managers);

Q_SIGNALS:
    /// A login went through and @p session runs (or would run) for @p user.
    void sessionStarted(const QString& user, const QString& session);

protected:
    // What every display manager's backend tells the user in the same words.
    static QString unreachableText();
    static QString nameTooLongText();
    static QString answerTooLongText(int mostBytes);
    static QString sessionNotStartedText(const QString& session);

    bool isStopped() const { return m_stopped; }
    /**
     * Runs @p go for the power @p action at once, or, for a shutdown or restart while
     * @p openSessions users' sessions are open, once the user confirms (see setPowerConfirmation()).
     */
    void confirmPower(ShutdownAction action, int openSessions, std::function<void()> go);
    /// @p start, run through the session gate (see setSessionGate()).
    std::function<void()> throughGate(std::function<void()> start);
    /// What a backend lets go of when it stops (secrets it holds, filters it installed).
    virtual void whenStopped() { }
    /// Keeps the session the theme chooses for the next login, from the sessions manager of @p managers.
    void followSessionChoice(GreeterManagers* managers);
    /// Answers the theme's question for a user's last session with lastSessionOf().
    void answerLastSessions(GreeterManagers* managers);
    /// Tells @p then whether a fingerprint reader is there, when it is known.
    using ReaderQuestion = std::function<void(std::function<void(bool present)> then)>;
    /**
     * Starts @p conversation for each user the screen shows, before any Enter, where @p reader
     * says a fingerprint reader is there (fprintd's, when none is given): the reader is then live
     * while the password is typed. Another user, or the user-name page, ends it.
     */
    void startEarlyLogins(GreeterManagers* managers, PamConversation& conversation, ReaderQuestion reader = nullptr);
    /**
     * Answers what the seat does for a display manager's greeter through logind: switching to
     * another virtual terminal and listing the sessions there. What @p displayManager cannot do
     * (a console login, restarting the X server, XDMCP) is said on standard error.
     */
    void answerSeatRequests(GreeterManagers* managers, const QString& displayManager);
    /**
     * Carries out each power action asked for with @p act on a thread of its own: a power service
     * that never answers keeps that thread only, and the screen stays usable. A refusal is said
     * on standard error.
     */
    void answerPowerRequests(GreeterManagers* managers, std::function<bool(ShutdownAction)> act);
    /// The session of a login of @p user: the one chosen through the theme, else the user's last one, else the default.
    QString sessionFor(const QString& user) const;
    /// The session @p user had last time; empty when there is none.
    virtual QString lastSessionOf(const QString& user) const = 0;
    /// The session of users without one of their own.
    virtual QString defaultSession() const = 0;

private:
    bool m_stopped = false;
    std::function<void(std::function<void()> start)> m_sessionGate;
    PowerConfirmation m_powerConfirmation;
    QString m_nextSession; ///< chosen through the theme
    QString m_shownUser; ///< the user the screen shows now, for an early login
};
