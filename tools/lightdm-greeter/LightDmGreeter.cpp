// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LightDmGreeter.h"

#include "Exceptions.h"
#include "HostReport.h"
#include "LightDmBackend.h"
#include "LogindSeat.h"
#include "SessionReader.h"
#include "SystemPaths.h"
#include "ToolkitPaths.h"
#include "UserIcon.h"
#include "UserInfo.h"
#include "Utils.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace
{

/// Accounts nobody logs in to, as LightDM hides them by default.
bool canLogIn(const PasswdLine& account)
{
    // Only the end of the shell path is checked, so /usr/sbin/nologin and /bin/false both hide an
    // account, while an empty shell keeps it.
    return !account.shell.endsWith(QLatin1String("/nologin")) && !account.shell.endsWith(QLatin1String("/false"));
}

} // namespace

LightDmGreeter::LightDmGreeter(const GreeterOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_host(hostConfig(options))
{
    // logind's screenLeft drives leaveScreen for the whole life of this object, whatever state the
    // login is in.
    connect(&m_logind, &LogindWatcher::screenLeft, this, &LightDmGreeter::leaveScreen);
}

void LightDmGreeter::leaveScreen()
{
    // With no backend, or one of another type, the cast yields null and only the host's secrets
    // are forgotten.
    if (auto* backend = qobject_cast<LightDmBackend*>(m_host.backend()))
        backend->cancelLogin();
    m_host.forgetSecrets();
}

LightDmGreeter::~LightDmGreeter() = default;

HostConfig LightDmGreeter::hostConfig(const GreeterOptions& options)
{
    HostConfig config;
    QString plugin = options.plugin;
    // An explicit plugin wins; otherwise the theme directory names its own. If that cannot be
    // read, the name stays empty and the standard-theme plugin is used below.
    if (plugin.isEmpty() && !options.themeDir.isEmpty()) {
        try {
            plugin = ToolkitPaths::pluginOfTheme(options.themeDir);
        } catch (const DetailsException&) {
            // The theme fails again when it is built, and says why there.
        }
    }
    config.plugin = ToolkitPaths::plugin(plugin.isEmpty() ? QStringLiteral("standard-theme") : plugin);
    config.themeDir = options.themeDir;
    if (config.themeDir.isEmpty())
        config.themeDir = ToolkitPaths::defaultTheme(plugin);
    const QString standardTheme = ToolkitPaths::defaultTheme(QStringLiteral("standard-theme"));
    // Example: a custom theme directory whose plugin cannot be read is loaded with the
    // standard-theme plugin, and since it differs from the standard theme, that theme and its
    // plugin are added as a fallback.
    if (config.themeDir != standardTheme)
        config.fallbackThemes << qMakePair(standardTheme, ToolkitPaths::plugin(QStringLiteral("standard-theme")));
    config.builtInFallback = true;
    config.language = Utils::shortSystemLocale();
    // Without a valid geometry option the window is fullscreen; with one, it takes exactly that
    // geometry.
    config.fullscreen = !options.geometry.isValid();
    config.monitors = options.monitors;
    config.monitors.placePointer = true;
    if (options.geometry.isValid())
        config.geometry = options.geometry;
    // The greeter user's own directory: LightDM gives it one, and nothing else is writable to it.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    config.prevUserFile = dataDir + QStringLiteral("/prev-user.ini");
    config.windowTitle = QStringLiteral("vestibule-lightdm-greeter");
    return config;
}

void LightDmGreeter::start()
{
    // The connection is made synchronously before the host starts, so the backend factory below
    // sees the final m_connected. On failure the screen is still built, and its logins fail with a
    // message.
    m_connected = m_greeter.connectToDaemonSync();
    if (!m_connected)
        reportOnStderr(QStringLiteral("cannot connect to the LightDM daemon; nobody can log in from this screen"));
    try {
        // The host calls this factory with its managers; the backend gets pointers to the greeter,
        // users model and power interface that this object owns.
        m_host.start(setup(), [this](GreeterManagers* managers) -> std::unique_ptr<HostBackend> {
            return std::make_unique<LightDmBackend>(&m_greeter, &m_users, &m_power, m_connected, managers);
        });
    } catch (const DetailsException& error) {
        reportOnStderr(QStringLiteral("the login screen cannot be built: %1").arg(error.fullDetails()));
    } catch (const std::exception& error) {
        reportOnStderr(
            QStringLiteral("the login screen cannot be built: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

HostSetup LightDmGreeter::setup()
{
    HostSetup setup;
    UserInfo::Filter filter;
    filter.showAll = true;
    filter.minUid = 1000;
    filter.maxUid = 60000;
    filter.sortUsers = true;
    // Only uids 1000 to 60000 are listed, sorted, and those whose shell refuses logins are then
    // dropped.
    for (const PasswdLine& account : UserInfo::getUserList(filter)) {
        if (canLogIn(account))
            setup.accounts << account;
    }
    setup.faces
        = UserIcon::getUserIcons(SystemPaths::resolve(QStringLiteral("/var/lib/AccountsService/icons")), PreferAdmin);
    // AccountsService's picture, or LightDM's own look into the home directory.
    QMap<QString, QString> lightDmFaces;
    for (int row = 0; row < m_users.rowCount(QModelIndex()); ++row) {
        const QModelIndex index = m_users.index(row, 0);
        const QString name = index.data(QLightDM::UsersModel::NameRole).toString();
        QString image = index.data(QLightDM::UsersModel::ImagePathRole).toString();
        if (image.startsWith(QLatin1String("file://")))
            image = QUrl(image).toLocalFile();
        // A home's .face.icon was read above, refused or not.
        if (!setup.faces.contains(name) && !image.isEmpty() && !image.endsWith(QLatin1String("/.face.icon")))
            lightDmFaces.insert(name, image);
    }
    // LightDM's pictures are only gathered for users with no AccountsService picture, so
    // AccountsService's picture wins.
    setup.faces.insert(UserIcon::readFaces(lightDmFaces));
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
    // Auto-login needs both a user and a positive timeout; a zero timeout leaves it off.
    if (!m_greeter.autologinUserHint().isEmpty() && m_greeter.autologinTimeoutHint() > 0) {
        setup.autoLoginUser = m_greeter.autologinUserHint();
        setup.autoLoginDelay = m_greeter.autologinTimeoutHint();
    }
    // The shutdown controls are offered if either powering off or restarting is allowed.
    setup.shutdownAllowed = m_power.canShutdown() || m_power.canRestart();
    // LightDM has no console login, no XDMCP chooser and does not restart the X server on request.
    setup.console = false;
    setup.connection.switchDisplayAvailable = LogindSeat::canSwitch();
    return setup;
}
