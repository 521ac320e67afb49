// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

/**
 * The greeter's end of greetd's socket. Every message either way is a 32-bit length in the
 * machine's byte order, then that many bytes of a JSON object tagged by "type". greetd answers
 * each request with exactly one reply, in the order asked, so each reply is given with the
 * request it answers. Whatever greetd sends that is not such a reply ends the connection as a
 * lost one: a greeter cannot guess where the next message would start.
 */
class GreetdConnection : public QObject
{
    Q_OBJECT
public:
    enum class Request { CreateSession, Respond, StartSession, CancelSession };

    /// One reply of greetd's.
    struct Reply {
        enum class Kind { Success, Error, AuthMessage };
        Kind kind = Kind::Success;
        QString errorType; ///< of an error: "auth_error" or "error"
        QString description; ///< of an error
        QString messageType; ///< of an auth message: "visible", "secret", "info" or "error"
        QString message; ///< of an auth message
    };

    /// The longest message either side sends; greetd's never come near it.
    static constexpr int maxMessageBytes = 64 * 1024;

    explicit GreetdConnection(QObject* parent = nullptr);
    ~GreetdConnection() override;

    /// Connects to the socket at @p path; false with the reason in errorString().
    bool open(const QString& path);
    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    /// How many requests other than cancels greetd has not answered yet.
    int awaiting() const { return int(m_awaiting.size() - m_awaiting.count(Request::CancelSession)); }

    // Each sends one request; replied() brings the answer, lost() a connection that broke.
    void createSession(const QString& user);
    /// @p answer to PAM's prompt; none (null) for an information or an error message.
    void respond(const QString& answer, bool none = false);
    void startSession(const QStringList& command, const QStringList& environment);
    void cancelSession();

Q_SIGNALS:
    void replied(GreetdConnection::Request request, const GreetdConnection::Reply& reply);
    /// The connection is gone, for @p reason; nothing more is sent or received.
    void lost(const QString& reason);

private:
    void send(Request request, QByteArray json);
    void readReplies();
    /// Takes the complete messages out of what has come; false once the stream makes no sense.
    bool takeReplies();
    bool takeReply(const QByteArray& json);
    void close(const QString& reason);

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_inbox;
    QList<Request> m_awaiting; ///< the requests greetd has not answered yet, oldest first
    QString m_error;
};
