// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreetdBackend.h"

#include "GreetdSessions.h"
#include "HostReport.h"
#include "LocalAuthManager.h"
#include "LogindSeat.h"
#include "UsersManager.h"

using Reply = GreetdConnection::Reply;

namespace
{

/// Whether greetd's failure says that the password has expired: its PAM worker does not change it.
bool passwordExpired(const Reply& reply)
{
    return reply.errorType == QLatin1String("auth_error")
        && (reply.description.contains(QLatin1String("NEW_AUTHTOK_REQD"))
            || reply.description.contains(QLatin1String("AUTHTOK_EXPIRED")));
}

} // namespace

int GreetdBackend::jsonBytes(const QString& text)
{
    // Counted in place: a copy of an answer would be a copy of a secret.
    int bytes = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code < 0x20)
            bytes += 6; // \u00XX
        else if (code == '"' || code == '\\')
            bytes += 2;
        else if (code < 0x80)
            bytes += 1;
        else if (code < 0x800 || c.isSurrogate())
            bytes += 2; // a surrogate pair is 4 bytes of UTF-8 together
        else
            bytes += 3;
    }
    return bytes;
}

GreetdBackend::GreetdBackend(GreetdConnection& connection, const GreetdSessions& sessions, LastSession lastSession,
    GreeterManagers* managers, QObject* parent)
    : HostBackend(parent)
    , m_connection(connection)
    , m_sessions(sessions)
    , m_lastSession(std::move(lastSession))
    , m_conversation(*this, HostBackend::authenticationOf(managers), &PamTexts::likely)
{
    answerLastSessions(managers);
    startEarlyLogins(managers, m_conversation);
    answerPowerRequests(managers, &LogindSeat::act);
    answerSeatRequests(managers, QStringLiteral("greetd"));
    followSessionChoice(managers);
    connect(&m_connection, &GreetdConnection::replied, this, &GreetdBackend::onReply);
    // Another user chosen while a login runs: that login is abandoned.
    if (auto* users = HostBackend::managerOf<UsersManager>(managers)) {
        connect(users, &UsersManager::askPamForLastUserSession, this, [this](const QString& user) {
            if (m_conversation.isRunning() && !m_user.isEmpty() && user != m_user)
                m_conversation.cancel();
        });
    }
}

GreetdBackend::~GreetdBackend()
{
    stop();
}

void GreetdBackend::whenStopped()
{
    m_conversation.stop();
    disconnect(&m_connection, nullptr, this, nullptr);
}

void GreetdBackend::cancelLogin()
{
    m_conversation.cancel();
}

QString GreetdBackend::unavailable() const
{
    return m_connection.isOpen() ? QString() : unreachableText();
}

QString GreetdBackend::authenticate(const QString& user)
{
    // greetd needs the name first: the generic theme asks for it as PAM would.
    if (user.isEmpty()) {
        m_phase = Phase::AskingName;
        m_conversation.prompt(tr("login:"), false);
        return QString();
    }
    if (jsonBytes(user) > maxAnswerBytes)
        return nameTooLongText();
    m_user = user;
    m_phase = Phase::Authenticating;
    m_connection.createSession(user);
    return QString();
}

void GreetdBackend::authenticateAutoLogin()
{
    // greetd logs its initial session in by itself; the screen is never given an automatic login.
    m_conversation.fail();
}

QString GreetdBackend::respond(const QString& answer)
{
    if (jsonBytes(answer) > maxAnswerBytes)
        return answerTooLongText(maxAnswerBytes);
    if (m_phase == Phase::AskingName)
        return answer.isEmpty() ? tr("A user name is needed.") : authenticate(answer);
    m_connection.respond(answer);
    return QString();
}

void GreetdBackend::cancel()
{
    // A session greetd was asked to start starts whatever the screen does now: its reply
    // still ends the greeter.
    if (m_phase == Phase::Starting)
        return;
    if (m_phase == Phase::Authenticating)
        endGreetdSession();
    m_phase = Phase::Idle;
}

void GreetdBackend::endGreetdSession()
{
    // greetd answers in order: whatever it still owes belongs to the session dropped here.
    m_staleReplies = m_connection.awaiting();
    m_connection.cancelSession();
    m_phase = Phase::Idle;
}

void GreetdBackend::onReply(GreetdConnection::Request request, const Reply& reply)
{
    if (request == GreetdConnection::Request::CancelSession) {
        if (reply.kind == Reply::Kind::Error)
            reportOnStderr(QStringLiteral("greetd did not cancel the session: %1").arg(reply.description));
        return;
    }
    if (m_staleReplies > 0) {
        --m_staleReplies;
        return;
    }
    if (request == GreetdConnection::Request::StartSession && reply.kind == Reply::Kind::Success) {
        // greetd waits for the greeter to go, also when the screen was left meanwhile.
        m_phase = Phase::Idle;
        if (!isStopped())
            m_conversation.succeed();
        emit sessionStarted(m_user, m_session);
        return;
    }
    if (isStopped() || m_phase == Phase::Idle || m_phase == Phase::AskingName)
        return;
    if (reply.kind == Reply::Kind::Error) {
        onFailure(reply);
    } else if (reply.kind == Reply::Kind::AuthMessage) {
        onAuthMessage(reply);
    } else {
        m_conversation.authenticated(throughGate([this] { startSession(); }));
    }
}

void GreetdBackend::onAuthMessage(const Reply& reply)
{
    const QString& type = reply.messageType;
    if (type == QLatin1String("info") || type == QLatin1String("error")) {
        // PAM waits until greetd has its answer; the user reads the message meanwhile.
        m_connection.respond(QString(), true);
        m_conversation.message(reply.message, type == QLatin1String("error"));
    } else if (type == QLatin1String("visible") || type == QLatin1String("secret")) {
        m_conversation.prompt(reply.message, type == QLatin1String("secret"));
    } else {
        reportOnStderr(QStringLiteral("greetd asked a question of an unknown kind; the login is cancelled"));
        endGreetdSession();
        m_conversation.fail();
    }
}

void GreetdBackend::onFailure(const Reply& reply)
{
    const bool starting = m_phase == Phase::Starting;
    // greetd keeps a failed session until it is cancelled, and refuses the next one meanwhile.
    endGreetdSession();
    if (starting) {
        reportOnStderr(QStringLiteral("greetd did not start the session %1: %2").arg(m_session, reply.description));
        m_conversation.fail(sessionNotStartedText(m_session));
    } else if (passwordExpired(reply)) {
        reportOnStderr(QStringLiteral("the password of %1 has expired; greetd cannot change it").arg(m_user));
        m_conversation.fail(PamConversation::changeElsewhereAdvice());
    } else if (reply.errorType == QLatin1String("auth_error")) {
        m_conversation.fail();
    } else {
        reportOnStderr(QStringLiteral("greetd refused the login: %1").arg(reply.description));
        m_conversation.fail(tr("The display manager refused the login."));
    }
}

void GreetdBackend::startSession()
{
    m_session = sessionFor(m_user);
    const GreetdSessions::Launch launch = m_sessions.launch(m_session);
    if (!launch.problem.isEmpty()) {
        reportOnStderr(QStringLiteral("the session %1 cannot be started: %2").arg(m_session, launch.problem));
        endGreetdSession();
        m_conversation.fail(sessionNotStartedText(m_session));
        return;
    }
    m_phase = Phase::Starting;
    m_connection.startSession(launch.command, launch.environment);
}

QString GreetdBackend::lastSessionOf(const QString& user) const
{
    const QString last = m_lastSession ? m_lastSession(user) : QString();
    return m_sessions.contains(last) ? last : QString();
}

QString GreetdBackend::defaultSession() const
{
    return m_sessions.defaultSession();
}
