// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreetdDouble.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <signal.h>

namespace
{

// What a greeter must answer an information or error message within.
constexpr qint64 messageAnswerMs = 100;
// read() checks each request's length prefix against this before waiting for its body, so a client
// that claims a huge request is dropped instead of filling its inbox.
constexpr quint32 maxMessage = 64 * 1024;

// One auth_message reply per info, error, secret or visible step: the step's kind becomes
// auth_message_type and its text the message.
QJsonObject authMessage(const QString& type, const QString& text)
{
    return { { QStringLiteral("type"), QStringLiteral("auth_message") }, { QStringLiteral("auth_message_type"), type },
        { QStringLiteral("auth_message"), text } };
}

} // namespace

GreetdDouble::GreetdDouble(QObject* parent)
    : QObject(parent)
{
    // The greeter's stderr passes straight through, and its stdout is copied onto our stderr, so
    // our stdout holds only the transcript that say() writes.
    m_greeter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_greeter, &QProcess::readyReadStandardOutput, this,
        [this] { std::fputs(m_greeter.readAllStandardOutput().constData(), stderr); });
    connect(&m_greeter, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        [this](int code, QProcess::ExitStatus status) {
            // The terminator exists only after a start_session; stopping it ends the once-a-second
            // signals to a process that is gone.
            if (m_terminator)
                m_terminator->stop();
            say(status == QProcess::NormalExit ? QStringLiteral("exit %1").arg(code)
                                               : QStringLiteral("killed %1").arg(code));
            emit finished();
        });
}

GreetdDouble::~GreetdDouble()
{
    // The greeter is stopped first; the Client records from accept() stay alive until here, so the
    // lambdas that hold them keep valid pointers while connections can still fire.
    stop();
    qDeleteAll(m_clients);
}

// Appends one Login per "login USER: step | step" line; "login anna: secret Password:=pw | info
// Hi" gives user "anna", a secret step with text "Password:" and answer "pw", then an info step
// "Hi". It stops at the first bad line, keeping the logins before it.
bool GreetdDouble::setScenario(const QStringList& lines)
{
    for (const QString& line : lines) {
        // Only a '#' in the first column marks a comment; an indented '#' line is rejected as not
        // a login.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!line.startsWith(QLatin1String("login ")) || !line.contains(QLatin1Char(':'))) {
            m_error = QStringLiteral("not a login: %1").arg(line);
            return false;
        }
        Login login;
        login.user = line.section(QLatin1Char(':'), 0, 0).mid(6).trimmed();
        for (const QString& entry : line.section(QLatin1Char(':'), 1).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString trimmed = entry.trimmed();
            // The first word is the kind, the rest the text; only text before the first '=' is the
            // prompt, so a prompt cannot itself hold '='.
            Step step { trimmed.section(QLatin1Char(' '), 0, 0), trimmed.section(QLatin1Char(' '), 1), QString() };
            if (step.kind == QLatin1String("secret") || step.kind == QLatin1String("visible")) {
                step.answer = step.text.section(QLatin1Char('='), 1);
                step.text = step.text.section(QLatin1Char('='), 0, 0);
            } else if (step.kind == QLatin1String("fail")) {
                // "fail auth_error no such user" yields error_type "auth_error" and description
                // "no such user"; slow takes its text as milliseconds, info and error as the
                // message, drop none.
                step.answer = step.text.section(QLatin1Char(' '), 1);
                step.text = step.text.section(QLatin1Char(' '), 0, 0);
            } else if (!QStringList { QStringLiteral("info"), QStringLiteral("error"), QStringLiteral("slow"),
                           QStringLiteral("drop") }
                            .contains(step.kind)) {
                m_error = QStringLiteral("unknown step '%1' in: %2").arg(step.kind, line);
                return false;
            }
            login.steps << step;
        }
        m_logins << login;
    }
    return true;
}

bool GreetdDouble::start(const QString& socket, const QString& program, const QStringList& arguments)
{
    // A file left at the socket path by an earlier run would stand in listen()'s way.
    QFile::remove(socket);
    m_server = std::make_unique<QLocalServer>();
    // greetd hands its socket to the greeter's user; the greeter may run as another user here too.
    m_server->setSocketOptions(QLocalServer::WorldAccessOption);
    if (!m_server->listen(socket)) {
        m_error = QStringLiteral("cannot listen at %1: %2").arg(socket, m_server->errorString());
        return false;
    }
    // Connected before the greeter starts, so its first connection is never missed.
    connect(m_server.get(), &QLocalServer::newConnection, this, &GreetdDouble::accept);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GREETD_SOCK"), socket);
    m_greeter.setProcessEnvironment(environment);
    m_greeter.start(program, arguments);
    if (!m_greeter.waitForStarted()) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, m_greeter.errorString());
        return false;
    }
    return true;
}

void GreetdDouble::stop()
{
    if (m_greeter.state() == QProcess::NotRunning)
        return;
    m_greeter.terminate();
    if (!m_greeter.waitForFinished(5000)) {
        m_greeter.kill();
        m_greeter.waitForFinished(5000);
    }
}

void GreetdDouble::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each connection gets an empty inbox and starts not busy; after a disconnect, busy stays
        // set so no buffered request is handled.
        auto* client = new Client { socket, QByteArray(), false };
        m_clients << client;
        connect(socket, &QLocalSocket::readyRead, this, [this, client] { read(client); });
        connect(socket, &QLocalSocket::disconnected, this, [this, client] {
            // greetd 0.9.0 keeps the session of a connection that closed mid-login.
            m_awaiting.clear();
            client->busy = true;
        });
    }
}

// Requests are framed as a 4-byte length in host byte order, then that many bytes of JSON. With 34
// bytes in the inbox and a prefix of 30, the request is parsed and all 34 removed; with only 20
// body bytes, it waits for the next readyRead. The loop handles every whole request unless a slow
// step or a drop sets busy.
void GreetdDouble::read(Client* client)
{
    client->inbox += client->socket->readAll();
    while (!client->busy && client->inbox.size() >= 4) {
        quint32 length = 0;
        std::memcpy(&length, client->inbox.constData(), 4);
        // Checked before the body has arrived, so the oversized body is never buffered in full.
        if (length > maxMessage) {
            fault(QStringLiteral("a request of %1 bytes").arg(length));
            drop(client);
            return;
        }
        if (quint32(client->inbox.size()) < 4 + length)
            return;
        const QJsonDocument document = QJsonDocument::fromJson(client->inbox.mid(4, int(length)));
        client->inbox.remove(0, int(4 + length));
        if (!document.isObject()) {
            // greetd drops a client whose request it cannot read.
            fault(QStringLiteral("a request that is not a JSON object"));
            drop(client);
            return;
        }
        handle(client, document.object());
    }
}

void GreetdDouble::handle(Client* client, const QJsonObject& request)
{
    const QString type = request.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("create_session")) {
        createSession(client, request.value(QStringLiteral("username")).toString());
    } else if (type == QLatin1String("post_auth_message_response")) {
        respond(client, request.value(QStringLiteral("response")));
    } else if (type == QLatin1String("start_session")) {
        startSession(client, request);
    } else if (type == QLatin1String("cancel_session")) {
        say(QStringLiteral("cancel_session"));
        // cancel_session returns to None so a new create_session is allowed, but m_nextLogin
        // stays, so the scenario moves on to its next login.
        m_session = Session::None;
        m_awaiting.clear();
        reply(client, { { QStringLiteral("type"), QStringLiteral("success") } }, QStringLiteral("success"));
    } else {
        fault(QStringLiteral("a request of the unknown type '%1'").arg(type));
        drop(client);
    }
}

// Logins are consumed in scenario order. If the scenario is anna then bob and the greeter opens
// bob first, that is a fault, the session becomes Failed and m_nextLogin stays 0. Any state but
// None, including Failed, refuses a new create_session until a cancel_session.
void GreetdDouble::createSession(Client* client, const QString& user)
{
    say(QStringLiteral("create_session ") + user);
    if (m_session != Session::None) {
        fault(QStringLiteral("create_session while a session is being configured"));
        replyError(client, QStringLiteral("error"), QStringLiteral("a session is already being configured"));
        return;
    }
    // Started even for a refused user: the KILL deadline in hurryGreeter counts from here.
    m_created.start();
    if (m_nextLogin >= m_logins.size() || m_logins.at(m_nextLogin).user != user) {
        fault(QStringLiteral("a login of %1 the scenario does not have").arg(user));
        m_session = Session::Failed;
        replyError(client, QStringLiteral("auth_error"), QStringLiteral("pam_authenticate: AUTH_ERR"));
        return;
    }
    m_login = m_logins.at(m_nextLogin++);
    m_step = 0;
    m_session = Session::Configuring;
    advance(client);
}

// Info and error messages must be answered with null within messageAnswerMs; a late or texted
// answer is only recorded as a fault and the login goes on. A wrong prompt answer is an ordinary
// failed login with no fault; a null answer is a fault and then compares as an empty string.
void GreetdDouble::respond(Client* client, const QJsonValue& response)
{
    say(QStringLiteral("response ") + (response.isNull() ? QStringLiteral("null") : response.toString()));
    if (m_session != Session::Configuring || m_awaiting.isEmpty()) {
        fault(QStringLiteral("a response when nothing was asked"));
        replyError(client, QStringLiteral("error"), QStringLiteral("no authentication message awaits a response"));
        return;
    }
    const QString asked = m_awaiting;
    m_awaiting.clear();
    if (asked == QLatin1String("info") || asked == QLatin1String("error")) {
        if (m_messageSent.elapsed() > messageAnswerMs)
            fault(QStringLiteral("the %1 message was answered after %2 ms").arg(asked).arg(m_messageSent.elapsed()));
        if (!response.isNull())
            fault(QStringLiteral("the %1 message was answered with text").arg(asked));
        advance(client);
        return;
    }
    // advance() increments m_step before sending, so the prompt just asked is one step back.
    const Step& prompt = m_login.steps.at(m_step - 1);
    if (response.isNull())
        fault(QStringLiteral("the prompt '%1' was answered with null").arg(prompt.text));
    if (response.toString() != prompt.answer) {
        m_session = Session::Failed;
        replyError(client, QStringLiteral("auth_error"), QStringLiteral("pam_authenticate: AUTH_ERR"));
        return;
    }
    advance(client);
}

// Runs steps until one needs the greeter or ends the login; when none are left the login is
// Authenticated, so a login with no steps succeeds on create_session itself.
void GreetdDouble::advance(Client* client)
{
    while (m_step < m_login.steps.size()) {
        const Step step = m_login.steps.at(m_step++);
        if (step.kind == QLatin1String("slow")) {
            // PAM thinks: greetd answers nothing else of this connection meanwhile.
            client->busy = true;
            // Once the pause ends, the next step goes out before read() handles the requests that
            // queued up meanwhile.
            QTimer::singleShot(step.text.toInt(), this, [this, client] {
                client->busy = false;
                if (m_session == Session::Configuring)
                    advance(client);
                read(client);
            });
            return;
        }
        if (step.kind == QLatin1String("drop")) {
            drop(client);
            return;
        }
        if (step.kind == QLatin1String("fail")) {
            m_session = Session::Failed;
            replyError(client, step.text, step.answer);
            return;
        }
        m_awaiting = step.kind;
        ++m_messages;
        reply(
            client, authMessage(step.kind, step.text), QStringLiteral("auth_message %1 %2").arg(step.kind, step.text));
        // The timer carries the message's number: an info sent as message 3, answered at 40 ms and
        // followed by a prompt as message 4, finds m_messages at 4 when it fires at 101 ms and
        // records nothing.
        if (step.kind == QLatin1String("info") || step.kind == QLatin1String("error")) {
            m_messageSent.start();
            // Still this message, unanswered: the prompts after it wait for the user.
            QTimer::singleShot(messageAnswerMs + 1, this, [this, sent = m_messages] {
                if (!m_awaiting.isEmpty() && m_messages == sent)
                    fault(QStringLiteral("the %1 message went unanswered for %2 ms")
                              .arg(m_awaiting)
                              .arg(messageAnswerMs));
            });
        }
        return;
    }
    m_session = Session::Authenticated;
    reply(client, { { QStringLiteral("type"), QStringLiteral("success") } }, QStringLiteral("success"));
}

void GreetdDouble::startSession(Client* client, const QJsonObject& request)
{
    // A missing cmd or env is logged as "[]"; only cmd is checked, after the transcript line is
    // written.
    const QByteArray command
        = QJsonDocument(request.value(QStringLiteral("cmd")).toArray()).toJson(QJsonDocument::Compact);
    const QByteArray environment
        = QJsonDocument(request.value(QStringLiteral("env")).toArray()).toJson(QJsonDocument::Compact);
    say(QStringLiteral("start_session %1 %2").arg(QString::fromUtf8(command), QString::fromUtf8(environment)));
    if (!request.value(QStringLiteral("cmd")).isArray()) {
        fault(QStringLiteral("start_session without cmd"));
        drop(client);
        return;
    }
    if (m_session != Session::Authenticated) {
        fault(QStringLiteral("start_session before the login was accepted"));
        replyError(client, QStringLiteral("error"), QStringLiteral("session not ready"));
        return;
    }
    m_session = Session::Started;
    reply(client, { { QStringLiteral("type"), QStringLiteral("success") } }, QStringLiteral("success"));
    // greetd's patience with a greeter that stays: five seconds after start_session, then a
    // signal a second, KILL once ten seconds have passed since create_session.
    m_terminator = std::make_unique<QTimer>();
    // greetd's alarm never comes early; a coarse timer may.
    m_terminator->setTimerType(Qt::PreciseTimer);
    connect(m_terminator.get(), &QTimer::timeout, this, &GreetdDouble::hurryGreeter);
    m_terminator->start(5000);
}

// The first tick comes 5000 ms after start_session, later ones every 1000 ms. With create_session
// at 0 s and start_session at 1.5 s, TERM is sent at 6.5, 7.5, 8.5 and 9.5 s and KILL at 10.5 s,
// since only then has more than 10000 ms passed.
void GreetdDouble::hurryGreeter()
{
    m_terminator->setInterval(1000);
    if (m_greeter.state() != QProcess::Running)
        return;
    if (m_created.elapsed() > 10000) {
        say(QStringLiteral("signal KILL"));
        ::kill(pid_t(m_greeter.processId()), SIGKILL);
    } else {
        say(QStringLiteral("signal TERM"));
        ::kill(pid_t(m_greeter.processId()), SIGTERM);
    }
}

void GreetdDouble::reply(Client* client, const QJsonObject& message, const QString& line)
{
    // A client that was dropped or disconnected, as after a slow step that outlived it, gets
    // nothing written and no transcript line.
    if (client->socket->state() != QLocalSocket::ConnectedState)
        return;
    say(line);
    const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
    const quint32 length = quint32(json.size());
    // The same framing read() expects: 4-byte length in host byte order, then compact JSON.
    client->socket->write(reinterpret_cast<const char*>(&length), 4);
    client->socket->write(json);
    client->socket->flush();
}

void GreetdDouble::replyError(Client* client, const QString& type, const QString& description)
{
    // After an error nothing is awaited, so a later post_auth_message_response counts as unasked.
    m_awaiting.clear();
    reply(client,
        { { QStringLiteral("type"), QStringLiteral("error") }, { QStringLiteral("error_type"), type },
            { QStringLiteral("description"), description } },
        QStringLiteral("error %1 %2").arg(type, description));
}

void GreetdDouble::drop(Client* client)
{
    say(QStringLiteral("dropped"));
    // Setting busy first makes read() ignore whatever this client had already buffered.
    client->busy = true;
    m_awaiting.clear();
    client->socket->abort();
}

void GreetdDouble::fault(const QString& why)
{
    // Each fault is counted and appears in the transcript with a "fault: " prefix; none of them
    // stops the exchange.
    ++m_faults;
    say(QStringLiteral("fault: ") + why);
}

void GreetdDouble::say(const QString& line)
{
    // Flushed at once so every line is out before the next event, in step with what the greeter
    // writes to stderr.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
