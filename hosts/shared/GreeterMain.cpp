// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreeterMain.h"

#include "CompositorSession.h"
#include "HostApplication.h"
#include "HostKeyboard.h"
#include "HostReport.h"
#include "ProcessGuard.h"

#include <QApplication>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int signalPipe[2] = { -1, -1 };

/// Whether @p argv asks for a debuggable greeter ("--debug"), before any option is parsed.
bool debugRequested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--debug") == 0)
            return true;
    }
    return false;
}

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

/**
 * A display manager may start the greeter in the C locale, or in one that is not installed;
 * names and texts need UTF-8 all the same. Only the character set changes: the language the
 * user chose still picks the translations.
 */
void ensureUtf8Locale()
{
    std::setlocale(LC_ALL, "");
    if (QByteArray(nl_langinfo(CODESET)) == "UTF-8")
        return;
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", "C.UTF-8");
    std::setlocale(LC_ALL, "");
}

/// SIGTERM (the display manager ends the greeter once the session runs) and SIGINT quit the event loop cleanly.
void quitOnTermination(QCoreApplication& app)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int runGreeter(
    int argc, char** argv, const GreeterProgram& program, const std::function<int(const GreeterOptions& options)>& run)
{
    // Before anything holds a secret; again after the re-execution, which makes it dumpable.
    if (!debugRequested(argc, argv))
        ProcessGuard::forbidDumps();
    ProcessGuard::scrubFreedMemory(argv);
    ensureUtf8Locale();
    // Names the program in its messages from the first on (see reportOnStderr()).
    QCoreApplication::setApplicationName(program.name);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    GreeterOptions options = GreeterOptions::parse(program, arguments);
    if (options.help || options.version) {
        std::printf(
            "%s", qUtf8Printable(options.help ? GreeterOptions::usage(program) : GreeterOptions::versionText(program)));
        return 0;
    }
    options.readConfigFile();
    // The Wayland greeter session: the compositor first, so that Qt finds it. It ends after the
    // application object, which holds a connection to it.
    CompositorSession compositor;
    if (options.wayland) {
        compositor.setExtraConfiguration(HostKeyboard::compositorLines(options.numLock));
        const QString problem = compositor.start(QStringLiteral("sway"), GreeterOptions::compositorConfigFile());
        if (!problem.isEmpty()) {
            reportOnStderr(problem);
            return 1;
        }
    }
    // Qt reads the scale once, when the application object is made.
    const QString scaleProblem = ScreenCoverage::applyScale(options.scale);
    if (!scaleProblem.isEmpty())
        options.problems << scaleProblem;
    for (const QString& problem : qAsConst(options.problems))
        reportOnStderr(problem + QStringLiteral(" (ignored)"));

    HostApplication host(argv);
    quitOnTermination(host.application());
    // Before any window exists, so that the first frame and the first key already meet it.
    const QString numLockProblem = HostKeyboard::applyNumLock(options.numLock);
    if (!numLockProblem.isEmpty())
        reportOnStderr(numLockProblem);
    return run(options);
}
