// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PamConversation.h"

#include "LocalAuthManager.h"

#include <QTimer>

namespace
{

using Kind = PasswordChangePrompts::Kind;

bool asksForChange(Kind kind)
{
    return kind == Kind::Current || kind == Kind::New || kind == Kind::Repeat;
}

/// The generic theme's answer once it has shown a failed conversation: a bare "0" starts a new one.
bool asksToRestart(const QString& answer)
{
    return answer == QLatin1String("0");
}

} // namespace

PamConversation::PamConversation(
    Pam& pam, LocalAuthManager& auth, std::function<const PasswordChangePrompts&()> prompts, QObject* parent)
    : QObject(parent)
    , m_pam(pam)
    , m_auth(auth)
    , m_prompts(std::move(prompts))
{
    connectTheme();
}

PamConversation::~PamConversation()
{
    stop();
}

void PamConversation::connectTheme()
{
    connect(&m_auth, &LocalAuthManager::loginRequest, this, &PamConversation::login);
    connect(&m_auth, &LocalAuthManager::autoLoginRequest, this, &PamConversation::autoLogin);
    connect(&m_auth, &LocalAuthManager::newPasswordInsertionCompleted, this,
        [this](const QString&, const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
            changeAnswered(oldPassword, newPassword, confirmation);
        });
    connect(&m_auth, &LocalAuthManager::newPasswordInsertionRejected, this, [this] {
        if (m_state == State::ChangeAsked || m_state == State::Changing)
            cancel();
    });
    connect(&m_auth, &LocalAuthManager::sendStringToPam, this, &PamConversation::answerQuestion);
    connect(&m_auth, &LocalAuthManager::sendAnswerToPam, this, &PamConversation::answerGeneric);
    connect(&m_auth, &LocalAuthManager::enableGenericMode, this, [this] {
        m_generic = true;
        QTimer::singleShot(0, this, &PamConversation::startGeneric);
    });
}

bool PamConversation::isRunning() const
{
    return m_state != State::Idle && m_state != State::GenericFailed;
}

bool PamConversation::ready()
{
    if (m_stopped)
        return false;
    const QString reason = m_pam.unavailable();
    if (reason.isEmpty())
        return true;
    emit m_auth.pamErrorReceived(reason, false);
    emit m_auth.loginFailed();
    return false;
}

void PamConversation::begin(const QString& user, State state)
{
    m_pam.cancel();
    wipe();
    m_user = user;
    m_state = state;
}

void PamConversation::login(const AuthData& data)
{
    if (!ready())
        return;
    begin(data.login, State::Password);
    m_password.assign(data.password);
    const QString refused = m_pam.authenticate(data.login);
    if (!refused.isEmpty())
        fail(refused);
}

void PamConversation::autoLogin()
{
    // The theme's countdown and the display manager's timer may both run out: one login is enough.
    if (m_state == State::AutoLogin || !ready())
        return;
    begin(QString(), State::AutoLogin);
    m_pam.authenticateAutoLogin();
}

void PamConversation::startGeneric()
{
    if (!ready())
        return;
    begin(QString(), State::Generic);
    const QString refused = m_pam.authenticate(QString());
    if (!refused.isEmpty())
        fail(refused);
}

void PamConversation::prompt(const QString& text, bool secret)
{
    if (m_stopped || !isRunning())
        return;
    if (m_state == State::Generic) {
        emit m_auth.requestReceived(text, !secret);
        return;
    }
    if (m_state == State::Password && secret) {
        m_state = State::Authenticating;
        respond(m_password.view());
        return;
    }
    // Only a prompt PAM's modules are known to ask in a change is answered from the dialog; any
    // other goes to the user as it is.
    const Kind kind = secret ? m_prompts().classify(text) : Kind::Other;
    if (asksForChange(kind)) {
        m_changePrompt = text;
        if (m_state == State::Changing) {
            answerChangePrompt();
        } else if (m_state != State::ChangeAsked) {
            m_state = State::ChangeAsked;
            openChangeDialog(kind == Kind::Current);
        }
        // Otherwise PAM refused the last new password: the dialog, still open, answers again.
        return;
    }
    m_state = State::Question;
    emit m_auth.anotherRequestDialog(text, !secret);
}

void PamConversation::message(const QString& text, bool error)
{
    if (m_stopped || !isRunning())
        return;
    const bool changing = m_state == State::ChangeAsked || m_state == State::Changing;
    // That the password must change says the dialog that opens for it, with PAM's reason and the
    // account's name: no box of its own stands in front of it.
    if (m_state != State::Generic && !changing && m_prompts().classify(text) == Kind::Announcement) {
        m_changeReasons << text.trimmed();
        return;
    }
    if (!error) {
        emit m_auth.messageReceived(text);
        return;
    }
    if (changing) {
        // PAM refused the new password; it asks again, and the dialog must be answered anew.
        m_oldPassword.wipe();
        m_newPassword.wipe();
        m_confirmation.wipe();
        m_state = State::ChangeAsked;
        emit m_auth.pamErrorReceived(text, true);
        return;
    }
    emit m_auth.pamErrorReceived(text, false);
}

void PamConversation::answerQuestion(const QString& answer)
{
    if (m_stopped || m_state != State::Question)
        return;
    m_state = State::Authenticating;
    respond(answer);
}

void PamConversation::answerGeneric(const QString& answer)
{
    if (m_stopped)
        return;
    if (m_state == State::GenericFailed) {
        if (asksToRestart(answer))
            startGeneric();
        return;
    }
    if (m_state == State::Generic)
        respond(answer);
}

void PamConversation::changeAnswered(
    const QString& oldPassword, const QString& newPassword, const QString& confirmation)
{
    if (m_stopped || m_state != State::ChangeAsked)
        return;
    // A dialog that did not ask for the current password again means the one just given.
    m_oldPassword.assign(oldPassword.isEmpty() ? m_password.view() : oldPassword);
    m_newPassword.assign(newPassword);
    m_confirmation.assign(confirmation);
    m_state = State::Changing;
    if (!m_changePrompt.isEmpty())
        answerChangePrompt();
}

void PamConversation::answerChangePrompt()
{
    const Kind kind = m_prompts().classify(m_changePrompt);
    m_changePrompt.clear();
    if (kind == Kind::Current)
        respond(m_oldPassword.view());
    else if (kind == Kind::Repeat)
        respond(m_confirmation.view());
    else
        respond(m_newPassword.view());
}

void PamConversation::openChangeDialog(bool withCurrentPassword)
{
    emit m_auth.passwordChangeRequested(withCurrentPassword);
    if (!m_changeReasons.isEmpty())
        emit m_auth.messageReceived(m_changeReasons.join(QLatin1Char('\n')));
    m_changeReasons.clear();
}

void PamConversation::respond(const QString& answer)
{
    const QString refused = m_pam.respond(answer);
    if (refused.isEmpty())
        return;
    m_pam.cancel();
    fail(refused);
}

void PamConversation::succeed()
{
    m_state = State::Idle;
    wipe();
    if (!m_stopped)
        emit m_auth.successLogin();
}

void PamConversation::fail(const QString& reason)
{
    // An announced change that never came still says why the login could not go on.
    QStringList told = m_changeReasons;
    if (!reason.isEmpty())
        told << reason;
    m_state = m_generic ? State::GenericFailed : State::Idle;
    wipe();
    if (m_stopped)
        return;
    if (!told.isEmpty())
        emit m_auth.pamErrorReceived(told.join(QLatin1Char('\n')), false);
    emit m_auth.loginFailed();
}

QString PamConversation::changeElsewhereAdvice()
{
    return tr("Your password has expired and must be changed before you can log in here. "
              "Log in on a text console (for example Ctrl+Alt+F3) to change it, then come back.");
}

void PamConversation::cancel()
{
    if (m_stopped || !isRunning())
        return;
    m_pam.cancel();
    fail();
}

void PamConversation::stop()
{
    m_stopped = true;
    m_state = State::Idle;
    wipe();
}

void PamConversation::wipe()
{
    m_password.wipe();
    m_oldPassword.wipe();
    m_newPassword.wipe();
    m_confirmation.wipe();
    m_changePrompt.clear();
    m_changeReasons.clear();
}
