// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LightDmBackend.h"

#include "ConnectionManager.h"
#include "ConsoleAuthManager.h"
#include "GreeterManagers.h"
#include "HostReport.h"
#include "LocalAuthManager.h"
#include "LogindSeat.h"
#include "Secrets.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "UsersManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLightDM/Power>
#include <QLightDM/UsersModel>
#include <QTimer>

namespace
{

using Kind = PasswordChangePrompts::Kind;

bool asksForChange(Kind kind)
{
    // Announcements and any other kind are left out: those are never answered from the change
    // dialog.
    return kind == Kind::Current || kind == Kind::New || kind == Kind::Repeat;
}

} // namespace

LightDmBackend::LightDmBackend(QLightDM::Greeter* greeter, QLightDM::UsersModel* users, QLightDM::PowerInterface* power,
    bool connected, GreeterManagers* managers, QObject* parent)
    : HostBackend(parent)
    , m_greeter(greeter)
    , m_users(users)
    , m_power(power)
    , m_connected(connected)
{
    // authenticationOf throws without an authentication manager, so m_auth is always set. The
    // other managers may be missing, and each connect step below handles a null one.
    connectAuthentication(&HostBackend::authenticationOf(managers));
    connectUsers(HostBackend::managerOf<UsersManager>(managers));
    connectPower(managers);
    connectConnection(HostBackend::managerOf<ConnectionManager>(managers));
    followSessionChoice(managers);
    if (auto* console = HostBackend::managerOf<ConsoleAuthManager>(managers)) {
        connect(console, &ConsoleAuthManager::consoleLoginRequest, this,
            [] { reportOnStderr(QStringLiteral("a console login was asked for; LightDM has none")); });
    }

    connect(m_greeter, &QLightDM::Greeter::showPrompt, this, &LightDmBackend::onPrompt);
    connect(m_greeter, &QLightDM::Greeter::showMessage, this, &LightDmBackend::onMessage);
    connect(m_greeter, &QLightDM::Greeter::authenticationComplete, this, &LightDmBackend::onAuthenticationComplete);
    // LightDM's own timer logs in even where no theme shows a countdown (the built-in form);
    // once the user touches the keyboard or the mouse, only the theme's countdown decides.
    connect(m_greeter, &QLightDM::Greeter::autologinTimerExpired, this, &LightDmBackend::onAutoLoginRequest);
    // The filter goes in only when LightDM is connected and names an autologin user, so that the
    // first input can cancel LightDM's timer.
    if (m_connected && !m_greeter->autologinUserHint().isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
}

bool LightDmBackend::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        // The filter removes itself on the first press, so cancelAutologin runs once. The event is
        // not consumed here; it is passed on to HostBackend's filter.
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
    m_password.wipe();
    m_change.wipe();
    // The greeter's signals outlive this backend when the host builds a fresh screen.
    disconnect(m_greeter, nullptr, this, nullptr);
}

void LightDmBackend::cancelLogin()
{
    // Only a running conversation is cancelled; fail() then resets the stage, wipes the secrets
    // and reports loginFailed.
    if (isStopped() || !inConversation())
        return;
    if (m_greeter->inAuthentication())
        m_greeter->cancelAuthentication();
    fail();
}

void LightDmBackend::connectAuthentication(LocalAuthManager* auth)
{
    m_auth = auth;
    connect(auth, &LocalAuthManager::loginRequest, this, &LightDmBackend::onLoginRequest);
    connect(auth, &LocalAuthManager::autoLoginRequest, this, &LightDmBackend::onAutoLoginRequest);
    connect(auth, &LocalAuthManager::newPasswordInsertionCompleted, this,
        [this](const QString&, const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
            onNewPassword(oldPassword, newPassword, confirmation);
        });
    connect(auth, &LocalAuthManager::newPasswordInsertionRejected, this, [this] {
        // A rejection outside a password change is ignored, so closing the dialog late cannot
        // cancel an unrelated login.
        if (m_stage != Stage::PasswordChange)
            return;
        m_greeter->cancelAuthentication();
        fail();
    });
    connect(auth, &LocalAuthManager::sendStringToPam, this, &LightDmBackend::onExtraAnswer);
    connect(auth, &LocalAuthManager::sendAnswerToPam, this, &LightDmBackend::onGenericAnswer);
    connect(auth, &LocalAuthManager::enableGenericMode, this, [this] {
        // The conversation is started through a zero-delay single shot, after the emitter has
        // returned. m_generic is never cleared here, so every later failure goes to GenericFailed.
        m_generic = true;
        QTimer::singleShot(0, this, &LightDmBackend::startGenericConversation);
    });
}

void LightDmBackend::connectUsers(UsersManager* users)
{
    m_usersManager = users;
    if (!users)
        return;
    connect(users, &UsersManager::askPamForLastUserSession, this, [this](const QString& user) {
        // This is answered synchronously from LightDM's users model; an empty or unknown name
        // gives an empty session.
        if (!isStopped())
            emit m_usersManager->updateLastUserSession(lastSessionOf(user));
    });
}

void LightDmBackend::connectPower(GreeterManagers* managers)
{
    if (auto* shutdown = HostBackend::managerOf<ShutdownManager>(managers))
        connect(shutdown, &ShutdownManager::shutdownRequest, this, &LightDmBackend::shutdown);
}

void LightDmBackend::connectConnection(ConnectionManager* connection)
{
    if (!connection)
        return;
    connect(connection, &ConnectionManager::switchDisplayRequest, this, [](int vt) {
        QString error;
        if (!LogindSeat::switchTo(vt, &error))
            reportOnStderr(QStringLiteral("cannot switch to the virtual terminal %1: %2").arg(vt).arg(error));
    });
    connect(connection, &ConnectionManager::displaySessionsRequest, this, [this, connection] {
        if (!isStopped())
            emit connection->updateDisplaySessions(LogindSeat::sessions());
    });
    // The themes offer none of these, since the connection data says they are unavailable.
    const auto unavailable = [](const char* what) {
        return [what] {
            reportOnStderr(QStringLiteral("%1 was asked for; LightDM cannot do it").arg(QLatin1String(what)));
        };
    };
    connect(connection, &ConnectionManager::restartXServerRequest, this, unavailable("restarting the X server"));
    connect(connection, &ConnectionManager::exitConnectionRequest, this, unavailable("leaving the display"));
    connect(connection, &ConnectionManager::reloadToXDMCPDialog, this, unavailable("the XDMCP chooser"));
}

bool LightDmBackend::ready()
{
    // A stopped backend refuses silently. An unconnected one tells the theme at once through
    // pamErrorReceived and loginFailed, so the form is not left waiting.
    if (isStopped())
        return false;
    if (m_connected)
        return true;
    emit m_auth->pamErrorReceived(tr("The display manager cannot be reached."), false);
    emit m_auth->loginFailed();
    return false;
}

bool LightDmBackend::inConversation() const
{
    // GenericFailed counts as outside a conversation: prompts, messages and completion are ignored
    // until the theme asks to start again.
    return m_stage != Stage::Idle && m_stage != Stage::GenericFailed;
}

void LightDmBackend::beginConversation(const QString& user)
{
    // An authentication still open in LightDM is cancelled first, so only one runs at a time.
    // m_stage and m_password are left for the caller to set.
    if (m_greeter->inAuthentication())
        m_greeter->cancelAuthentication();
    m_user = user;
    m_passwordSent = false;
    m_pendingChangePrompt.clear();
    m_changeReasons.clear();
    m_change.wipe();
}

void LightDmBackend::onLoginRequest(const AuthData& data)
{
    if (!ready())
        return;
    beginConversation(data.login);
    // The password is stored and the stage set before the length check, so fail() below wipes the
    // password and resets the stage.
    m_password.assign(data.password);
    m_stage = Stage::Password;
    // Length is counted in UTF-8 bytes: a Cyrillic letter takes two, so a name of maxAnswerBytes/2
    // + 1 such letters is already refused without reaching LightDM.
    if (data.login.toUtf8().size() > maxAnswerBytes) {
        fail(tr("The user name is too long."));
        return;
    }
    m_greeter->authenticate(data.login);
}

void LightDmBackend::onAutoLoginRequest()
{
    // The theme's countdown and LightDM's timer may both run out: one login is enough.
    if (m_stage == Stage::AutoLogin || !ready())
        return;
    // The autologin user comes from LightDM's hint, and no password is held for it.
    beginConversation(m_greeter->autologinUserHint());
    m_password.wipe();
    m_stage = Stage::AutoLogin;
    m_greeter->authenticateAutologin();
}

void LightDmBackend::startGenericConversation()
{
    if (!ready())
        return;
    beginConversation(QString());
    m_stage = Stage::Generic;
    // Without a name PAM asks for one first, as on a console.
    m_greeter->authenticate();
}

void LightDmBackend::onPrompt(const QString& text, QLightDM::Greeter::PromptType type)
{
    if (isStopped() || !inConversation())
        return;
    const bool secret = type == QLightDM::Greeter::PromptTypeSecret;
    if (m_stage == Stage::Generic) {
        emit m_auth->requestReceived(text, !secret);
        return;
    }
    // The first secret prompt of a password login is answered with the password the form sent.
    // m_passwordSent makes that happen once, so any later secret prompt goes to the user.
    if (secret && !m_passwordSent && m_stage == Stage::Password) {
        m_passwordSent = true;
        respond(m_password.view());
        return;
    }
    // Only a prompt PAM's modules are known to ask in a change is answered from the dialog; any
    // other goes to the user as it is.
    const Kind kind = prompts().classify(text);
    if (secret && asksForChange(kind)) {
        // On the first change prompt the dialog opens, asking for the current password when PAM
        // asked for it first. If answers are already held, they are sent at once. Otherwise the
        // prompt text waits in m_pendingChangePrompt for onNewPassword.
        const bool first = m_stage != Stage::PasswordChange;
        m_stage = Stage::PasswordChange;
        m_pendingChangePrompt = text;
        if (m_change.valid)
            answerChangePrompt();
        else if (first)
            openChangeDialog(kind == Kind::Current);
        // Otherwise PAM refused the last new password: the dialog, still open, answers again.
        return;
    }
    emit m_auth->anotherRequestDialog(text, !secret);
}

void LightDmBackend::onMessage(const QString& text, QLightDM::Greeter::MessageType type)
{
    if (isStopped() || !inConversation())
        return;
    // That the password must change says the dialog that opens for it, with PAM's reason and
    // the account's name: no box of its own stands in front of it.
    if (m_stage != Stage::Generic && m_stage != Stage::PasswordChange
        && prompts().classify(text) == Kind::Announcement) {
        m_changeReasons << text.trimmed();
        return;
    }
    if (type == QLightDM::Greeter::MessageTypeInfo) {
        emit m_auth->messageReceived(text);
        return;
    }
    if (m_stage == Stage::PasswordChange) {
        // PAM refused the new password; it asks again, and the dialog must be answered anew.
        m_change.wipe();
        emit m_auth->pamErrorReceived(text, true);
        return;
    }
    emit m_auth->pamErrorReceived(text, false);
}

void LightDmBackend::onNewPassword(const QString& oldPassword, const QString& newPassword, const QString& confirmation)
{
    if (isStopped() || m_stage != Stage::PasswordChange)
        return;
    // A dialog that did not ask for the current password again means the one just given.
    m_change.oldPassword.assign(oldPassword.isEmpty() ? m_password.view() : oldPassword);
    m_change.newPassword.assign(newPassword);
    m_change.confirmation.assign(confirmation);
    m_change.valid = true;
    // If PAM's prompt arrived before the dialog answered, it is answered now; otherwise onPrompt
    // answers from m_change when the prompt comes.
    if (!m_pendingChangePrompt.isEmpty())
        answerChangePrompt();
}

void LightDmBackend::answerChangePrompt()
{
    const Kind kind = prompts().classify(m_pendingChangePrompt);
    // Clearing the prompt first means each prompt is answered once. Only change kinds are stored,
    // so the last branch serves New prompts.
    m_pendingChangePrompt.clear();
    if (kind == Kind::Current)
        respond(m_change.oldPassword.view());
    else if (kind == Kind::Repeat)
        respond(m_change.confirmation.view());
    else
        respond(m_change.newPassword.view());
}

void LightDmBackend::openChangeDialog(bool withCurrentPassword)
{
    emit m_auth->passwordChangeRequested(withCurrentPassword);
    // Reasons gathered by onMessage are shown after the dialog request, one per line, and then
    // cleared so they do not reappear in a later change.
    if (!m_changeReasons.isEmpty())
        emit m_auth->messageReceived(m_changeReasons.join(QLatin1Char('\n')));
    m_changeReasons.clear();
}

const PasswordChangePrompts& LightDmBackend::prompts()
{
    // The classifier is built on first use and reused for every prompt and message after that.
    if (!m_prompts)
        m_prompts = std::make_unique<PasswordChangePrompts>(PasswordChangePrompts::likelyLocales());
    return *m_prompts;
}

void LightDmBackend::onExtraAnswer(const QString& answer)
{
    // Extra answers are taken only in the Password stage; in any other stage they are dropped.
    if (isStopped() || m_stage != Stage::Password)
        return;
    respond(answer);
}

void LightDmBackend::onGenericAnswer(const QString& answer)
{
    if (isStopped())
        return;
    if (m_stage == Stage::GenericFailed) {
        // The theme's "start again" once it has shown the failure.
        if (HostBackend::asksToRestart(answer))
            startGenericConversation();
        return;
    }
    // In any stage other than Generic or GenericFailed, the answer is dropped.
    if (m_stage == Stage::Generic)
        respond(answer);
}

bool LightDmBackend::respond(const QString& answer)
{
    // LightDM's library silently drops a message that does not fit its buffer, and the
    // daemon would then wait for the answer for ever.
    if (answer.toUtf8().size() > maxAnswerBytes) {
        m_greeter->cancelAuthentication();
        fail(tr("The answer is too long: at most %1 bytes can be sent. Please start again.").arg(maxAnswerBytes));
        return false;
    }
    m_greeter->respond(answer);
    // LightDM's library built the message around the answer on its stack.
    Secrets::scrubStack();
    return true;
}

void LightDmBackend::onAuthenticationComplete()
{
    if (isStopped() || !inConversation())
        return;
    if (!m_greeter->isAuthenticated()) {
        fail();
        return;
    }
    // The user LightDM authenticated is preferred, with m_user as the fallback; in a generic
    // conversation m_user is empty.
    const QString user = m_greeter->authenticationUser().isEmpty() ? m_user : m_greeter->authenticationUser();
    // An autologin uses LightDM's session hint when there is one; every other case, autologin
    // without a hint included, uses sessionFor.
    const QString session = m_stage == Stage::AutoLogin && !m_greeter->autologinSessionHint().isEmpty()
        ? m_greeter->autologinSessionHint()
        : sessionFor(user);
    // Secrets are wiped before the session starts, whether or not it does.
    m_password.wipe();
    m_change.wipe();
    if (!m_greeter->startSessionSync(session)) {
        // The greeter stays: one that quits here leaves LightDM waiting for ever.
        fail(tr("The session \"%1\" could not be started.").arg(session));
        return;
    }
    // The stage is set to Idle before the signals, so any late prompt from LightDM is ignored.
    m_stage = Stage::Idle;
    emit m_auth->successLogin();
    emit sessionStarted(user, session);
}

void LightDmBackend::fail(const QString& message)
{
    // After a failure in generic mode the stage waits for the theme's restart answer; otherwise it
    // goes back to Idle. Secrets are wiped even when stopped, but signals go out only while
    // running.
    m_stage = m_generic ? Stage::GenericFailed : Stage::Idle;
    m_password.wipe();
    m_change.wipe();
    m_pendingChangePrompt.clear();
    if (isStopped())
        return;
    if (!message.isEmpty())
        emit m_auth->pamErrorReceived(message, false);
    emit m_auth->loginFailed();
}

QString LightDmBackend::lastSessionOf(const QString& user) const
{
    if (!m_users)
        return QString();
    // The model is scanned row by row, and the first exact name match gives the session.
    for (int row = 0; row < m_users->rowCount(QModelIndex()); ++row) {
        const QModelIndex index = m_users->index(row, 0);
        if (index.data(QLightDM::UsersModel::NameRole).toString() == user)
            return index.data(QLightDM::UsersModel::SessionRole).toString();
    }
    return QString();
}

QString LightDmBackend::defaultSession() const
{
    return m_greeter->defaultSessionHint();
}

void LightDmBackend::shutdown(ShutdownAction action)
{
    if (isStopped())
        return;
    bool done = false;
    switch (action) {
    case ShutdownAction::Shutdown:
        done = m_power->shutdown();
        break;
    case ShutdownAction::Reboot:
        done = m_power->restart();
        break;
    case ShutdownAction::Suspend:
        done = m_power->suspend();
        break;
    case ShutdownAction::Hibernate:
        done = m_power->hibernate();
        break;
    case ShutdownAction::HybridSleep:
        // Hybrid sleep goes to logind directly; the other actions use LightDM's power interface.
        done = LogindSeat::hybridSleep();
        break;
    }
    // A refusal is only logged, with the action given as its enum value; the theme is not told.
    if (!done)
        reportOnStderr(QStringLiteral("the power action %1 was refused").arg(int(action)));
}
