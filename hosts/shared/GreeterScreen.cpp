// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreeterScreen.h"

#include "BackgroundCache.h"
#include "Exceptions.h"
#include "HostBackend.h"
#include "HostReport.h"
#include "OffThread.h"
#include "ShutdownManager.h"
#include "ToolkitPaths.h"
#include "UserIcon.h"
#include "UsersManager.h"
#include "Utils.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QSet>
#include <QStandardPaths>

GreeterScreen::GreeterScreen(const GreeterOptions& options, const QString& prevUserFile, QObject* parent)
    : QObject(parent)
    , m_host(hostConfig(options, prevUserFile))
{
    connect(&m_logind, &LogindWatcher::screenLeft, this, &GreeterScreen::leaveScreen);
}

GreeterScreen::~GreeterScreen() = default;

void GreeterScreen::leaveScreen()
{
    if (HostBackend* backend = m_host.backend())
        backend->cancelLogin();
    m_host.forgetSecrets();
}

HostConfig GreeterScreen::hostConfig(const GreeterOptions& options, const QString& prevUserFile)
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
    config.prevUserFile = prevUserFile;
    // Backgrounds once composed are kept, so that the next start draws and blurs nothing.
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    BackgroundCache::setHostDirectory(
        cacheDir.isEmpty() ? QString() : cacheDir + QStringLiteral("/vestibule/backgrounds"));
    config.windowTitle = options.program.name;
    return config;
}

HostSetup GreeterScreen::machineSetup()
{
    HostSetup setup;
    // The machine's own accounts now; a directory's come when it has answered (see show()).
    setup.accounts = AccountDirectory::localPeople();
    // The administrator's faces now; the users' own, from their home directories, once read.
    m_adminFaces = UserIcon::getUserIcons(AccountDirectory::adminFacesDir(), AdminOnly);
    setup.faces = m_adminFaces;
    // Offered once logind has answered (see askPowerActions()): the screen does not wait for it.
    setup.shutdownAllowed = false;
    return setup;
}

bool GreeterScreen::show(
    const HostSetup& setup, const GreeterHost::BackendFactory& makeBackend, std::function<bool()> powerAllowed)
{
    m_powerAllowed = std::move(powerAllowed);
    try {
        m_host.start(setup, makeBackend);
    } catch (const DetailsException& error) {
        reportOnStderr(QStringLiteral("the login screen cannot be built: %1").arg(error.fullDetails()));
        return false;
    } catch (const std::exception& error) {
        reportOnStderr(
            QStringLiteral("the login screen cannot be built: %1").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    QStringList sessionTypes;
    for (const SessionDescription& session : setup.sessions)
        sessionTypes << session.type;
    m_seen.setInstalledSessions(sessionTypes);
    m_seen.readHomes(setup.accounts);
    if (setup.listUsers)
        listLaterUsers(setup.accounts);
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
    return true;
}

void GreeterScreen::listLaterUsers(const QList<PasswdLine>& shown)
{
    QSet<QString> known;
    for (const PasswdLine& account : shown)
        known.insert(account.name);
    connect(&m_directory, &AccountDirectory::found, this, &GreeterScreen::addUsers);
    connect(&m_seen, &SeenUsers::accountsServiceAnswered, this, &GreeterScreen::addUsers);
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

void GreeterScreen::addUsers(const QList<PasswdLine>& accounts)
{
    const QList<PasswdLine> people = AccountDirectory::people(accounts);
    auto* users = HostBackend::managerOf<UsersManager>(m_host.managers());
    // A directory's homes may be far away: only the administrator's faces are read for them.
    if (users && !people.isEmpty())
        users->addUsers(people, m_adminFaces);
}

void GreeterScreen::askPowerActions()
{
    if (!m_powerAllowed)
        return;
    // Detached: a logind that never answers keeps that thread only. A later question (logind
    // came back) outdates the answers of earlier ones.
    const int question = ++m_powerQuestion;
    OffThread::run(this, m_powerAllowed, [this, question](bool allowed) {
        if (question != m_powerQuestion)
            return;
        if (auto* shutdown = HostBackend::managerOf<ShutdownManager>(m_host.managers()))
            shutdown->setAllowShutdownNone(!allowed);
    });
}
