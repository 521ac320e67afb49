// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SimulatedBackend.h"

#include "ConnectionManager.h"
#include "ConsoleAuthManager.h"
#include "EventLog.h"
#include "GettextCatalogue.h"
#include "GreeterManagers.h"
#include "LocalAuthManager.h"
#include "Secrets.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "UsersManager.h"

#include <QTimer>
#include <QUuid>

#include <utility>

namespace
{

// PAM takes a moment to answer; the screen shows its busy state meanwhile, as on a machine.
constexpr int pamDelayMs = 250;
/// A simulated fingerprint scan.
constexpr int fingerprintScanMs = 2000;
// pam_pwquality's shortest new password and its number of tries, as Debian configures it.
constexpr int shortestPassword = 6;
// checkChange counts refusals of new passwords and wrong repetitions together in m_changeTries;
// the third refusal is followed by the retries error, which ends the conversation, instead of a
// new pair of prompts.
constexpr int changeTries = 3;

// Gives the name written as the "action" field of the shutdownRequest event; a value outside the
// five enumerators is logged as "unknown".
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

// The PamTexts are built once, when the lambda is created, and each call of the lambda returns a
// reference to that same captured object. m_conversation is declared last in the class, so
// m_scenario and m_locale are already set when it is constructed.
SimulatedBackend::SimulatedBackend(const Scenario& scenario, GreeterManagers* managers, QObject* parent)
    : HostBackend(parent)
    , m_scenario(scenario)
    , m_locale(qEnvironmentVariable("LANG"))
    , m_conversation(*this, HostBackend::authenticationOf(managers),
          [prompts = PamTexts(PamTexts::likelyLocales())]() -> const PamTexts& { return prompts; })
{
    // The scenario's reader, not the machine's: a simulated finger needs a simulated reader.
    const bool reader = std::any_of(m_scenario.accounts.begin(), m_scenario.accounts.end(),
        [](const ScenarioAccount& account) { return account.fingerprintMatchesAt > 0; });
    // The callback answers at once, with whether any scenario account has a fingerprint reader
    // (fingerprintMatchesAt above zero); nothing on the machine is asked.
    startEarlyLogins(managers, m_conversation, [reader](std::function<void(bool)> then) { then(reader); });
    // The users and connection managers may be absent, and their connect methods return early on
    // null. The authentication manager comes as a reference, so reportTheme is always given a real
    // object.
    connectUsers(HostBackend::managerOf<UsersManager>(managers));
    reportTheme(&HostBackend::authenticationOf(managers));
    connectConnection(HostBackend::managerOf<ConnectionManager>(managers));

    followSessionChoice(managers);
    if (auto* sessions = HostBackend::managerOf<SessionsManager>(managers)) {
        // The next session type is only logged; the scenario is not changed, so lastSessionOf
        // still answers from the accounts.
        connect(sessions, &SessionsManager::setNextSessionTypeRequest, this, [this](const QString& type) {
            report(QStringLiteral("setNextSessionTypeRequest"), { { QStringLiteral("session"), type } });
        });
    }
    if (auto* shutdown = HostBackend::managerOf<ShutdownManager>(managers)) {
        connect(shutdown, &ShutdownManager::shutdownRequest, this, [this](ShutdownAction action) {
            // The report is passed to confirmPower as the step that follows it, together with the
            // scenario's count of open sessions; nothing is powered off in any case.
            confirmPower(action, m_scenario.openSessions, [this, action] {
                report(QStringLiteral("shutdownRequest"),
                    { { QStringLiteral("action"), actionName(action) },
                        { QStringLiteral("done"), QStringLiteral("nothing, this is a preview") } });
            });
        });
    }
    if (auto* console = HostBackend::managerOf<ConsoleAuthManager>(managers)) {
        connect(console, &ConsoleAuthManager::consoleLoginRequest, this,
            [this] { report(QStringLiteral("consoleLoginRequest")); });
    }
}

SimulatedBackend::~SimulatedBackend()
{
    // The conversation is stopped explicitly in the body, before any member is destroyed.
    m_conversation.stop();
}

void SimulatedBackend::report(const QString& event, const QVariantMap& fields) const
{
    // Once the backend is stopped, events are dropped rather than written.
    if (!isStopped())
        EventLog::write(event, fields);
}

void SimulatedBackend::connectUsers(UsersManager* users)
{
    m_users = users;
    if (!users)
        return;
    // Domain forms of a login are resolved through accountFor; an unknown user gets an empty
    // session, which is still logged and sent back to the manager.
    connect(users, &UsersManager::askPamForLastUserSession, this, [this](const QString& user) {
        const ScenarioAccount* account = accountFor(user);
        const QString session = account ? account->lastSession : QString();
        report(QStringLiteral("askPamForLastUserSession"),
            { { QStringLiteral("user"), user }, { QStringLiteral("session"), session } });
        // The report above already checks isStopped, but the emit needs its own guard because it
        // does not go through report.
        if (!isStopped())
            emit m_users->updateLastUserSession(session);
    });
}

void SimulatedBackend::reportTheme(LocalAuthManager* auth)
{
    // m_auth is kept so that authenticateAutoLogin can ask it which user to log in.
    m_auth = auth;
    // Both ways between the theme and the conversation, never an answer itself: it is a secret.
    connect(auth, &LocalAuthManager::loginRequest, this, [this](const AuthData& data) {
        report(QStringLiteral("loginRequest"),
            { { QStringLiteral("user"), data.login }, { QStringLiteral("session"), sessionFor(data.login) } });
    });
    connect(auth, &LocalAuthManager::autoLoginRequest, this, [this] {
        report(QStringLiteral("autoLoginRequest"), { { QStringLiteral("user"), m_auth->autoLoginUser() } });
    });
    connect(auth, &LocalAuthManager::newPasswordInsertionCompleted, this, [this](const QString& login) {
        report(QStringLiteral("newPasswordInsertionCompleted"), { { QStringLiteral("user"), login } });
    });
    connect(auth, &LocalAuthManager::newPasswordInsertionRejected, this, [this] {
        // m_user is the login in progress as authenticate set it, or as the name prompt's answer
        // replaced it.
        report(QStringLiteral("newPasswordInsertionRejected"), { { QStringLiteral("user"), m_user } });
    });
    // Only the user is logged here, never the string the theme sent.
    connect(auth, &LocalAuthManager::sendStringToPam, this, [this] {
        report(QStringLiteral("sendStringToPam"), { { QStringLiteral("user"), m_user } });
    });
    connect(auth, &LocalAuthManager::sendAnswerToPam, this, [this] { report(QStringLiteral("sendAnswerToPam")); });
    connect(auth, &LocalAuthManager::enableGenericMode, this, [this] { report(QStringLiteral("enableGenericMode")); });
    connect(auth, &LocalAuthManager::passwordChangeRequested, this, [this](bool withCurrent) {
        report(QStringLiteral("passwordChangeRequested"),
            { { QStringLiteral("user"), m_user }, { QStringLiteral("askOld"), withCurrent } });
    });
    connect(auth, &LocalAuthManager::anotherRequestDialog, this, [this](const QString& text) {
        report(QStringLiteral("anotherRequestDialog"), { { QStringLiteral("prompt"), text } });
    });
    connect(auth, &LocalAuthManager::requestReceived, this, [this](const QString& text, bool echo) {
        report(QStringLiteral("requestReceived"),
            { { QStringLiteral("prompt"), text }, { QStringLiteral("echo"), echo } });
    });
    connect(auth, &LocalAuthManager::messageReceived, this, [this](const QString& text) {
        report(QStringLiteral("messageReceived"), { { QStringLiteral("message"), text } });
    });
    connect(auth, &LocalAuthManager::pamErrorReceived, this, [this](const QString& text) {
        report(QStringLiteral("pamErrorReceived"), { { QStringLiteral("message"), text } });
    });
    connect(auth, &LocalAuthManager::loginFailed, this, [this] {
        report(QStringLiteral("loginFailed"), { { QStringLiteral("user"), m_user } });
    });
    connect(auth, &LocalAuthManager::successLogin, this, [this] {
        report(QStringLiteral("successLogin"), { { QStringLiteral("user"), m_user } });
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
    // Each request rebuilds the list from the scenario's displays, logs only their number, and
    // sends them back to the manager that asked; connection is captured as a raw pointer for the
    // emit.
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

// An exact login is looked up first, so an account whose login itself contains the separator still
// matches.
const ScenarioAccount* SimulatedBackend::accountFor(const QString& login) const
{
    if (const ScenarioAccount* account = m_scenario.account(login))
        return account;
    // A domain login carries the domain before or after the name.
    const int at = login.indexOf(m_scenario.separator);
    // QString::indexOf with an empty needle returns 0, not -1, so an empty separator is tested on
    // its own.
    if (m_scenario.separator.isEmpty() || at < 0)
        return nullptr;
    // With separator "@", "alice@corp" gives at = 5 and left(5) = "alice"; with prefixDomain,
    // "corp@alice" gives mid(5 + 1) = "alice".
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

QString SimulatedBackend::pamText(const char* domain, const char* text) const
{
    return GettextCatalogue::text(m_locale, QString::fromLatin1(domain), text);
}

// The other fields keep their defaults: no echo, no expected answer, no pause, not silent, not
// ending. A Checked prompt with an empty expect therefore accepts any answer.
SimulatedBackend::Step SimulatedBackend::said(
    ConversationStep::Kind kind, const QString& text, Step::Answer answer) const
{
    Step step;
    step.said.kind = kind;
    step.said.text = text;
    step.answer = answer;
    return step;
}

// Incrementing m_run makes any timer still pending from an earlier conversation do nothing.
// goOn(0) says the first steps on the next turn of the event loop, not inside this call.
QString SimulatedBackend::authenticate(const QString& user)
{
    ++m_run;
    m_user = user;
    m_failed = false;
    m_changeTries = 0;
    m_newPassword.wipe();
    if (user.isEmpty()) {
        // Without a name PAM asks for one first, as on a console.
        Step name = said(ConversationStep::Kind::Prompt, pamText("Linux-PAM", "login:"), Step::Answer::Name);
        name.said.echo = true;
        m_steps = { name };
    } else {
        m_steps = stepsFor(user);
    }
    goOn(0);
    return QString();
}

// With no steps, goOn finds the list empty on its first pass and finishes with success for the
// theme's auto-login user.
void SimulatedBackend::authenticateAutoLogin()
{
    ++m_run;
    m_user = m_auth->autoLoginUser();
    m_failed = false;
    m_steps.clear();
    goOn(0);
}

QString SimulatedBackend::respond(const QString& answer)
{
    // goOn leaves a prompt at the head of m_steps until it is answered; an answer that arrives
    // while no prompt is waiting is ignored.
    if (m_steps.isEmpty() || m_steps.first().said.kind != ConversationStep::Kind::Prompt)
        return QString();
    const Step step = m_steps.takeFirst();
    switch (step.answer) {
    case Step::Answer::Name:
        m_user = answer;
        m_steps = stepsFor(answer);
        break;
    case Step::Answer::Checked:
        // A wrong answer clears the remaining steps, so the next goOn pass finishes with failure.
        // Later errors, such as a locked account, are then never said.
        if (!step.said.expect.isEmpty() && answer != step.said.expect) {
            m_failed = true;
            m_steps.clear();
        }
        break;
    case Step::Answer::Current:
    case Step::Answer::New:
    case Step::Answer::Repeat:
        checkChange(step.answer, answer);
        break;
    case Step::Answer::None:
        break;
    }
    // Each answer is followed by PAM's busy delay of 250 ms before the next steps are said.
    goOn(pamDelayMs);
    return QString();
}

void SimulatedBackend::cancel()
{
    // Only the run counter and the steps are reset here; the next authenticate resets the rest.
    ++m_run;
    m_steps.clear();
    m_newPassword.wipe();
}

// The order of the steps is: fingerprint, password, locked error, password change, extra prompt,
// message. A locked account is refused only after a correct password, because a wrong one clears
// the steps first.
QList<SimulatedBackend::Step> SimulatedBackend::stepsFor(const QString& login) const
{
    using Kind = ConversationStep::Kind;
    const ScenarioAccount* account = accountFor(login);
    QList<Step> steps;
    // A scenario conversation replaces all other behaviour of the account, including its
    // fingerprint, password and lock.
    if (account && !account->conversation.isEmpty()) {
        // The loop variable is a copy, so translating its text leaves the scenario unchanged.
        for (ConversationStep step : account->conversation) {
            step.text = m_scenario.translated(step.text, m_locale);
            Step next = said(step.kind, step.text, Step::Answer::Checked);
            // The whole ConversationStep replaces said, which brings over its echo and expect; the
            // Checked answer set just before is kept. respond only acts on prompts, so Checked on
            // a message or an error has no effect.
            next.said = step;
            // PAM reports why it refuses, then the conversation has failed.
            next.ends = step.kind == Kind::Error;
            steps << next;
        }
        return steps;
    }
    // When the reader times out, fingerprintSteps ends with the timeout message and the password
    // prompt and the rest still follow.
    if (account && account->fingerprintMatchesAt > 0) {
        steps << fingerprintSteps(*account);
        // A finger that matches is the whole login.
        if (!account->fingerprintTimesOut)
            return steps;
    }
    if (!account || !account->noPassword) {
        Step password = said(Kind::Prompt, pamText("Linux-PAM", "Password: "), Step::Answer::Checked);
        // An unknown user is asked for a password all the same, as PAM does; none fits.
        password.said.expect = account ? account->password : QUuid::createUuid().toString();
        steps << password;
    }
    if (!account)
        return steps;
    // ends makes goOn mark the login failed and drop everything after this error.
    if (!account->lockedMessage.isEmpty()) {
        Step locked = said(Kind::Error, m_scenario.translated(account->lockedMessage, m_locale));
        locked.ends = true;
        steps << locked;
    }
    if (account->expired)
        steps << changeSteps(*account);
    // An empty extraAnswer sets an empty expect, which accepts any answer to the extra prompt.
    if (!account->extraPrompt.isEmpty()) {
        Step extra = said(Kind::Prompt, m_scenario.translated(account->extraPrompt, m_locale), Step::Answer::Checked);
        extra.said.echo = account->extraPromptEcho;
        extra.said.expect = account->extraAnswer;
        steps << extra;
    }
    if (!account->message.isEmpty())
        steps << said(Kind::Message, m_scenario.translated(account->message, m_locale));
    return steps;
}

// With fingerprintMatchesAt = 3 the steps are: place-finger message, failure, finger message,
// failure, finger message, then a silent match. All but the first wait 2000 ms, so the match comes
// 10 s after the first message.
QList<SimulatedBackend::Step> SimulatedBackend::fingerprintSteps(const ScenarioAccount& account) const
{
    // As pam_fprintd says it, one scan every two seconds; it gives up after ten.
    using Kind = ConversationStep::Kind;
    const Step finger = said(Kind::Message,
        account.fingerprintSwipe ? pamText("fprintd", "Swipe your finger across the fingerprint reader")
                                 : pamText("fprintd", "Place your finger on the fingerprint reader"));
    QList<Step> steps { finger };
    const auto afterScan = [](Step step) {
        step.pauseMs = fingerprintScanMs;
        return step;
    };
    if (account.fingerprintTimesOut) {
        Step timedOut = said(Kind::Message, pamText("fprintd", "Verification timed out"));
        // The timeout message comes 10 000 ms after the first message, the length of five scans.
        timedOut.pauseMs = 5 * fingerprintScanMs;
        steps << timedOut;
        return steps;
    }
    for (int scan = 1; scan < account.fingerprintMatchesAt; ++scan)
        steps << afterScan(said(Kind::Error, pamText("fprintd", "Failed to match fingerprint"))) << afterScan(finger);
    // The match says nothing; it only makes the conversation wait one more scan before the steps
    // that follow.
    Step matched = afterScan(said(Kind::Message, QString()));
    matched.silent = true;
    steps << matched;
    return steps;
}

QList<SimulatedBackend::Step> SimulatedBackend::changeSteps(const ScenarioAccount& account) const
{
    // As pam_unix says it when an administrator has expired the password.
    using Kind = ConversationStep::Kind;
    const Step required = said(Kind::Error,
        pamText("Linux-PAM", "You are required to change your password immediately (administrator enforced)."));
    // Both steps end the conversation, but goOn handles reason first: the advice is given to
    // finish as the failure's reason and is not said as a PAM message.
    if (m_scenario.greetd) {
        // greetd's PAM worker has no password change: the account check fails after the announcement.
        Step refused = said(Kind::Error, PamConversation::changeElsewhereAdvice());
        refused.ends = true;
        refused.reason = true;
        return { required, refused };
    }
    QList<Step> steps {
        required,
        said(Kind::Message,
            pamText("Linux-PAM", "Changing password for %s.").replace(QLatin1String("%s"), account.login)),
    };
    if (account.expiredAskOld)
        steps << said(Kind::Prompt, pamText("Linux-PAM", "Current password: "), Step::Answer::Current);
    steps << said(Kind::Prompt, pamText("Linux-PAM", "New password: "), Step::Answer::New)
          << said(Kind::Prompt, pamText("Linux-PAM", "Retype new password: "), Step::Answer::Repeat);
    return steps;
}

void SimulatedBackend::checkChange(Step::Answer answer, const QString& text)
{
    using Kind = ConversationStep::Kind;
    const ScenarioAccount* account = accountFor(m_user);
    // For an unknown account there is nothing to check against, and the answer is accepted without
    // any effect.
    if (!account)
        return;
    QString refusal;
    // A wrong current password replaces every remaining step with one ending error, so no new
    // password is asked for.
    if (answer == Step::Answer::Current && text != account->password) {
        Step error = said(Kind::Error, pamText("Linux-PAM", "Authentication token manipulation error"));
        error.ends = true;
        m_steps = { error };
        return;
    }
    if (answer == Step::Answer::New) {
        // Example: old password "secret" and new "abc". "abc" differs from the old password but is
        // shorter than 6 characters, so the refusal is "The password is shorter than 6
        // characters", wrapped in "BAD PASSWORD: ".
        if (text == account->password)
            refusal = pamText("libpwquality", "The password is the same as the old one");
        else if (text.size() < shortestPassword)
            refusal = pamText("libpwquality", "The password is shorter than %ld characters")
                          .replace(QLatin1String("%ld"), QString::number(shortestPassword));
        if (!refusal.isEmpty())
            refusal = pamText("libpwquality", "BAD PASSWORD: %s").replace(QLatin1String("%s"), refusal);
        else
            m_newPassword.assign(text);
    } else if (answer == Step::Answer::Repeat) {
        if (text != m_newPassword.view()) {
            refusal = pamText("Linux-PAM", "Sorry, passwords do not match.");
        } else {
            // The change holds for the rest of this run, as it would on the machine.
            for (ScenarioAccount& changed : m_scenario.accounts) {
                if (changed.login == account->login) {
                    // A copy: the caller wipes the answer it lent.
                    changed.password = Secrets::detached(text);
                    changed.expired = false;
                }
            }
            m_newPassword.wipe();
        }
    }
    if (refusal.isEmpty())
        return;
    // The module says why and asks again, as often as it is configured to.
    while (!m_steps.isEmpty()
        && (m_steps.first().answer == Step::Answer::New || m_steps.first().answer == Step::Answer::Repeat))
        m_steps.removeFirst();
    if (++m_changeTries >= changeTries) {
        Step error = said(Kind::Error, pamText("Linux-PAM", "Have exhausted maximum number of retries for service"));
        error.ends = true;
        m_steps = { said(Kind::Error, refusal), error };
        return;
    }
    const QList<Step> again { said(Kind::Error, refusal),
        said(Kind::Prompt, pamText("Linux-PAM", "New password: "), Step::Answer::New),
        said(Kind::Prompt, pamText("Linux-PAM", "Retype new password: "), Step::Answer::Repeat) };
    // For the "abc" example on a first try, the steps become: the refusal, New password, Retype
    // new password, and then whatever followed the change.
    m_steps = again + m_steps;
}

void SimulatedBackend::goOn(int delayMs)
{
    // The captured run stops this callback if a cancel, a new authenticate or finish changed m_run
    // before it fires. The same check on each pass stops the loop if m_run changes while a message
    // is being said.
    QTimer::singleShot(delayMs, this, [this, run = m_run] {
        while (run == m_run && !isStopped()) {
            if (m_steps.isEmpty()) {
                finish(!m_failed);
                return;
            }
            const Step step = m_steps.first();
            // The pause is cleared before rescheduling, so when the timer fires this step is said
            // instead of being delayed again.
            if (step.pauseMs > 0) {
                m_steps.first().pauseMs = 0;
                goOn(step.pauseMs);
                return;
            }
            if (step.said.kind == ConversationStep::Kind::Prompt) {
                // The prompt stays at the head of m_steps; respond takes it off when the answer
                // arrives.
                m_conversation.prompt(step.said.text, !step.said.echo);
                return;
            }
            m_steps.removeFirst();
            if (step.reason) {
                finish(false, step.said.text);
                return;
            }
            if (!step.silent)
                m_conversation.message(step.said.text, step.said.kind == ConversationStep::Kind::Error);
            // Clearing the steps makes the next pass finish with failure after this error has been
            // said.
            if (step.ends) {
                m_failed = true;
                m_steps.clear();
            }
        }
    });
}

void SimulatedBackend::finish(bool authenticated, const QString& reason)
{
    // Incrementing m_run ends the conversation's run, so no pending goOn callback says anything
    // after the result.
    ++m_run;
    m_newPassword.wipe();
    if (!authenticated) {
        // An ordinary failure passes an empty reason; only a step marked reason passes its own
        // text.
        m_conversation.fail(reason);
        return;
    }
    // The user is captured by value when the login finishes, so a later conversation that changes
    // m_user cannot change which user's session is started. The session is looked up before
    // succeed is called, and nothing is logged or emitted if the backend has stopped by then.
    m_conversation.authenticated(throughGate([this, user = m_user] {
        const QString session = sessionFor(user);
        m_conversation.succeed();
        if (isStopped())
            return;
        report(QStringLiteral("sessionStart"),
            { { QStringLiteral("user"), user }, { QStringLiteral("session"), session } });
        emit sessionStarted(user, session);
    }));
}
