// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreetdConnection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// A greetd that takes longer to read a request than this is not going to.
constexpr int writeTimeoutMs = 5000;
// Length of the prefix before each JSON body: the bytes of one quint32, copied in and out with
// memcpy, so it must stay equal to sizeof(quint32).
constexpr int headerBytes = 4;

// Reads errno when called, so it has to run before anything else that could change errno; in
// open() the message is built before the socket is closed.
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// A missing key or a value that is not a string gives an empty string, so a reply without "type"
// falls into the unknown-type branch of takeReply().
QString jsonString(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

GreetdConnection::GreetdConnection(QObject* parent)
    : QObject(parent)
{
}

// The notifier goes before the descriptor is closed, so it never watches a closed descriptor
// number.
GreetdConnection::~GreetdConnection()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool GreetdConnection::open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The zeroed address supplies the terminating zero, so the name must be strictly shorter than
    // sun_path; an empty path is refused too.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path)) {
        m_error = QStringLiteral("the socket's path is empty or too long");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Non-blocking, so neither connect nor any later send or recv can stall the event loop; every
    // wait goes through poll with writeTimeoutMs instead.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = systemError("socket");
        return false;
    }
    int done;
    do
        done = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (done != 0 && errno == EINTR);
    // A local socket connects at once or not at all, unless greetd's backlog is full.
    if (done != 0 && errno == EINPROGRESS) {
        // Writability ends the pending connect, and SO_ERROR then holds its outcome, 0 meaning
        // connected; a poll timeout or failure counts as ETIMEDOUT.
        pollfd ready { fd, POLLOUT, 0 };
        int error = 0;
        socklen_t length = sizeof(error);
        if (::poll(&ready, 1, writeTimeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0)
            errno = error;
        else
            errno = ETIMEDOUT;
        // Both paths then meet the single check below, with errno still set for systemError().
        done = errno == 0 ? 0 : -1;
    }
    if (done != 0) {
        m_error = systemError("connect");
        ::close(fd);
        return false;
    }
    // The descriptor is kept only once connected, so isOpen() stays false on every failure path.
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &GreetdConnection::readReplies);
    return true;
}

void GreetdConnection::createSession(const QString& user)
{
    // Each request tags itself with its Request value; send() queues the tag so the reply can be
    // paired with it.
    send(Request::CreateSession,
        QJsonDocument(QJsonObject { { QStringLiteral("type"), QStringLiteral("create_session") },
                          { QStringLiteral("username"), user } })
            .toJson(QJsonDocument::Compact));
}

void GreetdConnection::respond(const QString& answer, bool none)
{
    QJsonObject object { { QStringLiteral("type"), QStringLiteral("post_auth_message_response") } };
    // none sends JSON null, which acknowledges an information or error message; otherwise the
    // answer string is sent, even when empty.
    object.insert(QStringLiteral("response"), none ? QJsonValue(QJsonValue::Null) : QJsonValue(answer));
    send(Request::Respond, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void GreetdConnection::startSession(const QStringList& command, const QStringList& environment)
{
    send(Request::StartSession,
        QJsonDocument(QJsonObject { { QStringLiteral("type"), QStringLiteral("start_session") },
                          { QStringLiteral("cmd"), QJsonArray::fromStringList(command) },
                          { QStringLiteral("env"), QJsonArray::fromStringList(environment) } })
            .toJson(QJsonDocument::Compact));
}

void GreetdConnection::cancelSession()
{
    send(Request::CancelSession,
        QJsonDocument(QJsonObject { { QStringLiteral("type"), QStringLiteral("cancel_session") } })
            .toJson(QJsonDocument::Compact));
}

void GreetdConnection::send(Request request, QByteArray json)
{
    if (m_fd < 0)
        return;
    // For a 20-byte JSON body the message is 24 bytes: the quint32 20 in host byte order, then the
    // body.
    const quint32 length = quint32(json.size());
    QByteArray message(reinterpret_cast<const char*>(&length), headerBytes);
    message += json;
    // An answer to PAM goes nowhere else: these two copies are overwritten once written. The
    // JSON object it was made from is freed as it is, into memory the allocator overwrites
    // (the greeter's start sees to its settings).
    explicit_bzero(json.data(), size_t(json.size()));
    int written = 0;
    QString failure;
    // A partial send only advances written, so the loop resumes where the socket stopped; EINTR
    // simply retries.
    while (written < message.size() && failure.isEmpty()) {
        const ssize_t done
            = ::send(m_fd, message.constData() + written, size_t(message.size() - written), MSG_NOSIGNAL);
        if (done > 0) {
            written += int(done);
        } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket buffer is full: wait up to writeTimeoutMs for room; a timeout (0) or a
            // poll error (-1) ends the connection.
            pollfd ready { m_fd, POLLOUT, 0 };
            if (::poll(&ready, 1, writeTimeoutMs) != 1)
                failure = QStringLiteral("greetd takes no more requests");
        } else if (done < 0 && errno != EINTR) {
            failure = systemError("send");
        }
    }
    explicit_bzero(message.data(), size_t(message.size()));
    if (!failure.isEmpty()) {
        // A failed request is not queued, since no reply can follow it; close() emits lost().
        close(failure);
        return;
    }
    // Queued only after every byte has gone out, so m_awaiting holds exactly the requests greetd
    // has received, in order.
    m_awaiting << request;
}

void GreetdConnection::readReplies()
{
    // Reads until recv reports EAGAIN, emptying the socket on each activation, in chunks of at
    // most 4096 bytes.
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (got > 0) {
            m_inbox.append(buffer, int(got));
            // Once the inbox holds more than the largest message with its header, the complete
            // messages are taken at once, which keeps the buffer bounded; false means the
            // connection was closed, so the loop must stop.
            if (m_inbox.size() > maxMessageBytes + headerBytes && !takeReplies())
                return;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Whatever came before the end is still greetd's to say.
        if (takeReplies())
            close(got == 0 ? QStringLiteral("greetd closed the connection") : systemError("recv"));
        return;
    }
    // An incomplete tail stays in m_inbox until the next activation.
    takeReplies();
}

bool GreetdConnection::takeReplies()
{
    // m_fd is checked on each pass because a replied() handler may send a request whose failure
    // closes the connection.
    while (m_fd >= 0 && m_inbox.size() >= headerBytes) {
        quint32 length = 0;
        std::memcpy(&length, m_inbox.constData(), headerBytes);
        // Checked before waiting for the body, so a corrupt length cannot make the inbox grow
        // without limit.
        if (length > quint32(maxMessageBytes)) {
            close(QStringLiteral("greetd announced a message of %1 bytes").arg(length));
            return false;
        }
        // For example, an inbox of 10 bytes announcing 20 needs 24, so it waits for more.
        if (quint32(m_inbox.size()) < headerBytes + length)
            return true;
        const QByteArray json = m_inbox.mid(headerBytes, int(length));
        m_inbox.remove(0, headerBytes + int(length));
        if (!takeReply(json))
            return false;
    }
    // False when a handler closed the connection during the last reply.
    return m_fd >= 0;
}

bool GreetdConnection::takeReply(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Unparsable text or a non-object gives an empty object, hence an empty type, and the
    // unknown-type branch then uses the parse error to choose its reason.
    const QJsonObject object = document.object();
    const QString type = jsonString(object, "type");
    Reply reply;
    if (type == QLatin1String("success")) {
        reply.kind = Reply::Kind::Success;
    } else if (type == QLatin1String("error")) {
        reply.kind = Reply::Kind::Error;
        reply.errorType = jsonString(object, "error_type");
        reply.description = jsonString(object, "description");
    } else if (type == QLatin1String("auth_message")) {
        reply.kind = Reply::Kind::AuthMessage;
        reply.messageType = jsonString(object, "auth_message_type");
        reply.message = jsonString(object, "auth_message");
    } else {
        close(error.error != QJsonParseError::NoError || !document.isObject()
                ? QStringLiteral("greetd sent what is not a JSON object")
                : QStringLiteral("greetd sent a message of an unknown type"));
        return false;
    }
    if (m_awaiting.isEmpty()) {
        close(QStringLiteral("greetd sent a reply to nothing asked"));
        return false;
    }
    // takeFirst pairs the reply with the oldest unanswered request, relying on greetd answering
    // once per request, in order.
    emit replied(m_awaiting.takeFirst(), reply);
    return true;
}

// Repeated calls do nothing, so the first reason is the one kept.
void GreetdConnection::close(const QString& reason)
{
    if (m_fd < 0)
        return;
    m_notifier->setEnabled(false);
    // Deferred deletion, because close() can run inside the notifier's own activated signal
    // through readReplies().
    m_notifier.release()->deleteLater();
    ::close(m_fd);
    m_fd = -1;
    // Pending requests get no replied() any more; lost() comes last, so its handlers already see
    // isOpen() false.
    m_awaiting.clear();
    m_inbox.clear();
    m_error = reason;
    emit lost(reason);
}
