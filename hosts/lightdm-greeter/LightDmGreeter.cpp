// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LightDmGreeter.h"

#include "AccountDirectory.h"
#include "BackgroundCache.h"
#include "Exceptions.h"
#include "HostBackend.h"
#include "HostReport.h"
#include "LightDmBackend.h"
#include "LogindSeat.h"
#include "OffThread.h"
#include "SessionReader.h"
#include "ShutdownManager.h"
#include "SystemPaths.h"
#include "ToolkitPaths.h"
#include "UserIcon.h"
#include "UsersManager.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QLightDM/Power>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <poll.h>
#include <sys/ioctl.h>

LightDmGreeter::LightDmGreeter(const GreeterOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_host(hostConfig(options))
{
    connect(&m_logind, &LogindWatcher::screenLeft, this, &LightDmGreeter::leaveScreen);
}

void LightDmGreeter::leaveScreen()
{
    if (auto* backend = qobject_cast<LightDmBackend*>(m_host.backend()))
        backend->cancelLogin();
    m_host.forgetSecrets();
}

LightDmGreeter::~LightDmGreeter() = default;

HostConfig LightDmGreeter::hostConfig(const GreeterOptions& options)
{
    HostConfig config;
    const ToolkitPaths::ThemeChoice theme = ToolkitPaths::chooseTheme(options.themeDir, options.plugin);
    config.themeDir = theme.themeDir;
    config.plugin = theme.plugin;
    const QString standardTheme = ToolkitPaths::defaultTheme(QStringLiteral("standard-theme"));
    if (config.themeDir != standardTheme)
        config.fallbackThemes << qMakePair(standardTheme, ToolkitPaths::plugin(QStringLiteral("standard-theme")));
    config.builtInFallback = true;
    config.language = Utils::shortSystemLocale();
    config.fullscreen = !options.geometry.isValid();
    config.monitors = options.monitors;
    config.monitors.placePointer = true;
    if (options.geometry.isValid())
        config.geometry = options.geometry;
    // The greeter user's own directory: LightDM gives it one, and nothing else is writable to it.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    config.prevUserFile = dataDir + QStringLiteral("/prev-user.ini");
    // Backgrounds once composed are kept there too, so that the next start draws and blurs nothing.
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    BackgroundCache::setHostDirectory(
        cacheDir.isEmpty() ? QString() : cacheDir + QStringLiteral("/vestibule/backgrounds"));
    config.windowTitle = QStringLiteral("vestibule-lightdm-greeter");
    return config;
}

void LightDmGreeter::start()
{
    m_connected = m_greeter.connectToDaemonSync();
    if (!m_connected)
        reportOnStderr(QStringLiteral("cannot connect to the LightDM daemon; nobody can log in from this screen"));
    else
        watchDaemon();
    try {
        const HostSetup hostSetup = setup();
        m_host.start(hostSetup, [this](GreeterManagers* managers) -> std::unique_ptr<HostBackend> {
            return std::make_unique<LightDmBackend>(
                &m_greeter, [this](const QString& user) { return m_seen.lastSession(user); }, m_connected, managers);
        });
        QStringList sessionTypes;
        for (const SessionDescription& session : hostSetup.sessions)
            sessionTypes << session.type;
        m_seen.setInstalledSessions(sessionTypes);
        m_seen.readHomes(hostSetup.accounts);
        if (hostSetup.listUsers)
            listLaterUsers(hostSetup.accounts);
        m_seen.askAccountsService();
        askPowerActions();
        // A logind that takes its name later, again after a restart or from another, is asked again.
        auto* logind = new QDBusServiceWatcher(QStringLiteral("org.freedesktop.login1"), QDBusConnection::systemBus(),
            QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(logind, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (!owner.isEmpty())
                    askPowerActions();
            });
    } catch (const DetailsException& error) {
        reportOnStderr(QStringLiteral("the login screen cannot be built: %1").arg(error.fullDetails()));
    } catch (const std::exception& error) {
        reportOnStderr(
            QStringLiteral("the login screen cannot be built: %1").arg(QString::fromLocal8Bit(error.what())));
    }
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

void LightDmGreeter::listLaterUsers(const QList<PasswdLine>& shown)
{
    QSet<QString> known;
    for (const PasswdLine& account : shown)
        known.insert(account.name);
    connect(&m_directory, &AccountDirectory::found, this, &LightDmGreeter::addUsers);
    connect(&m_seen, &SeenUsers::accountsServiceAnswered, this, &LightDmGreeter::addUsers);
    connect(&m_seen, &SeenUsers::homesRead, this, [this](const QMap<QString, QImage>& images) {
        // The administrator's face of a user wins over the user's own.
        QMap<QString, QIcon> faces;
        for (auto image = images.cbegin(); image != images.cend(); ++image) {
            if (!m_adminFaces.contains(image.key()))
                faces.insert(image.key(), QIcon(QPixmap::fromImage(image.value())));
        }
        if (auto* users = HostBackend::managerOf<UsersManager>(m_host.managers()))
            users->setFaces(faces);
    });
    m_directory.enumerate(AccountDirectory::firstUserUid, AccountDirectory::lastUserUid, known);
}

void LightDmGreeter::addUsers(const QList<PasswdLine>& accounts)
{
    const QList<PasswdLine> people = AccountDirectory::people(accounts);
    auto* users = HostBackend::managerOf<UsersManager>(m_host.managers());
    // A directory's homes may be far away: only the administrator's faces are read for them.
    if (users && !people.isEmpty())
        users->addUsers(people, m_adminFaces);
}

void LightDmGreeter::askPowerActions()
{
    // Detached, with an interface of its own: a logind that never answers keeps that thread
    // only. A later question (logind came back) outdates the answers of earlier ones.
    const int question = ++m_powerQuestion;
    OffThread::run(
        this,
        [] {
            QLightDM::PowerInterface power;
            return power.canShutdown() || power.canRestart();
        },
        [this, question](bool allowed) {
            if (question != m_powerQuestion)
                return;
            if (auto* shutdown = HostBackend::managerOf<ShutdownManager>(m_host.managers()))
                shutdown->setAllowShutdownNone(!allowed);
        });
}

HostSetup LightDmGreeter::setup()
{
    HostSetup setup;
    // The machine's own accounts now; a directory's come when it has answered (see start()).
    setup.accounts = AccountDirectory::localPeople();
    // The administrator's faces now; the users' own, from their home directories, once read.
    m_adminFaces = UserIcon::getUserIcons(AccountDirectory::adminFacesDir(), AdminOnly);
    setup.faces = m_adminFaces;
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
    // Offered once logind has answered (see askPowerActions()): the screen does not wait for it.
    setup.shutdownAllowed = false;
    // LightDM has no console login, no XDMCP chooser and does not restart the X server on request.
    setup.console = false;
    setup.connection.switchDisplayAvailable = LogindSeat::hasTerminals();
    return setup;
}
