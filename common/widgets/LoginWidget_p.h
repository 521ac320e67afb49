// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Not installed: what LoginWidget holds, shared by its role files.

#include "ThemeDescription.h"
#include "UserData.h"

#include <QFile>
#include <QIcon>
#include <QStringList>

#include <memory>

class LoginWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QWidget;

/// Up to this many users the short list stays open; more wait behind the change-user button.
inline constexpr int usersAlwaysListed = 3;
/// From this many users on there is somebody else to choose: the user selection shows.
inline constexpr int usersToChooseAmong = 2;

class LoginWidgetPrivate
{
public:
    LoginWidgetPrivate(LoginWidget* owner, const QString& tokenMessage)
        : q(owner)
        , m_tokenMessage(tokenMessage)
    {
    }

    void bindForm(QWidget* form, const ThemeDescription& description);
    /// Shows @p icon as the chosen user's picture; the form's own picture for a null one.
    void showUserPicture(const QIcon& icon);
    /// Shows the picture the chosen user has in the list now.
    void showChosenUserPicture();
    void findNamedWidgets();
    void describeForAssistiveTechnology();
    void describeCell(QTableWidget* table, int row, int column, const UserData& user) const;
    void installGestureAndEventFilter();
    void setUsernameOrPasswordFocus();
    QWidget* makeCell(const UserData& user, QFile* itemForm);
    /// Throws CommonException when @p itemForm cannot show a user.
    static void checkItemForm(QFile* itemForm);
    void showPageDots(int page);
    static void sizeStackToCurrentPage(QStackedWidget* stack);
    void markCurrentUserCell(QTableWidget* table) const;

    LoginWidget* const q;

    ThemeDescription m_description { QString() };
    std::unique_ptr<QFile> m_verticalItemForm;
    std::unique_ptr<QFile> m_horizontalItemForm;

    QLabel* m_selectedUserIconLabel = nullptr;
    QLabel* m_usernameLabel = nullptr;
    QLabel* m_userHostnameLabel = nullptr;
    QTableWidget* m_shortUsersTableWidget = nullptr;
    QTableWidget* m_allUsersTableWidget = nullptr;
    QTableWidget* m_userPagesTableWidget = nullptr;
    QStackedWidget* m_usersStackedWidget = nullptr;
    QStackedWidget* m_commonStackedWidget = nullptr;
    QToolButton* m_changeUserToolButton = nullptr;
    QLineEdit* m_usernameLineEdit = nullptr;
    QLineEdit* m_passwordUsernameLineEdit = nullptr;
    QToolButton* m_loginUsernameToolButton = nullptr;
    QComboBox* m_hostsComboBox = nullptr;
    QLineEdit* m_passwordLineEdit = nullptr;
    QToolButton* m_loginToolButton = nullptr;
    QStackedWidget* m_loginStackedWidget = nullptr;
    QWidget* m_userSelectionWidget = nullptr;
    QLabel* m_capsLockLabel = nullptr;
    QLabel* m_capsLockUsernameLabel = nullptr;
    QLineEdit* m_usersFilterLineEdit = nullptr;
    QLabel* m_hostnameLabel = nullptr;

    UsersData m_allUsers;
    QList<UsersData> m_userPages;
    int m_shortListColumnLimit = 0;
    int m_allUsersRows = 0;
    int m_allUsersColumns = 0;
    int m_allUsersColumnWidth = 0;
    int m_currentUsersPage = 0;
    bool m_tokenUsersOnly = false;

    QIcon m_whiteDot;
    QIcon m_emptyWhiteDot;
    QIcon m_tokenIcon;
    QIcon m_formUserPicture; ///< the chosen-user picture the form shows before anybody is chosen

    bool m_noPassEnabled = false;
    QStringList m_noPassList;
    const QString m_tokenMessage;
    bool m_focusPassword = false;
    QString m_greetString;
    QString m_passwordFieldName; ///< the answer field's name in the form, for when no prompt names it
    QString m_usernameLabelDescription; ///< the form's description of the chosen user's name
    bool m_focusHandedToGrid = false; ///< the widget gave up passing the focus on while the grid shows
    bool m_userCellsPending = false; ///< the grid, out of sight, has its rows but not yet its cells
};
