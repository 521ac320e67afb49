// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LightDmGreeter.h"

#include "HostReport.h"
#include "LightDmBackend.h"
#include "LogindSeat.h"
#include "SessionReader.h"
#include "SystemPaths.h"
#include "UsersManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QLightDM/Power>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <poll.h>
#include <sys/ioctl.h>

LightDmGreeter::LightDmGreeter(const GreeterOptions& options, QObject* parent)
    : QObject(parent)
    , m_screen(options, prevUserFile())
{
}

LightDmGreeter::~LightDmGreeter() = default;

GreeterProgram LightDmGreeter::program()
{
    return { QStringLiteral("vestibule-lightdm-greeter"),
        QStringLiteral("The login screen of the vestibule toolkit, run by LightDM as its greeter."),
        QStringLiteral("/etc/lightdm/vestibule-greeter.conf"), {} };
}

QString LightDmGreeter::prevUserFile()
{
    // The greeter user's own directory: LightDM gives it one, and nothing else is writable to it.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    return dataDir + QStringLiteral("/prev-user.ini");
}

void LightDmGreeter::start()
{
    m_connected = m_greeter.connectToDaemonSync();
    if (!m_connected)
        reportOnStderr(QStringLiteral("cannot connect to the LightDM daemon; nobody can log in from this screen"));
    else
        watchDaemon();
    m_screen.show(
        setup(),
        [this](GreeterManagers* managers) -> std::unique_ptr<HostBackend> {
            return std::make_unique<LightDmBackend>(
                &m_greeter, [this](const QString& user) { return m_screen.lastSession(user); }, m_connected, managers);
        },
        [] {
            // An interface of its own on that thread.
            QLightDM::PowerInterface power;
            return power.canShutdown() || power.canRestart();
        });
}

void LightDmGreeter::watchDaemon()
{
    bool valid = false;
    const int fromDaemon = qEnvironmentVariableIntValue("LIGHTDM_FROM_SERVER_FD", &valid);
    if (!valid || fromDaemon < 0)
        return;
    // Only looked at, never read: LightDM's library reads what the daemon sends.
    auto* watch = new QSocketNotifier(fromDaemon, QSocketNotifier::Read, this);
    connect(watch, &QSocketNotifier::activated, this, [watch, fromDaemon] {
        pollfd pipe { fromDaemon, POLLIN, 0 };
        int waiting = 0;
        if (::poll(&pipe, 1, 0) <= 0 || !(pipe.revents & (POLLHUP | POLLERR))
            || (::ioctl(fromDaemon, FIONREAD, &waiting) == 0 && waiting > 0))
            return;
        watch->setEnabled(false);
        reportOnStderr(QStringLiteral("the LightDM daemon has gone; the greeter ends"));
        QCoreApplication::exit(1);
    });
}

HostSetup LightDmGreeter::setup()
{
    HostSetup setup = m_screen.machineSetup();
    setup.sessions = SessionReader::readDirs(QStringList { SystemPaths::resolve(QStringLiteral("/usr/share/xsessions")),
        SystemPaths::resolve(QStringLiteral("/usr/share/lightdm/sessions")) });

    setup.hostname = m_greeter.hostname();
    const bool hideUsers = m_greeter.hideUsersHint();
    setup.listUsers = !hideUsers;
    // Hidden users are not to be guessed either.
    setup.userCompletion = !hideUsers;
    // Nobody to choose from: the user types a name, whatever show-manual-login says.
    setup.firstScreen
        = hideUsers || setup.accounts.isEmpty() ? UsersManager::EnterUsernameScreen : UsersManager::AutoScreen;
    if (!m_greeter.selectUserHint().isEmpty()) {
        setup.defaultUser = m_greeter.selectUserHint();
        setup.preselUser = UsersManager::PreselDefault;
    }
    if (!m_greeter.autologinUserHint().isEmpty() && m_greeter.autologinTimeoutHint() > 0) {
        setup.autoLoginUser = m_greeter.autologinUserHint();
        setup.autoLoginDelay = m_greeter.autologinTimeoutHint();
    }
    // LightDM has no console login, no XDMCP chooser and does not restart the X server on request.
    setup.console = false;
    setup.connection.switchDisplayAvailable = LogindSeat::hasTerminals();
    return setup;
}
