// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PamConversation.h"

#include "LocalAuthManager.h"

#include <QTimer>
#include <utility>

namespace
{

using Kind = PamTexts::Kind;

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
    Pam& pam, LocalAuthManager& auth, std::function<const PamTexts&()> prompts, QObject* parent)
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
    if (m_fingerLine)
        fingerprint(QString(), false);
    m_user = user;
    m_state = state;
    m_chosen = false;
    m_genericAsked = false;
    m_confirmedStart = nullptr;
}

void PamConversation::startEarly(const QString& user, bool chosen)
{
    if (m_stopped || m_generic)
        return;
    const bool early = m_state == State::Early || m_state == State::EarlyAsked || m_state == State::Confirming;
    if (early && user == m_user) {
        // Shown by the screen first, then chosen by hand (typed in, say): the user's own choice.
        m_chosen = m_chosen || chosen;
        return;
    }
    // Only a conversation the screen started by itself gives way: one the user started goes on.
    if (m_state != State::Idle && !early)
        return;
    if (user.isEmpty() || !m_pam.unavailable().isEmpty()) {
        if (early)
            cancel();
        return;
    }
    begin(user, State::Early);
    m_chosen = chosen;
    if (!m_pam.authenticate(user).isEmpty())
        begin(QString(), State::Idle);
}

void PamConversation::authenticated(std::function<void()> start)
{
    if (m_stopped)
        return;
    if (m_state == State::Early && !m_chosen) {
        // The finger of someone at a screen that chose the account for them: they say it is theirs.
        m_state = State::Confirming;
        m_confirmedStart = std::move(start);
        fingerprint(tr("Fingerprint recognised. Press Enter to log in."), false);
        return;
    }
    start();
}

void PamConversation::login(const AuthData& data)
{
    if (!ready())
        return;
    if (data.login == m_user
        && (m_state == State::Early || m_state == State::EarlyAsked || m_state == State::Confirming)) {
        // The conversation for this user runs already: the password goes to the prompt it waits
        // for, or to the next one; a confirmed finger starts the session.
        if (m_state == State::Confirming) {
            auto start = std::move(m_confirmedStart);
            m_confirmedStart = nullptr;
            m_state = State::Authenticating;
            start();
            return;
        }
        m_password.assign(data.password);
        if (m_state == State::EarlyAsked) {
            m_state = State::Authenticating;
            respond(m_password.view());
        } else {
            m_state = State::Password;
        }
        return;
    }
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
        // The reader is done once PAM asks for something else.
        if (m_fingerLine)
            fingerprint(QString(), false);
        m_genericAsked = true;
        emit m_auth.requestReceived(text, !secret);
        return;
    }
    if (m_state == State::Password && secret) {
        m_state = State::Authenticating;
        respond(m_password.view());
        return;
    }
    if (m_state == State::Early && secret) {
        // The reader gave up (or there is none for this user): PAM waits for the password
        // the user is typing, answered when it is confirmed.
        m_state = State::EarlyAsked;
        fingerprint(QString(), false);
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
    if (fingerprint(text, error))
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
    // Enter pressed while PAM works, or while the last note is read before the session, answers
    // nothing: PAM would refuse an answer it did not ask for, and the login with it.
    if (m_state == State::Generic && std::exchange(m_genericAsked, false))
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

bool PamConversation::fingerprint(const QString& text, bool error)
{
    if (!text.isEmpty() && !PamTexts::isFinger(m_prompts().classify(text)) && m_state != State::Confirming)
        return false;
    if (!m_auth.showsFingerprintLine()) {
        // A theme without the line gets the reader's words as any other message.
        if (!text.isEmpty()) {
            if (error)
                emit m_auth.pamErrorReceived(text, false);
            else
                emit m_auth.messageReceived(text);
        }
        return true;
    }
    m_fingerLine = !text.isEmpty();
    emit m_auth.fingerprintMessage(text.trimmed());
    return true;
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
    if (m_fingerLine && !m_stopped)
        fingerprint(QString(), false);
    if (!m_stopped)
        emit m_auth.successLogin();
}

void PamConversation::fail(const QString& reason)
{
    // An announced change that never came still says why the login could not go on.
    QStringList told = m_changeReasons;
    if (!reason.isEmpty())
        told << reason;
    // A conversation the user did not start yet ends without a word: nothing failed for them.
    const bool unasked = m_state == State::Early || m_state == State::EarlyAsked || m_state == State::Confirming;
    m_state = m_generic ? State::GenericFailed : State::Idle;
    m_confirmedStart = nullptr;
    wipe();
    if (m_stopped)
        return;
    if (m_fingerLine)
        fingerprint(QString(), false);
    if (unasked)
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
