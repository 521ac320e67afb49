// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeWidget.h"

#include "CommonWidget.h"
#include "ConnectionManager.h"
#include "ConsoleAuthManager.h"
#include "DisplayManagerConfig.h"
#include "DomainManager.h"
#include "KeyboardManager.h"
#include "LocalAuthManager.h"
#include "LoginWidget.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "SleepAbilities.h"
#include "StsSettings.h"
#include "SystemPaths.h"
#include "UsersManager.h"
#include "VirtualKeyboardManager.h"
#include "nimbadminmode.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace
{

QString securityLevelText(int level)
{
    switch (level) {
    case 0:
        return ThemeWidget::tr("Basic security level");
    case 1:
        return ThemeWidget::tr("Enhanced security level");
    case 2:
        return ThemeWidget::tr("Maximum security level");
    default:
        return QString();
    }
}

/// The one user of @p users with a token present, or an empty name when none or several have one.
QString onlyUserWithToken(const UsersData& users)
{
    QString found;
    for (const UserData& user : users) {
        if (!user.hasToken)
            continue;
        if (!found.isEmpty())
            return QString();
        found = user.username;
    }
    return found;
}

} // namespace

ThemeWidget::ThemeWidget() = default;

ThemeWidget::~ThemeWidget() = default;

void ThemeWidget::setup(const ThemeDescription& description, GreeterManagers* managers, const SystemInfo& systemInfo)
{
    // beginSetup runs before anything else here, and the manager lookups below come before the
    // widgets and wiring that read them.
    beginSetup(description, managers, systemInfo);
    const QString configFile = SystemPaths::nimbDmConfigFile();
    // sessionsManager is looked up before the common widget is built, because both the session
    // aliases and createCommonWidget take its list of available sessions.
    sessionsManager = lookUpManager<SessionsManager>(SessionsManager::ID);
    loadThemeSettings();
    applySessionAliases(sessionsManager->availableSessions());
    createCommonWidget(sessionsManager->availableSessions());
    // The greeting is read from the display manager config file; the same file is read again
    // further down for domains and for passwordless users.
    createLoginWidget(LoginMode::Standard, DisplayManagerConfig(configFile).greetString());
    createBackground();
    placeWidgets(true);
    startDateTime();

    // wireUsers connects loginWidget and commonWidget, so it must follow their creation above; it
    // also sets usersManager, which createActions, chooseUserListOrTokenMode and
    // chooseFirstPageAndUser read later.
    wireUsers();
    wireKeyboards();
    connect(virtualKeyboardManager, &VirtualKeyboardManager::errorOccurred, this,
        [this](const QString& error) { emit showMessageError(keyboardFailureText(error)); });
    // shutdownManager must be set before wireShutdown, whose first offerSleep call reads
    // allowShutdownNone() at once.
    shutdownManager = lookUpManager<ShutdownManager>(ShutdownManager::ID);
    wireShutdown();
    commonWidget->setPelioModeText(securityLevelText(NimbAdmin::Mode::getCurrentMode()));
    // createActions reads usersManager and connects to loginWidget's page changes, so it comes
    // after wireUsers.
    createActions();
    wireLocalAuth();
    // Before the first user is chosen: the host starts a login for a fingerprint reader then.
    connect(localAuthManager, &LocalAuthManager::fingerprintMessage, this, &ThemeWidget::showFingerprintLine);
    // wireDomains creates domainManager, which the previous-user store (for its separator),
    // setInDomain and chooseFirstPageAndUser dereference next; none of them may move above this
    // call.
    wireDomains(configFile);
    prevUserStore
        = std::make_unique<StsSettings>(systemInfo.prevUserFile, systemInfo.prevUserKey, domainManager->separator());
    connect(&loginFailedTimer, &QTimer::timeout, this, &ThemeWidget::loginFailedTimerTimeout);
    usersManager->setInDomain(domainManager->inDomain());
    // The mode is chosen before the first page and user, so that in list mode the login widget
    // already holds the users that setCurrentUser picks from.
    chooseUserListOrTokenMode();
    chooseFirstPageAndUser();
    loginWidget->enableUsernameCompleter(usersManager->userCompletion());
    connect(localAuthManager, &LocalAuthManager::pamErrorReceived, this, &ThemeWidget::showPamError);
    connect(localAuthManager, &LocalAuthManager::messageReceived, this, &ThemeWidget::showPamMessage);
    connect(localAuthManager, &LocalAuthManager::anotherRequestDialog, this, &ThemeWidget::askExtraQuestion);
    enablePasswordlessUsers(configFile);
}

void ThemeWidget::wireUsers()
{
    usersManager = lookUpManager<UsersManager>(UsersManager::ID);
    // Each change of the selected user asks the host for that user's last session. The answer
    // comes back as updateLastUserSession, which is wired to the common widget at the end of this
    // method.
    connect(loginWidget, &LoginWidget::currentUserChanged, usersManager, &UsersManager::askPamForLastUserSession);
    // The user-name page shows nobody until a name is typed and confirmed; back on the user
    // page, its user is shown again. The host follows (a fingerprint reader listens for the
    // user shown), and the session of the typed user is the one offered.
    connect(loginWidget, &LoginWidget::authPageChanged, this,
        [this, leftUserPage = false](LoginWidget::AuthPage page) mutable {
            // leftUserPage is state of this one connection. Going from the user page to the name
            // page sets it and asks with an empty name. Going back to any other page clears it and
            // asks for the current user. A page change while it is false asks nothing.
            if (page == LoginWidget::EnterUsernamePage) {
                leftUserPage = true;
                emit usersManager->askPamForLastUserSession(QString());
            } else if (std::exchange(leftUserPage, false)) {
                emit usersManager->askPamForLastUserSession(loginWidget->currentUsername());
            }
        });
    // The null check matters: this connection is made before wireDomains creates domainManager, so
    // until then every confirmed name is asked about directly.
    connect(loginWidget, &LoginWidget::usernameConfirmed, this, [this](const QString& name) {
        // A domain's users are known by the name the domain makes of it, at login.
        if (!domainManager || !domainManager->inDomain())
            emit usersManager->askPamForLastUserSession(name);
    });
    connect(usersManager, &UsersManager::updateLastUserSession, commonWidget, &CommonWidget::updateLastUserSession);
}

void ThemeWidget::wireShutdown()
{
    // The buttons show only while the host allows power actions; sleep once logind says it can.
    connect(commonWidget, &CommonWidget::rebootRequest, this, &ThemeWidget::rebootHandle);
    connect(commonWidget, &CommonWidget::shutdownRequest, this, &ThemeWidget::shutdownHandle);
    connect(commonWidget, &CommonWidget::suspendRequest, this, &ThemeWidget::sleepHandle);
    // Each change in what the host allows reruns offerSleep, which can create the SleepAbilities
    // object at that point.
    connect(shutdownManager, &ShutdownManager::allowShutdownNoneChanged, this, &ThemeWidget::offerSleep);
    // This call covers the starting state; later calls come from the host's changes and from
    // SleepAbilities::answered.
    offerSleep();
}

void ThemeWidget::offerSleep()
{
    // The object is created at most once, and only while power actions are allowed. If they are
    // withdrawn later, the object is kept, but enableSleepWidgets below also requires that they be
    // allowed.
    if (!sleepAbilities && !shutdownManager->allowShutdownNone()) {
        sleepAbilities = new SleepAbilities(this);
        connect(sleepAbilities, &SleepAbilities::answered, this, &ThemeWidget::offerSleep);
    }
    // With no object, or before logind has answered, default Answers are all false, so nothing is
    // offered. Once answered, hybridSleep true with suspend false still gives canSleep() true.
    const SleepAbilities::Answers answers = sleepAbilities ? sleepAbilities->answers() : SleepAbilities::Answers();
    offerPower(answers.canSleep(), answers.hibernate);
    commonWidget->enableSleepWidgets(!shutdownManager->allowShutdownNone() && answers.canSleep());
}

void ThemeWidget::createActions()
{
    QList<QAction*> actions;
    QList<QMenu*> menus;

    // The Alt+U action is visible only when a user list is shown and is not empty; usersChanged
    // applies the same rule later.
    authPageAction = createAction(tr("Enter username"), QKeySequence(Qt::ALT | Qt::Key_U));
    authPageAction->setVisible(usersManager->userListEnabled() && !usersManager->users().isEmpty());
    connect(loginWidget, &LoginWidget::authPageChanged, this, &ThemeWidget::authPageChanged);
    connect(authPageAction, &QAction::triggered, this, &ThemeWidget::changeAuthPageActionTriggered);
    // One call here makes the action match the page the login widget starts on.
    authPageChanged();
    actions << authPageAction;

    addConnectionActions(actions, menus);
    // Both sleep flags start false here; offerSleep passes logind's answers on through offerPower
    // once they arrive.
    addPowerActions(actions, false, false, &ThemeWidget::suspendToDiskHandle);
    commonWidget->setActions(actions, menus);
}

void ThemeWidget::wireLocalAuth()
{
    localAuthManager = lookUpManager<LocalAuthManager>(LocalAuthManager::ID);
    loginWidget->setHostname(localAuthManager->hostname());
    loginWidget->setFocusPassword(localAuthManager->focusPassword());
    connect(localAuthManager, &LocalAuthManager::loginFailed, this, &ThemeWidget::performLoginFailed);
    connect(localAuthManager, &LocalAuthManager::successLogin, this, &ThemeWidget::performSuccessLogin);
    connect(localAuthManager, &LocalAuthManager::passwordChangeRequested, this, &ThemeWidget::openNewPasswordDialog);
}

void ThemeWidget::wireDomains(const QString& configFile)
{
    // configuredDomains keeps the configured list, because performSuccessLogin accepts a host
    // named either there or among the manager's discovered domains.
    const DomainSettings settings = DisplayManagerConfig(configFile).domainSettings();
    configuredDomains = settings.domains;
    domainManager = new DomainManager(settings, this);
    // A login request from the widget reaches performLoginRequest only through domainManager's
    // loginRequestDataHandled, for domain and local logins alike.
    connect(loginWidget, &LoginWidget::loginRequest, domainManager, &DomainManager::handleLoginRequestData);
    connect(domainManager, &DomainManager::loginRequestDataHandled, this, &ThemeWidget::performLoginRequest);
    connect(domainManager, &DomainManager::errorOccurred, this, &ThemeWidget::performLoginFailed);
    connect(domainManager, &DomainManager::domainsListChanged, this, &ThemeWidget::onDomainsListChanged);
}

void ThemeWidget::chooseUserListOrTokenMode()
{
    // With listUsers set, the widget shows the users and follows usersChanged. Otherwise no list
    // is set, and a typed name is matched against the token users instead.
    if (systemInfo.listUsers) {
        loginWidget->setUsers(usersManager->users(), usersManager->tokenUsersOnly());
        connect(usersManager, &UsersManager::usersChanged, this, &ThemeWidget::usersChanged);
        return;
    }
    connect(usersManager, &UsersManager::selectedSingleTokenUser, loginWidget, &LoginWidget::setCurrentUserData);
    // Each change of the typed name is looked up among the token users. A match fills the widget
    // with that user's data; an empty or unknown name leaves the widget as it is.
    connect(loginWidget, &LoginWidget::usernameChanged, this, [this](const QString& name) {
        if (name.isEmpty())
            return;
        if (const UserData user = usersManager->tokenUser(name))
            loginWidget->setCurrentUserData(user);
    });
}

void ThemeWidget::chooseFirstPageAndUser()
{
    const UsersManager::FirstScreen firstScreen = usersManager->firstScreen();
    // In a domain, an automatic first screen opens the name page; an explicit EnterUsernameScreen
    // opens it anywhere.
    if ((domainManager->inDomain() && firstScreen == UsersManager::AutoScreen)
        || firstScreen == UsersManager::EnterUsernameScreen)
        loginWidget->setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);

    // Preselection order: the single token holder in the list, then the manager's single token
    // user, then the configured preselection. The first of these that yields a user returns.
    if (usersManager->userListEnabled()) {
        const QString tokenUser = onlyUserWithToken(usersManager->users());
        if (!tokenUser.isEmpty()) {
            loginWidget->setCurrentUser(tokenUser);
            return;
        }
    }
    if (const UserData single = usersManager->singleTokenUser()) {
        loginWidget->setCurrentUserData(single);
        return;
    }
    QString chosen;
    switch (usersManager->preselUser()) {
    case UsersManager::PreselPrevious:
        chosen = prevUserStore->getPrevUserData().username;
        break;
    case UsersManager::PreselDefault:
        chosen = usersManager->defaultUser();
        break;
    // PreselNone leaves nobody chosen and also skips the one-account fallback below.
    case UsersManager::PreselNone:
        return;
    }
    // The owner of a machine with one account is not asked who they are, before the first
    // login either.
    const UsersData users = usersManager->userListEnabled() ? usersManager->users() : UsersData();
    // For example, PreselPrevious with no stored user on a machine that lists exactly one account
    // chooses that account. With the list disabled, users is empty and chosen may stay empty.
    if (chosen.isEmpty() && users.size() == 1)
        chosen = users.first().username;
    loginWidget->setCurrentUser(chosen);
}

void ThemeWidget::enablePasswordlessUsers(const QString& configFile)
{
    // Only a local display can be switched away from; remote ones never skip the password.
    if (!connectionManager->switchDisplayAvailable())
        return;
    const QStringList users = DisplayManagerConfig(configFile).passwordlessUsers();
    if (!users.isEmpty())
        loginWidget->setNoPass(true, users);
}

void ThemeWidget::performSuccessLogin()
{
    // The host is saved with the user only for a domain login: in a domain, with host selection
    // enabled, and naming a configured or discovered domain. Any other login stores the name with
    // an empty domain.
    const QString host = loginWidget->currentHostname();
    const bool domainLogin = domainManager->inDomain() && loginWidget->hostnameSelectionEnabled()
        && (configuredDomains.contains(host) || domainManager->domains().contains(host));
    prevUserStore->savePrevUserData({ loginWidget->currentUsername(), domainLogin ? host : QString() });
}

void ThemeWidget::loginFailedTimerTimeout()
{
    // loginFailedTimer's timeout, connected in setup, ends the pause that follows a failed login.
    endFailurePause();
}

void ThemeWidget::sleepHandle()
{
    commonWidget->showActionsMenu(false);
    const SleepAbilities::Answers answers = sleepAbilities ? sleepAbilities->answers() : SleepAbilities::Answers();
    // Suspend is preferred, and hybrid sleep is used only when suspend is unavailable. With
    // neither, or before logind has answered, the request does nothing beyond closing the menu.
    if (answers.suspend)
        requestShutdown(ShutdownAction::Suspend);
    else if (answers.hybridSleep)
        requestShutdown(ShutdownAction::HybridSleep);
}

void ThemeWidget::suspendToDiskHandle()
{
    requestShutdown(ShutdownAction::Hibernate);
}

void ThemeWidget::usersChanged(UsersData users)
{
    loginWidget->updateUsers(users);
    // This is the same visibility rule as in createActions, applied to the new list.
    authPageAction->setVisible(usersManager->userListEnabled() && !users.isEmpty());
    // If the list empties while a user page is shown, the name page takes over, since no user is
    // left to show.
    if (users.isEmpty() && loginWidget->currentAuthPage() == LoginWidget::UserInfoPage)
        loginWidget->setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);
}

void ThemeWidget::onDomainsListChanged(QStringList domains)
{
    // The previous user is read before the host list is replaced, and its domain is reselected
    // only if the new list still contains it.
    const UserStsData previous = prevUserStore->getPrevUserData();
    loginWidget->updateHostsList(domains);
    if (domains.contains(previous.domain))
        loginWidget->setCurrentHostname(previous.domain);
}

void ThemeWidget::resizeEvent(QResizeEvent* event)
{
    ThemeWidgetCore::resizeEvent(event);
    // The background is reapplied only once createBackground has made one; earlier resizes go to
    // the base class alone.
    if (background)
        applyBackground();
}
