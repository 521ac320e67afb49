// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PreviewHost.h"

#include "AccountDirectory.h"
#include "EventLog.h"
#include "Exceptions.h"
#include "HostReport.h"
#include "SessionReader.h"
#include "SimulatedBackend.h"
#include "SystemPaths.h"
#include "UserIcon.h"

#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace
{

// Copies the shared host settings out of the preview's config, leaving systemUsers and stay
// behind, and sets the window title, so every preview window carries the same title whatever the
// caller set.
HostConfig hostConfig(const PreviewConfig& config)
{
    HostConfig host = config;
    host.windowTitle = QStringLiteral("vestibule-preview");
    return host;
}

} // namespace

// Members are built in declaration order, so m_scenario and m_config exist before m_host, and the
// factory in start() can refer to m_scenario for as long as this object lives.
PreviewHost::PreviewHost(const Scenario& scenario, const PreviewConfig& config, QObject* parent)
    : QObject(parent)
    , m_scenario(scenario)
    , m_config(config)
    , m_host(hostConfig(config))
{
    connect(&m_host, &GreeterHost::sessionStarted, this, &PreviewHost::onSessionStarted);
    // A kind of "error" becomes showMessageError; any other kind, an empty one included, is logged
    // as showMessageWarning.
    connect(&m_host, &GreeterHost::themeMessage, this, [](const QString& kind, const QString& message) {
        const QString event = kind == QLatin1String("error") ? QStringLiteral("showMessageError")
                                                             : QStringLiteral("showMessageWarning");
        EventLog::write(event, { { QStringLiteral("message"), message } });
    });
}

PreviewHost::~PreviewHost() = default;

BaseThemeWidget* PreviewHost::widget() const
{
    return m_host.widget();
}

GreeterManagers* PreviewHost::managers() const
{
    return m_host.managers();
}

SimulatedBackend* PreviewHost::backend() const
{
    // The static_cast relies on the backend having come from the factory passed in start(), which
    // makes only SimulatedBackend.
    return static_cast<SimulatedBackend*>(m_host.backend());
}

bool PreviewHost::coversMonitors() const
{
    return m_host.coverage() != nullptr;
}

void PreviewHost::start()
{
    const Scenario& scenario = m_scenario;
    // The lambda holds a reference to the member m_scenario, not a copy, so every backend made
    // here reads the same scenario, including the one made when a login with stay calls start()
    // again.
    m_host.start(setup(), [&scenario](GreeterManagers* managers) -> std::unique_ptr<HostBackend> {
        return std::make_unique<SimulatedBackend>(scenario, managers);
    });
}

HostSetup PreviewHost::setup() const
{
    HostSetup setup;
    setup.faces.insert(QString(), QIcon(QStringLiteral(":/preview/faces/default.svg")));
    // The scenario's sessions are the default; the systemUsers branch replaces them with the
    // machine's session files.
    setup.sessions = m_scenario.sessions;
    if (m_config.systemUsers) {
        // The machine's people, faces and sessions, as the LightDM greeter reads them (the
        // private root links them in).
        setup.accounts = AccountDirectory::localPeople();
        setup.faces.insert(UserIcon::getUserIcons(AccountDirectory::adminFacesDir(), PreferAdmin));
        setup.sessions
            = SessionReader::readDirs(QStringList { SystemPaths::resolve(QStringLiteral("/usr/share/xsessions")) });
    } else {
        // Scenario accounts get consecutive uids from 1000 in scenario order, with gid equal to
        // uid: three accounts get 1000, 1001 and 1002.
        uint32_t uid = 1000;
        QMap<QString, QString> faceFiles;
        for (const ScenarioAccount& account : qAsConst(m_scenario.accounts)) {
            PasswdLine line;
            line.name = account.login;
            line.uid = line.gid = uid++;
            line.gecos = account.realName;
            line.dir = QStringLiteral("/home/") + account.login;
            line.shell = QStringLiteral("/bin/bash");
            setup.accounts << line;
            // "builtin:NAME" picks a bundled picture; mid(8) drops the eight-character prefix, so
            // "builtin:owl" becomes :/preview/faces/owl.svg. Any other non-empty face is a file
            // path for readFaces; an empty face adds no entry.
            if (account.face.startsWith(QLatin1String("builtin:")))
                setup.faces.insert(
                    account.login, QIcon(QStringLiteral(":/preview/faces/%1.svg").arg(account.face.mid(8))));
            else if (!account.face.isEmpty())
                faceFiles.insert(account.login, account.face);
        }
        // A scenario's faces are read as a greeter reads the users' own.
        setup.faces.insert(UserIcon::readFaces(faceFiles));
    }
    // These settings come straight from the scenario in both branches, so systemUsers changes only
    // the accounts, faces and sessions.
    setup.autoLoginDelay = m_scenario.autoLoginDelay;
    setup.autoLoginUser = m_scenario.autoLoginUser;
    setup.hostname = m_scenario.hostname;
    setup.tokenUsersOnly = m_scenario.tokenUsersOnly;
    setup.listUsers = m_scenario.listUsers;
    setup.defaultUser = m_scenario.defaultUser;
    setup.preselUser = m_scenario.preselUser;
    setup.userCompletion = m_scenario.userCompletion;
    setup.firstScreen = m_scenario.firstScreen;
    setup.shutdownAllowed = m_scenario.shutdownAllowed;
    setup.console = m_scenario.console;
    setup.connection = m_scenario.connection;
    setup.virtualKeyboard = m_scenario.virtualKeyboard;
    return setup;
}

void PreviewHost::onSessionStarted()
{
    // Out of the signal's way: the theme that sent it is about to be deleted.
    QTimer::singleShot(0, this, [this] {
        // Without stay, the first login ends the preview with exit code 0.
        if (!m_config.stay) {
            emit finished(0);
            return;
        }
        // With stay a fresh screen is built; if that throws a DetailsException, it is reported on
        // stderr and the preview ends with 2, the code the first start's failure also gives.
        try {
            start();
        } catch (const DetailsException& error) {
            reportOnStderr(error.fullDetails());
            emit finished(2);
        }
    });
}
