// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CompositorSession.h"

#include "SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int pollMs = 10;
constexpr int stopGraceMs = 2000;
// What a runtime directory's path may take so that the sockets in the compositor's fit.
constexpr int longestBase = 50;

void sleepMs(int ms)
{
    const timespec pause { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep(&pause, nullptr);
}

/// The listening socket the compositor made in @p dir ("wayland-1"), or nothing yet.
QString socketIn(const QString& dir)
{
    const QFileInfoList entries
        = QDir(dir).entryInfoList({ QStringLiteral("wayland-*") }, QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        struct stat status = {};
        if (!entry.fileName().endsWith(QLatin1String(".lock"))
            && lstat(QFile::encodeName(entry.filePath()).constData(), &status) == 0 && S_ISSOCK(status.st_mode))
            return entry.filePath();
    }
    return QString();
}

/// Closes LightDM's pipes (and any other descriptor but the standard ones) in the compositor.
void closeInheritedDescriptors()
{
    const long most = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (most > 0 ? most : 1024) && fd < 65536; ++fd)
        close(fd);
}

/// The session whose compositor an exit() without unwinding must still end.
CompositorSession* running = nullptr;

} // namespace

CompositorSession::~CompositorSession()
{
    stop();
}

void CompositorSession::setExtraConfiguration(const QStringList& lines)
{
    m_extraConfiguration = lines;
}

pid_t CompositorSession::processId() const
{
    return m_pid;
}

void CompositorSession::removeAbandonedDirs(const QString& base)
{
    static const QRegularExpression ours(QStringLiteral("^vestibule-(\\d+)-[A-Za-z0-9]{6}$"));
    const QStringList dirs = QDir(base).entryList({ QStringLiteral("vestibule-*-*") }, QDir::Dirs | QDir::NoSymLinks);
    for (const QString& dir : dirs) {
        const QRegularExpressionMatch match = ours.match(dir);
        const QString path = base + QLatin1Char('/') + dir;
        struct stat status = {};
        // Only a directory of this user's own, never through a link: in a shared temporary
        // directory another user may put anything under such a name.
        if (!match.hasMatch() || lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
            || status.st_uid != geteuid())
            continue;
        const pid_t greeter = pid_t(match.captured(1).toInt());
        if (greeter > 0 && kill(greeter, 0) != 0 && errno == ESRCH)
            QDir(path).removeRecursively();
    }
}

QStringList CompositorSession::keyboardEnvironment(const QString& keyboardFile)
{
    // Debian's file, as keyboard-configuration writes it: KEY="value" lines.
    static const QList<QPair<QString, QString>> keys { { QStringLiteral("XKBMODEL"), QStringLiteral("MODEL") },
        { QStringLiteral("XKBLAYOUT"), QStringLiteral("LAYOUT") },
        { QStringLiteral("XKBVARIANT"), QStringLiteral("VARIANT") },
        { QStringLiteral("XKBOPTIONS"), QStringLiteral("OPTIONS") } };
    QStringList environment;
    QFile file(keyboardFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return environment;
    static const QRegularExpression assignment(QStringLiteral("^\\s*([A-Z]+)=(\"([^\"]*)\"|'([^']*)'|(\\S*))\\s*$"));
    // Only what a keymap name may hold: no shell ever reads these values.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_,:()+.-]*$"));
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QRegularExpressionMatch match = assignment.match(QString::fromUtf8(file.readLine()));
        if (!match.hasMatch())
            continue;
        QString value = match.captured(3) + match.captured(4) + match.captured(5);
        if (plain.match(value).hasMatch())
            values.insert(match.captured(1), value);
    }
    for (const auto& [key, name] : keys) {
        const QString value = values.value(key);
        if (!value.isEmpty())
            environment << QStringLiteral("XKB_DEFAULT_%1=%2").arg(name, value);
    }
    return environment;
}

QString CompositorSession::start(const QString& program, const QString& configFile, int timeoutMs)
{
    if (!QFileInfo(configFile).isReadable())
        return QStringLiteral("the compositor's configuration %1 cannot be read").arg(configFile);
    // A directory of its own for the compositor's sockets, so that they are known by name.
    // sway names its own socket there too ("sway-ipc.UID.PID.sock"), and a socket's path must
    // fit in 107 bytes: a runtime directory too deep for that gives way to the temporary one.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || QFile::encodeName(base).size() > longestBase)
        base = QDir::tempPath();
    removeAbandonedDirs(base);
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/vestibule-%1-XXXXXX").arg(getpid()));
    if (!mkdtemp(pattern.data()))
        return QStringLiteral("no runtime directory for the compositor in %1: %2").arg(base, qt_error_string(errno));
    m_runtimeDir = QFile::decodeName(pattern);
    const QString ipcSocket = m_runtimeDir + QStringLiteral("/ipc.sock");
    QString effectiveConfig = configFile;
    if (!m_extraConfiguration.isEmpty()) {
        // The shipped file, then the greeter's own settings, in a file of the runtime directory
        // (mode 0700, the greeter's alone); copied rather than included, since sway expands an
        // included path as a shell word.
        effectiveConfig = m_runtimeDir + QStringLiteral("/sway.conf");
        QFile shipped(configFile);
        QFile combined(effectiveConfig);
        QString why;
        if (!shipped.open(QIODevice::ReadOnly)) {
            why = shipped.errorString();
        } else {
            const QByteArray text = shipped.readAll() + "\n# From the greeter's configuration file\n"
                + m_extraConfiguration.join(QLatin1Char('\n')).toUtf8() + '\n';
            if (!combined.open(QIODevice::WriteOnly | QIODevice::NewOnly) || combined.write(text) != text.size()
                || !combined.flush())
                why = combined.errorString();
        }
        if (!why.isEmpty()) {
            stop();
            return QStringLiteral("the compositor's configuration cannot be written to %1: %2")
                .arg(effectiveConfig, why);
        }
    }

    const QStringList keyboard = keyboardEnvironment(SystemPaths::resolve(QStringLiteral("/etc/default/keyboard")));
    const QByteArray programName = QFile::encodeName(program);
    const QByteArray config = QFile::encodeName(effectiveConfig);
    const QByteArray runtime = QFile::encodeName(m_runtimeDir);
    const QByteArray ipc = QFile::encodeName(ipcSocket);
    std::vector<QByteArray> settings;
    for (const QString& entry : keyboard)
        settings.push_back(entry.toUtf8());
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        return QStringLiteral("the compositor cannot be started: %1").arg(qt_error_string(errno));
    if (pid == 0) {
        // Ends with the greeter, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        closeInheritedDescriptors();
        // Its own display, never nested in one the greeter was started from.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_SOCKET");
        unsetenv("LIGHTDM_TO_SERVER_FD");
        unsetenv("LIGHTDM_FROM_SERVER_FD");
        setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        setenv("SWAYSOCK", ipc.constData(), 1);
        for (QByteArray& entry : settings)
            putenv(entry.data());
        execlp(programName.constData(), programName.constData(), "--config", config.constData(),
            static_cast<char*>(nullptr));
        const char* why = std::strerror(errno);
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, programName.constData(), programName.size());
        written = write(STDERR_FILENO, ": cannot be run: ", 17);
        written = write(STDERR_FILENO, why, std::strlen(why));
        written = write(STDERR_FILENO, "\n", 1);
        _exit(127);
    }
    m_pid = pid;
    // Whatever leaves with exit() still ends the compositor.
    running = this;
    static const bool registered = std::atexit([] {
        if (running)
            running->stop();
    }) == 0;
    Q_UNUSED(registered)

    QString socket;
    for (int waited = 0; waited < timeoutMs; waited += pollMs) {
        socket = socketIn(m_runtimeDir);
        if (!socket.isEmpty())
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            m_pid = 0;
            stop();
            return WIFEXITED(status) ? QStringLiteral("the compositor %1 ended at once (exit status %2)")
                                           .arg(program)
                                           .arg(WEXITSTATUS(status))
                                     : QStringLiteral("the compositor %1 was killed by signal %2 at its start")
                                           .arg(program)
                                           .arg(WTERMSIG(status));
        }
        sleepMs(pollMs);
    }
    if (socket.isEmpty()) {
        stop();
        return QStringLiteral("the compositor %1 did not listen within %2 ms").arg(program).arg(timeoutMs);
    }
    // An absolute name: the greeter's own runtime directory stays the session's.
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(socket));
    qputenv("SWAYSOCK", ipc);
    qputenv("QT_QPA_PLATFORM", "wayland");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qunsetenv("DISPLAY");
    return QString();
}

void CompositorSession::stop()
{
    if (running == this)
        running = nullptr;
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < stopGraceMs && !ended; waited += pollMs) {
            ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended)
                sleepMs(pollMs);
        }
        if (!ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = 0;
    }
    if (!m_runtimeDir.isEmpty()) {
        QDir(m_runtimeDir).removeRecursively();
        m_runtimeDir.clear();
    }
}
