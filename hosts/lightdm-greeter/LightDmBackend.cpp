// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LightDmBackend.h"

#include "LocalAuthManager.h"
#include "LogindSeat.h"
#include "Secrets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLightDM/Power>
#include <QTimer>

LightDmBackend::LightDmBackend(
    QLightDM::Greeter* greeter, LastSession lastSession, bool connected, GreeterManagers* managers, QObject* parent)
    : HostBackend(parent)
    , m_greeter(greeter)
    , m_lastSession(std::move(lastSession))
    , m_connected(connected)
    , m_conversation(*this, HostBackend::authenticationOf(managers), &PamTexts::likely)
{
    answerLastSessions(managers);
    startEarlyLogins(managers, m_conversation);
    answerPowerRequests(managers, &LightDmBackend::shutdown);
    answerSeatRequests(managers, QStringLiteral("LightDM"));
    followSessionChoice(managers);

    connect(m_greeter, &QLightDM::Greeter::showPrompt, &m_conversation,
        [this](const QString& text, QLightDM::Greeter::PromptType type) {
            m_conversation.prompt(text, type == QLightDM::Greeter::PromptTypeSecret);
        });
    connect(m_greeter, &QLightDM::Greeter::showMessage, &m_conversation,
        [this](const QString& text, QLightDM::Greeter::MessageType type) {
            m_conversation.message(text, type == QLightDM::Greeter::MessageTypeError);
        });
    connect(m_greeter, &QLightDM::Greeter::authenticationComplete, this, &LightDmBackend::onAuthenticationComplete);
    // LightDM's own timer logs in even where no theme shows a countdown (the built-in form);
    // once the user touches the keyboard or the mouse, only the theme's countdown decides.
    connect(m_greeter, &QLightDM::Greeter::autologinTimerExpired, &m_conversation, &PamConversation::autoLogin);
    if (m_connected && !m_greeter->autologinUserHint().isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
}

bool LightDmBackend::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        QCoreApplication::instance()->removeEventFilter(this);
        m_greeter->cancelAutologin();
        break;
    default:
        break;
    }
    return HostBackend::eventFilter(watched, event);
}

LightDmBackend::~LightDmBackend()
{
    stop();
}

void LightDmBackend::whenStopped()
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_conversation.stop();
    // The greeter's signals outlive this backend when the host builds a fresh screen.
    disconnect(m_greeter, nullptr, this, nullptr);
    disconnect(m_greeter, nullptr, &m_conversation, nullptr);
}

void LightDmBackend::cancelLogin()
{
    m_conversation.cancel();
}

QString LightDmBackend::unavailable() const
{
    return m_connected ? QString() : unreachableText();
}

QString LightDmBackend::authenticate(const QString& user)
{
    if (user.toUtf8().size() > maxAnswerBytes)
        return nameTooLongText();
    if (user.isEmpty())
        m_greeter->authenticate(); // PAM asks for the name first, as on a console
    else
        m_greeter->authenticate(user);
    return QString();
}

void LightDmBackend::authenticateAutoLogin()
{
    m_greeter->authenticateAutologin();
}

QString LightDmBackend::respond(const QString& answer)
{
    // LightDM's library silently drops a message that does not fit its buffer, and the
    // daemon would then wait for the answer for ever.
    if (answer.toUtf8().size() > maxAnswerBytes)
        return answerTooLongText(maxAnswerBytes);
    m_greeter->respond(answer);
    // LightDM's library built the message around the answer on its stack.
    Secrets::scrubStack();
    return QString();
}

void LightDmBackend::cancel()
{
    if (m_greeter->inAuthentication())
        m_greeter->cancelAuthentication();
}

void LightDmBackend::onAuthenticationComplete()
{
    if (isStopped() || !m_conversation.isRunning())
        return;
    if (!m_greeter->isAuthenticated()) {
        m_conversation.fail();
        return;
    }
    m_conversation.authenticated(throughGate([this] { startSession(); }));
}

void LightDmBackend::startSession()
{
    const QString user
        = m_greeter->authenticationUser().isEmpty() ? m_conversation.user() : m_greeter->authenticationUser();
    const QString session = m_conversation.isAutoLogin() && !m_greeter->autologinSessionHint().isEmpty()
        ? m_greeter->autologinSessionHint()
        : sessionFor(user);
    if (!m_greeter->startSessionSync(session)) {
        // The greeter stays: one that quits here leaves LightDM waiting for ever.
        m_conversation.fail(sessionNotStartedText(session));
        return;
    }
    m_conversation.succeed();
    emit sessionStarted(user, session);
}

QString LightDmBackend::lastSessionOf(const QString& user) const
{
    return m_lastSession ? m_lastSession(user) : QString();
}

QString LightDmBackend::defaultSession() const
{
    return m_greeter->defaultSessionHint();
}

bool LightDmBackend::shutdown(ShutdownAction action)
{
    // LightDM's power interface asks logind synchronously, with long timeouts: this runs on a
    // thread of its own, with an interface of its own.
    QLightDM::PowerInterface power;
    switch (action) {
    case ShutdownAction::Shutdown:
        return power.shutdown();
    case ShutdownAction::Reboot:
        return power.restart();
    case ShutdownAction::Suspend:
        return power.suspend();
    case ShutdownAction::Hibernate:
        return power.hibernate();
    case ShutdownAction::HybridSleep:
        return LogindSeat::hybridSleep();
    }
    return false;
}
