// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SimulatedBackend.h"

#include "ConnectionManager.h"
#include "ConsoleAuthManager.h"
#include "EventLog.h"
#include "GreeterManagers.h"
#include "LocalAuthManager.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "UsersManager.h"

#include <QTimer>
#include <QUuid>

namespace
{

// PAM takes a moment to answer; the screen shows its busy state meanwhile, as on a machine.
constexpr int pamDelayMs = 250;

// Gives the event log a fixed name per action; "unknown" is returned for a value outside the
// listed cases.
QString actionName(ShutdownAction action)
{
    switch (action) {
    case ShutdownAction::Shutdown:
        return QStringLiteral("poweroff");
    case ShutdownAction::Reboot:
        return QStringLiteral("reboot");
    case ShutdownAction::Suspend:
        return QStringLiteral("suspend");
    case ShutdownAction::HybridSleep:
        return QStringLiteral("hybrid-sleep");
    case ShutdownAction::Hibernate:
        return QStringLiteral("hibernate");
    }
    return QStringLiteral("unknown");
}

} // namespace

// The authentication manager is taken by reference and always wired; the others are wired only
// when managerOf finds them, and the connect helpers accept null.
SimulatedBackend::SimulatedBackend(const Scenario& scenario, GreeterManagers* managers, QObject* parent)
    : HostBackend(parent)
    , m_scenario(scenario)
{
    connectUsers(HostBackend::managerOf<UsersManager>(managers));
    connectAuthentication(&HostBackend::authenticationOf(managers));
    connectConnection(HostBackend::managerOf<ConnectionManager>(managers));

    followSessionChoice(managers);
    if (auto* sessions = HostBackend::managerOf<SessionsManager>(managers)) {
        connect(sessions, &SessionsManager::setNextSessionTypeRequest, this, [this](const QString& type) {
            report(QStringLiteral("setNextSessionTypeRequest"), { { QStringLiteral("session"), type } });
        });
    }
    if (auto* shutdown = HostBackend::managerOf<ShutdownManager>(managers)) {
        connect(shutdown, &ShutdownManager::shutdownRequest, this, [this](ShutdownAction action) {
            report(QStringLiteral("shutdownRequest"),
                { { QStringLiteral("action"), actionName(action) },
                    { QStringLiteral("done"), QStringLiteral("nothing, this is a preview") } });
        });
    }
    if (auto* console = HostBackend::managerOf<ConsoleAuthManager>(managers)) {
        connect(console, &ConsoleAuthManager::consoleLoginRequest, this,
            [this] { report(QStringLiteral("consoleLoginRequest")); });
    }
}

SimulatedBackend::~SimulatedBackend() = default;

// Once the backend is stopped nothing is logged, so timers that fire late leave no trace.
void SimulatedBackend::report(const QString& event, const QVariantMap& fields) const
{
    if (!isStopped())
        EventLog::write(event, fields);
}

void SimulatedBackend::connectUsers(UsersManager* users)
{
    m_users = users;
    if (!users)
        return;
    // Answered at once from the scenario account, with an empty session for unknown users; the
    // reply is emitted on the users manager.
    connect(users, &UsersManager::askPamForLastUserSession, this, [this](const QString& user) {
        const ScenarioAccount* account = accountFor(user);
        const QString session = account ? account->lastSession : QString();
        report(QStringLiteral("askPamForLastUserSession"),
            { { QStringLiteral("user"), user }, { QStringLiteral("session"), session } });
        if (!isStopped())
            emit m_users->updateLastUserSession(session);
    });
}

void SimulatedBackend::connectAuthentication(LocalAuthManager* auth)
{
    m_auth = auth;
    connect(auth, &LocalAuthManager::loginRequest, this, &SimulatedBackend::onLoginRequest);
    // Auto-login succeeds at once, without the PAM delay or any password check.
    connect(auth, &LocalAuthManager::autoLoginRequest, this, [this] {
        report(QStringLiteral("autoLoginRequest"), { { QStringLiteral("user"), m_auth->autoLoginUser() } });
        succeed(m_auth->autoLoginUser());
    });
    connect(auth, &LocalAuthManager::newPasswordInsertionCompleted, this, &SimulatedBackend::onNewPassword);
    connect(auth, &LocalAuthManager::newPasswordInsertionRejected, this, [this] {
        report(QStringLiteral("newPasswordInsertionRejected"), { { QStringLiteral("user"), m_user } });
        fail(QStringLiteral("password change cancelled"));
    });
    connect(auth, &LocalAuthManager::sendStringToPam, this, &SimulatedBackend::onExtraAnswer);
    connect(auth, &LocalAuthManager::sendAnswerToPam, this, &SimulatedBackend::onConversationAnswer);
    // Deferred to the event loop, so the first prompt is emitted after the handlers of
    // enableGenericMode have returned.
    connect(auth, &LocalAuthManager::enableGenericMode, this, [this] {
        report(QStringLiteral("enableGenericMode"));
        QTimer::singleShot(0, this, &SimulatedBackend::startConversation);
    });
}

void SimulatedBackend::connectConnection(ConnectionManager* connection)
{
    if (!connection)
        return;
    connect(connection, &ConnectionManager::restartXServerRequest, this,
        [this] { report(QStringLiteral("restartXServerRequest")); });
    connect(connection, &ConnectionManager::exitConnectionRequest, this,
        [this] { report(QStringLiteral("exitConnectionRequest")); });
    connect(connection, &ConnectionManager::switchDisplayRequest, this, [this](int vt) {
        report(QStringLiteral("switchDisplayRequest"), { { QStringLiteral("vt"), vt } });
    });
    connect(connection, &ConnectionManager::reloadToXDMCPDialog, this,
        [this] { report(QStringLiteral("reloadToXDMCPDialog")); });
    // The scenario's displays are converted one for one; only their count is logged.
    connect(connection, &ConnectionManager::displaySessionsRequest, this, [this, connection] {
        DpyDescriptions sessions;
        for (const ScenarioDisplay& display : qAsConst(m_scenario.displays)) {
            DpyDescription session;
            session.caption = display.caption;
            session.detail = display.detail;
            session.vt = display.vt;
            session.current = display.current;
            sessions << session;
        }
        report(QStringLiteral("displaySessionsRequest"), { { QStringLiteral("sessions"), sessions.size() } });
        if (!isStopped())
            emit connection->updateDisplaySessions(sessions);
    });
}

const ScenarioAccount* SimulatedBackend::accountFor(const QString& login) const
{
    if (const ScenarioAccount* account = m_scenario.account(login))
        return account;
    // A domain login carries the domain before or after the name.
    const int at = login.indexOf(m_scenario.separator);
    if (m_scenario.separator.isEmpty() || at < 0)
        return nullptr;
    const QString name = m_scenario.prefixDomain ? login.mid(at + m_scenario.separator.size()) : login.left(at);
    return m_scenario.account(name);
}

QString SimulatedBackend::lastSessionOf(const QString& user) const
{
    const ScenarioAccount* account = accountFor(user);
    return account ? account->lastSession : QString();
}

QString SimulatedBackend::defaultSession() const
{
    return m_scenario.defaultSession;
}

void SimulatedBackend::onLoginRequest(const AuthData& data)
{
    report(QStringLiteral("loginRequest"),
        { { QStringLiteral("user"), data.login }, { QStringLiteral("session"), sessionFor(data.login) } });
    m_user = data.login;
    // Resetting the stage makes late answers to an earlier password change or extra prompt be
    // ignored.
    m_stage = Stage::Idle;
    const ScenarioAccount* account = accountFor(data.login);
    const bool passwordless = account && account->noPassword && data.password.isEmpty();
    // The password is captured by value because data is a reference that does not outlive this
    // call. After pamDelayMs the checks run in order: unknown user, locked, password, expiry,
    // extra prompt, then success with an optional message.
    QTimer::singleShot(pamDelayMs, this, [this, account, passwordless, password = data.password] {
        if (isStopped())
            return;
        if (!account) {
            fail(QStringLiteral("unknown user"));
            return;
        }
        if (!account->lockedMessage.isEmpty()) {
            report(QStringLiteral("pamErrorReceived"), { { QStringLiteral("message"), account->lockedMessage } });
            emit m_auth->pamErrorReceived(account->lockedMessage, false);
            fail(QStringLiteral("account locked"));
            return;
        }
        // A no-password account is passwordless only when the password is empty; a typed password
        // is still compared with the stored one.
        if (!passwordless && password != account->password) {
            fail(QStringLiteral("wrong password"));
            return;
        }
        if (account->expired) {
            m_stage = Stage::PasswordChange;
            report(QStringLiteral("passwordChangeRequested"),
                { { QStringLiteral("user"), account->login }, { QStringLiteral("askOld"), account->expiredAskOld } });
            // The login now waits for onNewPassword or for the theme's rejection.
            emit m_auth->passwordChangeRequested(account->expiredAskOld);
            return;
        }
        if (!account->extraPrompt.isEmpty()) {
            m_stage = Stage::ExtraPrompt;
            report(QStringLiteral("anotherRequestDialog"), { { QStringLiteral("prompt"), account->extraPrompt } });
            emit m_auth->anotherRequestDialog(account->extraPrompt, account->extraPromptEcho);
            return;
        }
        if (!account->message.isEmpty()) {
            report(QStringLiteral("messageReceived"), { { QStringLiteral("message"), account->message } });
            emit m_auth->messageReceived(account->message);
        }
        succeed(account->login);
    });
}

void SimulatedBackend::onNewPassword(
    const QString& login, const QString& oldPassword, const QString& newPassword, const QString& confirmPassword)
{
    report(QStringLiteral("newPasswordInsertionCompleted"), { { QStringLiteral("user"), login } });
    const ScenarioAccount* account = accountFor(login);
    // The answer is logged before this check, so ignored answers still show in the event log.
    if (isStopped() || m_stage != Stage::PasswordChange || !account)
        return;
    QString error;
    // The first problem found is the one reported. Example: a correct current password "a" with
    // "abc" as new password and confirmation gives the too-short error.
    if (oldPassword != account->password)
        error = tr("The current password is wrong.");
    else if (newPassword.isEmpty() || newPassword != confirmPassword)
        error = tr("The new passwords do not match.");
    else if (newPassword == oldPassword)
        error = tr("The new password must differ from the old one.");
    else if (newPassword.size() < 6)
        error = tr("The new password is too short: at least 6 characters.");
    if (!error.isEmpty()) {
        report(QStringLiteral("pamErrorReceived"), { { QStringLiteral("message"), error } });
        emit m_auth->pamErrorReceived(error, true);
        // The stage stays PasswordChange, so the dialog may send another attempt.
        return;
    }
    // The change holds for the rest of this run, as it would on the machine.
    for (ScenarioAccount& changed : m_scenario.accounts) {
        if (changed.login == account->login) {
            changed.password = newPassword;
            changed.expired = false;
        }
    }
    // Succeeds with the login as the dialog sent it, which may carry a domain.
    succeed(login);
}

void SimulatedBackend::onExtraAnswer(const QString& answer)
{
    // The answer itself is a secret: only that one came.
    report(QStringLiteral("sendStringToPam"), { { QStringLiteral("user"), m_user } });
    const ScenarioAccount* account = accountFor(m_user);
    if (isStopped() || m_stage != Stage::ExtraPrompt || !account)
        return;
    // The stage is reset before the comparison, so a second answer is ignored whether this one was
    // right or wrong.
    m_stage = Stage::Idle;
    if (answer != account->extraAnswer) {
        fail(QStringLiteral("wrong answer to the extra prompt"));
        return;
    }
    succeed(account->login);
}

void SimulatedBackend::startConversation()
{
    if (isStopped())
        return;
    m_stage = Stage::Conversation;
    // An empty m_user marks the pending prompt as the login prompt for onConversationAnswer.
    m_user.clear();
    ConversationStep login;
    login.text = tr("login:");
    login.echo = true;
    m_steps = { login };
    continueConversation();
}

void SimulatedBackend::continueConversation()
{
    // Messages are emitted and dropped in one pass; a prompt stays at the head until
    // onConversationAnswer takes it; an error ends the conversation. When the list runs out, the
    // user given at the login prompt logs in.
    while (!m_steps.isEmpty() && !isStopped()) {
        const ConversationStep step = m_steps.first();
        switch (step.kind) {
        case ConversationStep::Kind::Prompt:
            report(QStringLiteral("requestReceived"),
                { { QStringLiteral("prompt"), step.text }, { QStringLiteral("echo"), step.echo } });
            emit m_auth->requestReceived(step.text, step.echo);
            return;
        case ConversationStep::Kind::Message:
            report(QStringLiteral("messageReceived"), { { QStringLiteral("message"), step.text } });
            emit m_auth->messageReceived(step.text);
            break;
        case ConversationStep::Kind::Error:
            // PAM reports why it refuses, then the conversation has failed.
            report(QStringLiteral("pamErrorReceived"), { { QStringLiteral("message"), step.text } });
            // Steps are cleared and the stage set before the signals, so afterwards only a restart
            // answer is acted on.
            m_steps.clear();
            m_stage = Stage::ConversationFailed;
            emit m_auth->pamErrorReceived(step.text, false);
            fail(QStringLiteral("refused"));
            return;
        }
        m_steps.removeFirst();
    }
    if (!isStopped())
        succeed(m_user);
}

void SimulatedBackend::onConversationAnswer(const QString& answer)
{
    if (isStopped())
        return;
    if (m_stage == Stage::ConversationFailed) {
        // The theme's "start again" after it has shown the failure.
        report(
            QStringLiteral("sendAnswerToPam"), { { QStringLiteral("restart"), HostBackend::asksToRestart(answer) } });
        if (HostBackend::asksToRestart(answer))
            startConversation();
        return;
    }
    if (m_stage != Stage::Conversation || m_steps.isEmpty())
        return;
    const ConversationStep step = m_steps.takeFirst();
    report(QStringLiteral("sendAnswerToPam"), { { QStringLiteral("prompt"), step.text } });
    // The answer to the login prompt picks the steps. An empty name leaves m_user empty, so the
    // next answer is read as the login again. Example: an unknown "bob" gets one password prompt
    // expecting a random UUID, so any password fails.
    if (m_user.isEmpty()) {
        m_user = answer;
        const ScenarioAccount* account = accountFor(answer);
        if (account && !account->conversation.isEmpty()) {
            m_steps = account->conversation;
        } else {
            // The usual conversation: the password, then what PAM says about the account.
            ConversationStep password;
            password.text = tr("Password:");
            password.expect = account ? account->password : QString();
            m_steps = { password };
            if (account && !account->lockedMessage.isEmpty())
                m_steps << ConversationStep { ConversationStep::Kind::Error, account->lockedMessage, false, QString() };
            if (account && !account->message.isEmpty())
                m_steps << ConversationStep { ConversationStep::Kind::Message, account->message, false, QString() };
        }
        // An unknown user is asked for a password all the same, as PAM does; none fits.
        if (!account)
            m_steps.first().expect = QUuid::createUuid().toString();
    } else if (!step.expect.isEmpty() && answer != step.expect) {
        m_stage = Stage::ConversationFailed;
        fail(QStringLiteral("authentication failure"));
        return;
    }
    // The next steps run after the simulated PAM delay, keeping the theme busy meanwhile.
    QTimer::singleShot(pamDelayMs, this, &SimulatedBackend::continueConversation);
}

void SimulatedBackend::fail(const QString& reason)
{
    report(QStringLiteral("loginFailed"), { { QStringLiteral("user"), m_user }, { QStringLiteral("reason"), reason } });
    // ConversationFailed is kept so the generic theme's restart answer is still recognised; every
    // other stage returns to Idle.
    if (m_stage != Stage::ConversationFailed)
        m_stage = Stage::Idle;
    if (!isStopped())
        emit m_auth->loginFailed();
}

void SimulatedBackend::succeed(const QString& user)
{
    // The session is chosen before the stop check; successLogin and sessionStarted are then
    // emitted in that order, and neither once stopped.
    m_stage = Stage::Idle;
    const QString session = sessionFor(user);
    report(QStringLiteral("successLogin"), { { QStringLiteral("user"), user } });
    if (isStopped())
        return;
    emit m_auth->successLogin();
    report(
        QStringLiteral("sessionStart"), { { QStringLiteral("user"), user }, { QStringLiteral("session"), session } });
    emit sessionStarted(user, session);
}
