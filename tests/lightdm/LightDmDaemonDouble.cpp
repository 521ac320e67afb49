// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LightDmDaemonDouble.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// Nothing the greeter protocol carries comes near this; a longer announcement means the
// stream is garbage, and waiting for that many bytes would only hide it.
constexpr quint32 maxPayload = 1024 * 1024;
// Every message opens with two big-endian 32-bit integers, its id and then its payload length, so
// a header is 8 bytes and the payload follows it directly.
constexpr int headerSize = 8;
// Caps what m_raw records at 16 MiB. Bytes past it are still decoded, because the append length
// shrinks to rawLimit - m_raw.size(), which is 0 once the cap is reached.
constexpr int rawLimit = 16 * 1024 * 1024;
// The fault count at which addError() gives up on the stream. It is compared with ==, so it
// triggers only once.
constexpr int maxErrors = 100;

// The caller must ensure that offset + 4 does not exceed the array's size. decodeMessages() checks
// headerSize bytes before each pair of reads.
quint32 intAt(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// Reads errno at the moment of the call. Callers therefore build the reason before any close() or
// other call that could change errno.
QString withErrno(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// A greeter that closes its end makes write() raise SIGPIPE, which would end the whole test.
// The signal is held back for this one call and a pending one taken away again.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size)
{
    // The SIGPIPE this write raises is blocked, then consumed with a zero-timeout sigtimedwait. A
    // SIGPIPE already pending before the call is left alone, because it was not caused by this
    // write.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t written;
    do
        written = ::write(fd, data, size);
    while (written < 0 && errno == EINTR);
    // Saved at once, because sigtimedwait and pthread_sigmask may overwrite errno. It is restored
    // before returning so the caller sees write()'s own error.
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec noWait {};
        // A zero timespec makes sigtimedwait return immediately. It removes the pending SIGPIPE so
        // that it is not delivered when the old mask comes back.
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace

LightDmDaemonDouble::LightDmDaemonDouble(QObject* parent)
    : QObject(parent)
{
    // Lets Message travel through signals and QVariant, as received() needs.
    qRegisterMetaType<LightDmDaemonDouble::Message>();
    connect(&m_process, &QProcess::readyRead, this, [this] { m_output += m_process.readAll(); });
    // The pipe is drained and any waiting loop woken here, so a waitFor() running when the greeter
    // ends sees both its last messages and its end.
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, [this] {
        m_output += m_process.readAll();
        // Everything the greeter wrote before it ended is in the pipe by now.
        readFromGreeter();
        wake();
    });
}

QProcessEnvironment LightDmDaemonDouble::greeterEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // A path that does not exist, so any attempt to reach the system or session bus fails instead
    // of finding the machine's.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // The option is appended after a ':' separator, and only when ASAN_OPTIONS is already set.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    return environment;
}

LightDmDaemonDouble::~LightDmDaemonDouble()
{
    // stop() runs while the descriptors are still open, so the finished handler can still read.
    // Disconnecting afterwards keeps later QProcess signals from reaching a half-destroyed object.
    stop();
    disconnect(&m_process, nullptr, this, nullptr);
    closeOurEnds();
}

void LightDmDaemonDouble::setHints(const QList<QPair<QString, QString>>& hints)
{
    m_hints = hints;
}

bool LightDmDaemonDouble::start(const QString& program, const QStringList& arguments, QProcessEnvironment environment)
{
    if (isRunning())
        return fail(QStringLiteral("cannot start %1: a greeter still runs").arg(program));
    // Resets all per-greeter state, so messages, errors and output of an earlier run cannot
    // satisfy or fail a new waitFor().
    closeOurEnds();
    m_inbox.clear();
    m_outbox.clear();
    m_raw.clear();
    m_output.clear();
    m_messages.clear();
    m_returned.clear();
    m_errors.clear();
    m_reportedErrors = 0;
    m_streamBroken.clear();
    m_writeBroken.clear();
    m_pipeClosed = false;
    m_latestSequence = 0;
    m_latestUser.clear();

    // toDaemon carries greeter-to-daemon bytes and fromDaemon the reverse. O_CLOEXEC keeps the
    // daemon's ends out of the child.
    int toDaemon[2];
    int fromDaemon[2];
    if (pipe2(toDaemon, O_CLOEXEC) != 0)
        return fail(withErrno("cannot make the pipe to the daemon"));
    if (pipe2(fromDaemon, O_CLOEXEC) != 0) {
        const QString reason = withErrno("cannot make the pipe from the daemon");
        ::close(toDaemon[0]);
        ::close(toDaemon[1]);
        return fail(reason);
    }
    m_readFd = toDaemon[0];
    m_writeFd = fromDaemon[1];
    // Non-blocking, so read() returns EAGAIN instead of stalling the event loop, and write() can
    // be partial.
    fcntl(m_readFd, F_SETFL, fcntl(m_readFd, F_GETFL) | O_NONBLOCK);
    fcntl(m_writeFd, F_SETFL, fcntl(m_writeFd, F_GETFL) | O_NONBLOCK);
    // The greeter's ends as copies that survive exec, above 0-2 so that the child's set-up
    // of its standard channels cannot replace them. They exist only until the child is made.
    const int greeterWrite = fcntl(toDaemon[1], F_DUPFD, 3);
    const int greeterRead = fcntl(fromDaemon[0], F_DUPFD, 3);
    // Built before the close() calls below can change errno. It is used only when a duplication
    // failed.
    const QString dupError = withErrno("cannot pass the pipes on");
    ::close(toDaemon[1]);
    ::close(fromDaemon[0]);
    // The parent must drop its copies of the greeter's ends. While it holds the write end, reading
    // m_readFd never sees end-of-file after the greeter closes.
    const auto closeGreeterEnds = [&] {
        if (greeterWrite >= 0)
            ::close(greeterWrite);
        if (greeterRead >= 0)
            ::close(greeterRead);
    };
    if (greeterWrite < 0 || greeterRead < 0) {
        closeGreeterEnds();
        closeOurEnds();
        return fail(dupError);
    }

    // The read notifier is always on. The write notifier stays off until flushToGreeter() has
    // leftover bytes.
    m_readNotifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, [this] { readFromGreeter(); });
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_writeFd, QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, [this] { flushToGreeter(); });

    environment.insert(QStringLiteral("LIGHTDM_TO_SERVER_FD"), QString::number(greeterWrite));
    environment.insert(QStringLiteral("LIGHTDM_FROM_SERVER_FD"), QString::number(greeterRead));
    m_process.setProcessEnvironment(environment);
    // Standard error is merged into standard output, so m_output holds both in the order they
    // arrived.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.start();
    // Closed whether or not the start succeeded. Once the process exists, the child holds its own
    // copies.
    closeGreeterEnds();
    if (!m_process.waitForStarted(10000)) {
        const QString reason = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        closeOurEnds();
        return fail(reason);
    }
    return true;
}

bool LightDmDaemonDouble::waitFor(quint32 id, Message* out, int timeoutMs)
{
    const QString wanted = messageName(id);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // m_returned is read at the same index as m_messages. A message that one waitFor() has
        // handed out is never returned by a later one.
        for (int i = 0; i < m_messages.size(); ++i) {
            if (!m_returned.at(i) && m_messages.at(i).id == id) {
                m_returned[i] = true;
                if (out)
                    *out = m_messages.at(i);
                return true;
            }
        }
        // Messages are looked for first, so one that arrived before a fault or the greeter's end
        // still succeeds. Only faults after m_reportedErrors are new, so each is reported once.
        if (m_reportedErrors < m_errors.size()) {
            const QStringList faults = m_errors.mid(m_reportedErrors);
            m_reportedErrors = m_errors.size();
            // Lists at most five faults. For example, eight new faults give five lines, then "...
            // and 3 more, the last:" with the eighth.
            QString reason = faults.mid(0, 5).join(QLatin1Char('\n'));
            if (faults.size() > 5)
                reason += QStringLiteral("\n... and %1 more, the last: %2").arg(faults.size() - 5).arg(faults.last());
            return fail(QStringLiteral("while waiting for %1: %2%3").arg(wanted, reason, outputTail()));
        }
        if (!m_streamBroken.isEmpty())
            return fail(QStringLiteral("while waiting for %1: %2").arg(wanted, m_streamBroken));
        if (m_readFd < 0)
            return fail(QStringLiteral("no greeter was started to send %1").arg(wanted));
        if (m_pipeClosed || !isRunning())
            return fail(QStringLiteral("%1 before sending %2%3").arg(endedReason(), wanted, outputTail()));
        // runEventLoop() returns on timeout or on wake(), and the loop then checks everything
        // again. left never exceeds timeoutMs, so int(left) fits.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            QStringList seen;
            for (const Message& message : qAsConst(m_messages))
                seen << messageName(message.id);
            return fail(
                QStringLiteral("no %1 from the greeter within %2 ms (it sent: %3)%4")
                    .arg(wanted)
                    .arg(timeoutMs)
                    .arg(seen.isEmpty() ? QStringLiteral("nothing") : seen.join(QStringLiteral(", ")), outputTail()));
        }
        runEventLoop(int(left));
    }
}

bool LightDmDaemonDouble::waitForFinished(int timeoutMs)
{
    // Fails only when neither pipes nor a process exist. After hangUp() a still-running greeter is
    // waited for.
    if (m_readFd < 0 && !isRunning())
        return fail(QStringLiteral("no greeter was started"));
    QElapsedTimer clock;
    clock.start();
    while (isRunning()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return fail(QStringLiteral("the greeter still runs after %1 ms%2").arg(timeoutMs).arg(outputTail()));
        runEventLoop(int(left));
    }
    return true;
}

bool LightDmDaemonDouble::sendRaw(const QByteArray& bytes)
{
    if (m_writeFd < 0)
        return fail(QStringLiteral("no greeter runs to send to"));
    if (!m_writeBroken.isEmpty())
        return fail(m_writeBroken);
    m_outbox += bytes;
    flushToGreeter();
    // Bytes that the pipe cannot take now stay queued and count as sent. False comes only when the
    // flush broke the pipe.
    return m_writeBroken.isEmpty() || fail(m_writeBroken);
}

void LightDmDaemonDouble::stop()
{
    // SIGTERM first, then SIGKILL if 5 s pass, then one more read for whatever the greeter left in
    // the pipe.
    if (isRunning()) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    readFromGreeter();
}

bool LightDmDaemonDouble::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 LightDmDaemonDouble::processId() const
{
    return m_process.processId();
}

void LightDmDaemonDouble::readFromGreeter()
{
    if (m_readFd < 0 || m_pipeClosed)
        return;
    char buffer[65536];
    // A bounded number of reads per call, so that a greeter writing without end cannot hold
    // the event loop; the notifier calls again for the rest.
    for (int round = 0; round < 16; ++round) {
        const ssize_t count = ::read(m_readFd, buffer, sizeof buffer);
        // Once the framing is lost, bytes are still kept raw but no longer fed to the decoder.
        if (count > 0) {
            m_raw.append(buffer, int(qMin<qint64>(count, rawLimit - m_raw.size())));
            if (m_streamBroken.isEmpty())
                m_inbox.append(buffer, int(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            break;
        // A read of 0 is end-of-file, and it falls through here like a failed read. The notifier
        // is disabled because a closed pipe stays readable and would fire without end.
        if (count < 0)
            addError(withErrno("cannot read the daemon pipe"));
        m_pipeClosed = true;
        m_readNotifier->setEnabled(false);
        break;
    }
    decodeMessages();
    if (m_pipeClosed) {
        // Bytes left in the inbox at end-of-file can only be a partial message. The first 64 of
        // them are shown as hex.
        if (!m_inbox.isEmpty() && m_streamBroken.isEmpty()) {
            m_streamBroken
                = QStringLiteral("the greeter closed the daemon pipe in the middle of a message (%1 bytes: %2)")
                      .arg(m_inbox.size())
                      .arg(QString::fromLatin1(m_inbox.left(64).toHex(' ')));
            addError(m_streamBroken);
            m_inbox.clear();
        }
        wake();
    }
}

void LightDmDaemonDouble::decodeMessages()
{
    // Complete messages leave the inbox before any is handled: a slot on received() may run
    // an event loop that reads more.
    QList<QPair<quint32, QByteArray>> complete;
    // Example: a 20-byte inbox whose header says id 1 and length 8 yields one 16-byte message. The
    // remaining 4 bytes are shorter than a header and wait for more.
    int offset = 0;
    while (m_inbox.size() - offset >= headerSize) {
        const quint32 id = intAt(m_inbox, offset);
        const quint32 length = intAt(m_inbox, offset + 4);
        // Past this announcement the boundaries of later messages are unknown, so the whole inbox
        // is dropped. Resetting offset makes the remove() below do nothing.
        if (length > maxPayload) {
            m_streamBroken = QStringLiteral("the greeter announced %1 with %2 bytes, more than the %3 a message may "
                                            "have; nothing after it can be read")
                                 .arg(messageName(id))
                                 .arg(length)
                                 .arg(maxPayload);
            addError(m_streamBroken);
            m_inbox.clear();
            offset = 0;
            break;
        }
        // Compared as unsigned, so a length near 2^32 cannot turn negative. The loop ends when the
        // payload has not fully arrived.
        if (quint32(m_inbox.size() - offset - headerSize) < length)
            break;
        complete.append(qMakePair(id, m_inbox.mid(offset + headerSize, int(length))));
        offset += headerSize + int(length);
    }
    m_inbox.remove(0, offset);
    for (const auto& message : qAsConst(complete)) {
        // decodeOne() may report faults, and the hundredth breaks the stream. Messages behind that
        // point are not decoded.
        if (!m_streamBroken.isEmpty())
            break;
        decodeOne(message.first, message.second);
    }
}

void LightDmDaemonDouble::flushToGreeter()
{
    while (!m_outbox.isEmpty() && m_writeBroken.isEmpty()) {
        // Partial writes are normal on a non-blocking pipe. The loop writes again from the first
        // byte not yet taken.
        const ssize_t written = writeWithoutSigpipe(m_writeFd, m_outbox.constData(), size_t(m_outbox.size()));
        if (written > 0) {
            m_outbox.remove(0, int(written));
        } else if (errno == EAGAIN) {
            break;
        } else {
            // Any error other than EAGAIN ends sending for good. Clearing the outbox ends the
            // loop.
            m_writeBroken = errno == EPIPE
                ? QStringLiteral("the greeter has closed its end of the pipe from the daemon")
                : withErrno("cannot write to the greeter");
            m_outbox.clear();
        }
    }
    // Whatever the pipe cannot take now goes out once the greeter has read some.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_outbox.isEmpty());
}

void LightDmDaemonDouble::addError(const QString& reason)
{
    m_errors << reason;
    Q_EMIT protocolError(reason);
    // A stream of zeros is an endless row of faulty messages; past a hundred it is garbage.
    if (m_errors.size() == maxErrors && m_streamBroken.isEmpty()) {
        m_streamBroken
            = QStringLiteral("the greeter wrote %1 faulty messages; nothing after them is read").arg(maxErrors);
        m_inbox.clear();
        m_errors << m_streamBroken;
        Q_EMIT protocolError(m_streamBroken);
    }
    // Wakes a waiting waitFor() so that it reports the fault at once rather than at its timeout.
    wake();
}

void LightDmDaemonDouble::wake()
{
    if (m_waitLoop)
        m_waitLoop->quit();
}

void LightDmDaemonDouble::runEventLoop(int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Loops can nest when a slot on received() calls waitFor(). wake() quits only the innermost,
    // and the outer loop is restored when this one returns.
    QEventLoop* const outer = m_waitLoop;
    m_waitLoop = &loop;
    loop.exec();
    m_waitLoop = outer;
}

bool LightDmDaemonDouble::fail(const QString& reason)
{
    // Always returns false, so callers can write return fail(...).
    m_lastError = reason;
    return false;
}

QString LightDmDaemonDouble::outputTail() const
{
    if (m_output.isEmpty())
        return QStringLiteral("; it printed nothing");
    // Only the last 2000 bytes are shown, so a long log stays readable.
    return QStringLiteral("; its output ends with:\n") + QString::fromLocal8Bit(m_output.right(2000));
}

QString LightDmDaemonDouble::endedReason()
{
    // A greeter that closed its pipe has usually just ended; its exit status tells more.
    if (isRunning())
        m_process.waitForFinished(1000);
    if (isRunning())
        return QStringLiteral("the greeter closed the daemon pipe");
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("the greeter was killed by signal %1").arg(m_process.exitCode());
    return QStringLiteral("the greeter exited with status %1").arg(m_process.exitCode());
}

void LightDmDaemonDouble::GreeterProcess::setupChildProcess()
{
    // Runs in the child before exec. The kernel sends the greeter SIGKILL when the thread that
    // started it dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void LightDmDaemonDouble::hangUp()
{
    // The greeter sees end-of-file and write errors. Since m_readFd becomes -1, a later waitFor()
    // that finds no message fails with "no greeter was started".
    closeOurEnds();
}

void LightDmDaemonDouble::closeOurEnds()
{
    // The notifiers go first so that none is left watching a closed descriptor. Calling this twice
    // is harmless, because -1 marks a closed end.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_readFd >= 0)
        ::close(m_readFd);
    if (m_writeFd >= 0)
        ::close(m_writeFd);
    m_readFd = -1;
    m_writeFd = -1;
}
