// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "AuthData.h"
#include "ThemeDescription.h"
#include "UserData.h"
#include "vestibule_common_export.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <memory>

class LoginWidgetPrivate;
class QComboBox;
class QFile;
class QGestureEvent;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QSwipeGesture;
class QTableWidget;
class QToolButton;

/**
 * The login area of the greeter: the chosen user with one password field, or a user-name
 * page with its own password field and host choice; the short list and the paged grid of
 * user cells with filter, page dots and swipe; Caps Lock and token messages; the greeting.
 * In generic mode (loadGeneric) the same form conducts a PAM conversation prompt by prompt.
 *
 * It binds to the theme's form by object name and never talks to PAM itself: it emits
 * loginRequest (or submitAnswerToPam), which the theme hands to the authentication manager.
 */
class VESTIBULE_COMMON_EXPORT LoginWidget : public QWidget
{
    Q_OBJECT
public:
    enum AuthPage { UnknownAuthPage = 0, UserInfoPage = 1, EnterUsernamePage = 2 };
    Q_ENUM(AuthPage)
    enum CommonWidgetPage { UnknownCommonPage = 0, LoginPage = 1, AllUsersPage = 2 };
    Q_ENUM(CommonWidgetPage)
    enum UsersWidgetPage { UnknownUsersPage = 0, ChangeUserButtonPage = 1, ShortUsersPage = 2 };
    Q_ENUM(UsersWidgetPage)

    explicit LoginWidget(QWidget* parent = nullptr);
    ~LoginWidget() override;

    /// Takes @p form as the widget's content and binds to it; throws CommonException for
    /// a missing named widget, item form or page.
    void load(QWidget* form, const ThemeDescription& description);
    /// The same form for a PAM conversation, prompt by prompt.
    void loadGeneric(QWidget* form, const ThemeDescription& description);

    // Pages
    /// The login page in view: the chosen user's, or the one for a typed user name.
    AuthPage currentAuthPage() const;
    /// Shows @p page with the focus in its first field; @p selectUsername selects the typed name.
    void setCurrentAuthPage(AuthPage page, bool selectUsername);
    /// Shows the login stack's page at @p index; emits authPageChanged() when it changes.
    void setLoginStackedWidgetPage(int index);
    /// Shows the login stack's page named @p name; throws CommonException for a name the form lacks.
    void setLoginStackedWidgetPage(const QString& name);
    /// Whether the login or the grid of all users is in view.
    CommonWidgetPage currentCommonWidgetPage() const;
    /// The page in view of the stack that holds the login and the grid.
    QWidget* currentCommonWidget() const;
    /// Shows the login or the grid, which then takes the keyboard.
    void setCurrentCommonWidgetPage(CommonWidgetPage page);
    /// Shows the page at @p index of the stack that holds the login and the grid.
    void setCommonStackedWidgetPage(int index);
    /// The same by the page's name; throws CommonException for a name the form lacks.
    void setCommonStackedWidgetPage(const QString& name);
    /// Whether the short list or the button that opens the users is in view.
    UsersWidgetPage currentUsersWidgetPage() const;
    /// Shows the short list or the button that opens the users.
    void setCurrentUsersWidgetPage(UsersWidgetPage page);
    /// Shows the users stack's page at @p index.
    void setUsersStackedWidgetPage(int index);
    /// The same by the page's name; throws CommonException for a name the form lacks.
    void setUsersStackedWidgetPage(const QString& name);

    // Input
    /// The chosen user's name, or the typed one on the user-name page.
    QString currentUsername() const;
    /// What is typed in the password field of the page in view.
    QString currentPassword() const;
    /// Empties both password fields, wiping what they held.
    void clearPassword();
    /// Gives the keyboard to the password field of the page in view.
    void setFocusOnPassword();
    /// Whether choosing a user hands the keyboard to the password field.
    void setFocusPassword(bool focusPassword);
    /// Enables or disables every field and button that starts a login (during a login or a pause).
    void enableLoginWidgets(bool enabled);
    /// Shows or hides the Caps Lock warnings; only the one in view is spoken.
    void enableCapsLock(bool on);
    /// Shows "Please, insert token" in the chosen user's place, or takes it away.
    void enableTokenMessage(bool on);
    /// Users (or "@group" entries) who log in without a password when @p enabled.
    void setNoPass(bool enabled, const QStringList& list);
    /// Whether @p username is on the no-password list, by name or by a group it is in.
    bool checkUserInNoPassList(const QString& username) const;
    /// Asks the typed user for a PIN or a password, by whether a token of theirs is present.
    void updatePasswordUsernameLineEditPlaceholder();

    // The chosen user
    /// Chooses the listed user named @p username and shows the chosen user's page.
    void setCurrentUser(const QString& username);
    /// Shows @p user as the chosen user; emits currentUserChanged().
    void setCurrentUserData(const UserData& user);
    /// Chooses from @p users the one with a token present, or the first when none or several have one.
    void selectCurrentUserData(const UsersData& users);
    /// Shows or hides what offers other users.
    void enableUserSelection(bool enabled);

    // Host and greeting
    /// The greeting, in which %h stands for the host name, %d for the display and %n, %s, %r, %m for uname's fields.
    void setGreetString(const QString& greetString);
    /// The greeting with @p host filled in.
    QString fillGreetString(const QString& host) const;
    /// Shows the greeting for @p host; an empty name leaves it as it is.
    void setHostname(const QString& host);
    /// Shows or hides the domain choice for a typed user.
    void enableHostnameSelection(bool enabled);
    /// Whether the domain choice is shown.
    bool hostnameSelectionEnabled() const;
    /// The domain chosen or typed for a typed user.
    QString currentHostname() const;
    /// Chooses the domain @p host, or types it where the list lacks it.
    void setCurrentHostname(const QString& host);

    // User lists
    /// The users to offer; @p tokenUsersOnly shows the token message while none has a token.
    void setUsers(const UsersData& users, const bool& tokenUsersOnly);
    /// Puts @p users into the short list, or into the grid when they are more than it holds.
    void setUserLists(const UsersData& users);
    /// The short list's cells for @p users, as many as it has columns.
    void setShortListUsers(const UsersData& users);
    /// The grid's pages and dots for @p users; the cells come when the grid is in sight.
    void setAllListUsers(const UsersData& users);
    /// @p users cut into pages of the grid's rows times columns (one page for a grid without either).
    QList<UsersData> splitUsersIntoPages(const UsersData& users) const;
    /// Shows the grid's page @p page; a page that does not exist shows an empty grid.
    void setUsersPage(int page);
    /// The grid's next page, if any.
    void setNextUsersPage();
    /// The grid's page before the current one. Spelled so on purpose: themes call it by this name.
    void setPreviosUsersPage();
    /// The grid's page in view.
    int currentUsersPageIndex() const;
    /// Offers the listed users' names while a name is typed, or stops offering them.
    void enableUsernameCompleter(bool on);
    /// Offers the names of the users listed now.
    void updateUsernameCompleterValues();
    /// Sizes the grid to its columns and rows, within the widget's width.
    void resizeAllUsersWidgets();

    // Generic mode
    /// Leaves the answer field without a placeholder.
    void removePasswordPlaceholder();

    /// Watches the whole application: clicks outside the lists close them, page keys turn the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    /// Another user was chosen (empty: nobody).
    void currentUserChanged(const QString& username);
    /// The typed user name changed.
    void usernameChanged(const QString& username);
    /// The user asks to log in with @p data; @p host is the chosen domain on the user-name page.
    void loginRequest(const AuthData& data, const QString& host);
    /// The other login page came into view.
    void authPageChanged(LoginWidget::AuthPage page);
    /// Generic mode: the answer to the PAM prompt shown.
    void submitAnswerToPam(const QString& answer);
    /// The typed user name was confirmed with Enter; the password for it is asked next.
    void usernameConfirmed(const QString& username);

public Q_SLOTS:
    // The form's controls, connected by load(); callable to act as the user would.
    /// Emits loginRequest() for the chosen user and the typed password.
    void loginToolButtonClicked();
    /// Generic mode: emits submitAnswerToPam() with the typed answer.
    void genericToolButtonClicked();
    /// Emits loginRequest() for the typed user name, its password and the chosen domain.
    void loginUsernameToolButtonClicked();
    /// Opens the short list, or the grid where the form has no short list.
    void changeUserToolButtonClicked();
    /// Turns the grid to the page of the dot in @p column.
    void userPagesWidgetPressed(int row, int column);
    /// The same from the keyboard.
    void userPagesWidgetActivated(int row, int column);
    /// Enter in the password field: logs the chosen user in.
    void passwordLineEditReturnPressed();
    /// Enter in the user-name field: on to its password, or logs in a user on the no-password list.
    void usernameLineEditReturnPressed();
    /// Follows the typed name: PIN or password, and usernameChanged().
    void usernameLineEditTextChanged(const QString& text);
    /// Enter in the typed user's password field: logs that user in.
    void passwordUsernameLineEditReturnPressed();
    /// Chooses the user of the grid's cell and goes back to the login.
    void allUsersTableWidgetPressed(int row, int column);
    /// Chooses the user of the short list's cell.
    void shortUsersTableWidgetPressed(int row, int column);
    /// Alt+U: between the chosen user's page and the user-name page.
    void changeSelectingUserShortcutActivated();
    /// Escape: closes the short list or the grid.
    void escapeKeyShortcutActivated();
    /// Hands a swipe over the grid to swipeTriggered().
    bool gestureEvent(QGestureEvent* event);
    /// A finished swipe over the grid turns its page.
    void swipeTriggered(QSwipeGesture* gesture, QWidget* widget);
    /// Shows in the grid only the users whose name holds @p filter (case-sensitive).
    void filterChanged(const QString& filter);
    /// The domains a typed user may belong to; none hides the choice.
    void updateHostsList(const QStringList& hosts);
    /// A new list of users: a list that only grows leaves the chosen user, the typed password,
    /// the filter and the page alone.
    void updateUsers(const UsersData& users);
    /// Generic mode: shows PAM's prompt @p header, its answer visible when @p echo.
    void setGenericPamHeader(const QString& header, bool echo);
    /// Generic mode: shows and announces PAM's message.
    void setGenericPamMessage(const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The widget's state, apart so that what it holds can change without changing the layout
    // of the class that themes are compiled against.
    const std::unique_ptr<LoginWidgetPrivate> d;
};
