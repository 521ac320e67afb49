// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "AuthData.h"
#include "BaseThemeWidget.h"
#include "DateTimeWidgetHandler.h"
#include "Exceptions.h"
#include "GreeterManagers.h"
#include "Manager.h"
#include "SessionDescription.h"
#include "ShutdownAction.h"
#include "SystemInfo.h"
#include "ThemeDescription.h"
#include "ThemeSettings.h"
#include "ThemeSurfaces.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class BackgroundComposer;
class BackgroundWidget;
class CommonWidget;
class HeldKeys;
class ConnectionManager;
class ConsoleAuthManager;
class KeyboardManager;
class LocalAuthManager;
class LoginWidget;
class NewPasswordDialog;
class QAction;
class QDialog;
class QInputDialog;
class QMenu;
class SessionsManager;
class ShutdownManager;
class UsersManager;
class VirtualKeyboardManager;

/**
 * What the standard and the generic theme widget share: the parts of the screen, the
 * managers looked up in the registry, and every step that builds or drives the screen the
 * same way in both themes. Each plug-in's ThemeWidget derives from it and declares its own
 * signals and slots; the slots call in here.
 *
 * The common widget and the login widget become children of the theme widget once placed;
 * the managers belong to the registry and are only pointed to.
 */
class ThemeWidgetCore : public BaseThemeWidget, public ThemeSurfaces
{
    Q_OBJECT
public:
    ~ThemeWidgetCore() override;

    /// The background as it is drawn now, at the theme widget's size.
    QPixmap backgroundPixmap() const override;
    /**
     * The background the theme would draw on a screen of @p size (in pixels of a scale of
     * @p ratio): its own wallpaper, logo, veil and blur chosen for that size, for the monitors
     * beside the one the screen shows on.
     */
    QImage backgroundImage(const QSize& size, double ratio) override;
    /**
     * Where the screen's dialogs stand, in global coordinates: from the login area's first field
     * down, so that the chosen user's face and name stay in view.
     */
    QRect dialogArea() const override;

    /// Gives the keyboard back to the screen when one of the greeter's dialogs closes.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    ThemeWidgetCore();

    /// Which login form the login widget binds to.
    enum class LoginMode { Standard, Generic };

    /// Copies the host's records, stores the registry and installs the theme's catalogues.
    void beginSetup(const ThemeDescription& description, GreeterManagers* managers, const SystemInfo& systemInfo);
    /// Holds the keys typed from now until the failure pause ends (see HeldKeys).
    void holdKeys();
    /// What the user is told when the on-screen keyboard fails, from the process' own @p processText.
    QString keyboardFailureText(const QString& processText) const;
    /// Reads settings.yaml; a missing or broken file leaves the theme without settings.
    void loadThemeSettings();
    /// The session map with each session's alias from settings.yaml for the host's language.
    void applySessionAliases(QMap<QString, SessionDescription>& sessions) const;
    void createCommonWidget(const QMap<QString, SessionDescription>& sessions);
    void createLoginWidget(LoginMode mode, const QString& greeting);
    /// The background widget, set up from the settings for the current size.
    void createBackground();
    /// Chooses wallpaper, logo, blur and veil from the settings again and sizes the background.
    void applyBackground();
    /// True until the background has been chosen for a size the host gave.
    bool backgroundPending() const;
    /// The common widget fills the screen; the login area goes into its "centralGridLayout".
    void placeWidgets(bool loginWidgetInTabOrder);
    void startDateTime();

    /// The keyboard's current layout now and once more when the keyboard has settled.
    void showCurrentLayout();
    /// An action of the actions menu, reachable everywhere in the greeter by @p shortcut.
    QAction* createAction(const QString& text, const QKeySequence& shortcut);
    /// The menu of running display sessions, driven by the connection manager.
    QMenu* createSwitchSessionMenu(const std::function<void()>& updated);
    /// Locks the screen and hands the login to the authentication manager.
    void sendLoginRequest(const AuthData& data);
    /// The failure line and a fresh 2000 ms pause (a failure during a pause restarts it).
    void startFailurePause();
    /// Ends the pause: controls usable again, password cleared and focused.
    void endFailurePause();
    /// Hides the actions menu and asks the host for @p action.
    void requestShutdown(ShutdownAction action);
    /**
     * Shows the power controls the host allows now: reboot and shutdown, sleep when @p sleep,
     * hibernation when @p hibernate; none when it allows none.
     */
    void offerPower(bool sleep, bool hibernate);
    /// A new-password dialog wired to the authentication manager; it deletes itself when rejected.
    NewPasswordDialog* openPasswordDialog(bool withAuth);
    /**
     * PAM's error @p message in one place: the open new-password dialog's line, which shows it
     * itself, or else a message box of the host.
     */
    void showPamError(const QString& message);
    /// PAM's information @p message: in the open new-password dialog, or else a message box.
    void showPamMessage(const QString& message);
    /// What the fingerprint reader says, as a line under the password field; empty hides it.
    void showFingerprintLine(const QString& text);
    /// The auto-login countdown, when the host configured one.
    void runAutoLogin();
    /**
     * PAM's further question @p message in a dialog of the screen; the answer, typed visibly
     * when @p echo says so, goes to PAM. The login's end closes it.
     */
    void askExtraQuestion(const QString& message, bool echo);
    /// Gives @p dialog the screen's look and its place below the chosen user's name.
    void prepareDialog(QDialog* dialog) const;
    /// Closes the host's message box standing over the screen, if any: its text, to be told elsewhere.
    QString takeStandingMessage();

    /// The manager registered under @p id as a @p T; throws CommonException when it is missing or not a @p T.
    template<typename T>
    T* lookUpManager(const QString& id) const
    {
        Manager* found = managers ? managers->get(id) : nullptr;
        if (!found)
            throw CommonException(QCoreApplication::translate("ThemeWidget", "Greeter manager '%1' not found").arg(id));
        T* converted = dynamic_cast<T*>(found);
        // The text is spelled so on purpose: the catalogues translate it as it stands.
        if (!converted)
            throw CommonException(
                QCoreApplication::translate("ThemeWidget", "Menager '%1' convertation error").arg(id));
        return converted;
    }

    BackgroundWidget* background = nullptr;
    ThemeSettings themeSettings;
    ThemeDescription description { QString() };
    DateTimeWidgetHandler dateTime;
    UsersManager* usersManager = nullptr;
    LocalAuthManager* localAuthManager = nullptr;
    VirtualKeyboardManager* virtualKeyboardManager = nullptr;
    KeyboardManager* keyboardManager = nullptr;
    ShutdownManager* shutdownManager = nullptr;
    SessionsManager* sessionsManager = nullptr;
    ConnectionManager* connectionManager = nullptr;
    ConsoleAuthManager* consoleAuthManager = nullptr;
    CommonWidget* commonWidget = nullptr;
    LoginWidget* loginWidget = nullptr;
    QTimer loginFailedTimer;
    QAction* authPageAction = nullptr; ///< created by the standard theme only
    QAction* rebootAction = nullptr;
    QAction* shutdownAction = nullptr;
    QAction* sleepAction = nullptr;
    QAction* hibernateAction = nullptr;
    SystemInfo systemInfo;

private:
    void installThemeTranslations() const;
    static void retainRoom(QWidget* widget);
    QWidget* buildForm(const QString& fileName) const;
    /// The backdrop's maker, for the settings read (none read: no picture, no veil, no blur).
    BackgroundComposer& backgrounds();
    /// The backdrop of the screen's likely size, read and composed on a thread of its own while the forms load.
    void prepareBackground();

    std::unique_ptr<BackgroundComposer> m_backgrounds;
    bool m_backgroundPending = false;
    bool m_backgroundShown = false;
    QPointer<NewPasswordDialog> m_passwordDialog;
    QPointer<QInputDialog> m_questionDialog;
    /// Where the keyboard was when each open dialog or box came up, to give it back when it closes.
    QHash<QObject*, QPointer<QWidget>> m_focusBefore;
    /// The fingerprint lines, one under each page's password field, made when first needed.
    QList<QPointer<QLabel>> m_fingerprintLines;
    HeldKeys* m_heldKeys = nullptr; ///< keys typed while a login locks the screen
    bool m_fingerprintLinesMade = false;
};
