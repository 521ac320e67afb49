// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PrivateXServer.h"

#include <QDir>
#include <QProcess>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The unprivileged user the dummy Xorg runs as when the test runs as root.
constexpr uid_t nobody = 65534;

std::vector<QByteArray> serverCommand(PrivateXServer::Kind kind, const QByteArray& fd, const QByteArray& logDir)
{
    if (kind == PrivateXServer::Kind::Xvfb)
        // Without -noreset the server resets whenever its last client leaves, and a client that
        // connects during the reset is refused: the next program a test starts would fail at random.
        return { "Xvfb", "-displayfd", fd, "-screen", "0", "1280x800x24", "-noreset", "-nolisten", "tcp", "+extension",
            "XTEST", "+extension", "XKEYBOARD" };
    std::vector<QByteArray> command;
    if (geteuid() == 0)
        command = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
    const std::vector<QByteArray> xorg { "Xorg", "-config", DUMMY_XORG_CONF, "-configdir", logDir, "-logfile",
        logDir + "/Xorg.log", "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts", "-displayfd", fd };
    command.insert(command.end(), xorg.begin(), xorg.end());
    return command;
}

} // namespace

PrivateXServer::PrivateXServer(Kind kind)
    : m_previousDisplay(qgetenv("DISPLAY"))
{
    if (kind == Kind::Monitors) {
        // The server's log, and the configuration directory it reads nothing from.
        char logDir[] = "/tmp/vestibule-xorg-XXXXXX";
        if (!mkdtemp(logDir))
            return;
        m_logDir = logDir;
        chmod(logDir, 0700);
        if (geteuid() == 0 && chown(logDir, nobody, nobody) != 0)
            return;
    }
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::vector<QByteArray> command = serverCommand(kind, QByteArray::number(fds[1]), m_logDir);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const QByteArray& argument : command)
            argv.push_back(const_cast<char*>(argument.constData()));
        argv.push_back(nullptr);
        execvp(argv.front(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    m_pid = pid;

    // The server writes its display number once it accepts connections.
    QByteArray number;
    pollfd wait { fds[0], POLLIN, 0 };
    while (poll(&wait, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        number.append(buffer, static_cast<int>(n));
        if (number.contains('\n'))
            break;
    }
    close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty())
        return;
    m_display = QByteArray(":").append(number);
    qputenv("DISPLAY", m_display);
    if (kind == Kind::Monitors) {
        const bool laidOut = addMode(QStringLiteral("DUMMY0"), QSize(1920, 1080))
            && addMode(QStringLiteral("DUMMY1"), QSize(1366, 768))
            && xrandr({ QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"),
                QStringLiteral("1920x1080"), QStringLiteral("--pos"), QStringLiteral("0x0"),
                QStringLiteral("--primary"), QStringLiteral("--output"), QStringLiteral("DUMMY1"),
                QStringLiteral("--mode"), QStringLiteral("1366x768"), QStringLiteral("--pos"),
                QStringLiteral("1920x0") });
        if (!laidOut)
            m_display.clear();
    }
}

PrivateXServer::~PrivateXServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    }
    if (!m_logDir.isEmpty())
        QDir(QString::fromLocal8Bit(m_logDir)).removeRecursively();
    if (m_previousDisplay.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", m_previousDisplay);
}

bool PrivateXServer::xrandr(const QStringList& arguments) const
{
    const auto run = [this](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("xrandr"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    };
    // The dummy driver brings an output it lit up into the server's current configuration,
    // which programs read, only when the outputs are polled, as a real driver does on a hotplug.
    return run(arguments) && run({ QStringLiteral("--query") });
}

bool PrivateXServer::addMode(const QString& output, const QSize& size) const
{
    // Any timing the driver's wide ranges accept, at 60 Hz.
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const int width = size.width();
    const int height = size.height();
    const int totalWidth = width + 160;
    const int totalHeight = height + 30;
    const QString clock = QString::number(totalWidth * totalHeight * 60 / 1e6, 'f', 2);
    QStringList mode { QStringLiteral("--newmode"), name, clock };
    for (const int value : { width, width + 48, width + 80, totalWidth, height, height + 3, height + 8, totalHeight })
        mode << QString::number(value);
    // The driver knows some common sizes already; --newmode fails for those, and --addmode tells.
    if (!m_modes.contains(name)) {
        xrandr(mode);
        m_modes << name;
    }
    return xrandr({ QStringLiteral("--addmode"), output, name });
}
