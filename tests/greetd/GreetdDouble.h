// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QJsonObject;
class QJsonValue;
class QLocalServer;
class QLocalSocket;
class QTimer;

/**
 * Plays greetd's side of its greeter protocol as Debian's greetd 0.9.0 does, for one greeter
 * program that it starts with GREETD_SOCK naming its socket.
 *
 * Each create_session takes the next login of the scenario, a line
 * "login USER: STEP|STEP|...", whose steps PAM plays in order: "secret TEXT=ANSWER" and
 * "visible TEXT=ANSWER" (a prompt; another answer fails as a wrong password does), "info TEXT"
 * and "error TEXT" (messages the greeter must answer with null within 100 ms), "slow MS" (PAM
 * takes that long before the next reply), "fail TYPE DESCRIPTION" (an error reply) and "drop"
 * (greetd closes the connection). A login whose steps all went is authenticated.
 *
 * As greetd 0.9.0: a failed session stays until the greeter cancels it, refusing the next
 * create_session meanwhile, and so does one whose connection closed; a start_session without
 * "cmd" drops the connection; a greeter still there 5 s after start_session gets SIGTERM, then
 * a signal each second, SIGKILL once 10 s have passed since the session's create_session.
 * Requests of one connection are answered in order, one at a time.
 *
 * Everything that happens is written to standard output, a line each: "create_session USER",
 * "response TEXT" or "response null", "auth_message TYPE TEXT", "error TYPE DESCRIPTION",
 * "success", "cancel_session", "start_session CMD-JSON ENV-JSON", "dropped", "signal TERM",
 * "exit CODE" or "killed SIGNAL", and "fault: WHY" for whatever the greeter did wrong (or
 * the scenario did not foresee). The greeter's own output goes to standard error.
 */
class GreetdDouble : public QObject
{
    Q_OBJECT
public:
    explicit GreetdDouble(QObject* parent = nullptr);
    ~GreetdDouble() override;

    /// Reads the scenario's logins from @p lines; false, with the bad line in errorString(), when one is malformed.
    bool setScenario(const QStringList& lines);
    /// Listens at @p socket and starts @p program; false, with errorString(), when either fails.
    bool start(const QString& socket, const QString& program, const QStringList& arguments);
    /// Ends the greeter: SIGTERM, then SIGKILL when it still runs 5 s later.
    void stop();
    QString errorString() const { return m_error; }
    /// How many faults the greeter made so far.
    int faults() const { return m_faults; }

Q_SIGNALS:
    /// The greeter has ended (with every line about it written).
    void finished();

private:
    struct Step {
        QString kind; ///< secret, visible, info, error, slow, fail, drop
        QString text;
        QString answer; ///< of a prompt; the error's description for "fail"
    };
    struct Login {
        QString user;
        QList<Step> steps;
    };
    enum class Session { None, Configuring, Failed, Authenticated, Started };
    struct Client {
        QLocalSocket* socket = nullptr;
        QByteArray inbox;
        bool busy = false; ///< a reply is on its way (slow PAM); later requests wait
    };

    void accept();
    void read(Client* client);
    void handle(Client* client, const QJsonObject& request);
    void createSession(Client* client, const QString& user);
    void respond(Client* client, const QJsonValue& response);
    void startSession(Client* client, const QJsonObject& request);
    /// Plays the login's steps from the current one until one needs a reply of the greeter's.
    void advance(Client* client);
    void reply(Client* client, const QJsonObject& message, const QString& line);
    void replyError(Client* client, const QString& type, const QString& description);
    void drop(Client* client);
    void fault(const QString& why);
    void say(const QString& line);
    void hurryGreeter();

    QList<Login> m_logins;
    int m_nextLogin = 0;
    Session m_session = Session::None;
    Login m_login; ///< the one being configured
    int m_step = 0;
    QString m_awaiting; ///< the kind of auth message awaiting its response; empty for none
    QElapsedTimer m_messageSent; ///< since an info or error message went
    int m_messages = 0; ///< the auth messages sent so far
    QElapsedTimer m_created; ///< since the create_session of the started session
    std::unique_ptr<QLocalServer> m_server;
    QList<Client*> m_clients;
    QProcess m_greeter;
    std::unique_ptr<QTimer> m_terminator;
    int m_faults = 0;
    QString m_error;
};
