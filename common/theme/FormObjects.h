// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

#include <QList>

struct QMetaObject;

/**
 * The objects of a theme's forms that the library and the theme plug-ins find by name, in
 * one table: the widgets bind by these names, the preview's --check goes through the table,
 * and the theme authors' reference (docs/theme-authoring.md) is checked against it. Each
 * name is written here once; code that looks an object up takes its name from here.
 */
namespace FormObjects
{

// The common form (common_widget.ui): the controls around the login area.
inline constexpr char loginFailedLabel[] = "loginFailedLabel";
inline constexpr char modeLabel[] = "modeLabel";
inline constexpr char menusWidget[] = "menusWidget";
inline constexpr char virtualKeyboardToolButton[] = "virtualKeyboardToolButton";
inline constexpr char suspendToolButton[] = "suspendToolButton";
inline constexpr char rebootToolButton[] = "rebootToolButton";
inline constexpr char shutdownToolButton[] = "shutdownToolButton";
inline constexpr char layoutToolButton[] = "layoutToolButton";
inline constexpr char actionsToolButton[] = "actionsToolButton";
inline constexpr char sessionsToolButton[] = "sessionsToolButton";
inline constexpr char centralGridLayout[] = "centralGridLayout";
// Either screen form: the clock.
inline constexpr char dateTimeWidget[] = "dateTimeWidget";
inline constexpr char timeLabel[] = "timeLabel";
inline constexpr char dateLabel[] = "dateLabel";
// The login area (central_widget.ui).
inline constexpr char selectedUserIconLabel[] = "selectedUserIconLabel";
inline constexpr char usernameLabel[] = "usernameLabel";
inline constexpr char userHostnameLabel[] = "userHostnameLabel";
inline constexpr char shortUsersTableWidget[] = "shortUsersTableWidget";
inline constexpr char allUsersTableWidget[] = "allUsersTableWidget";
inline constexpr char userPagesTableWidget[] = "userPagesTableWidget";
inline constexpr char usersStackedWidget[] = "usersStackedWidget";
inline constexpr char commonStackedWidget[] = "commonStackedWidget";
inline constexpr char changeUserToolButton[] = "changeUserToolButton";
inline constexpr char usernameLineEdit[] = "usernameLineEdit";
inline constexpr char passwordUsernameLineEdit[] = "passwordUsernameLineEdit";
inline constexpr char loginUsernameToolButton[] = "loginUsernameToolButton";
inline constexpr char hostsComboBox[] = "hostsComboBox";
inline constexpr char passwordLineEdit[] = "passwordLineEdit";
inline constexpr char loginToolButton[] = "loginToolButton";
inline constexpr char loginStackedWidget[] = "loginStackedWidget";
inline constexpr char userSelectionWidget[] = "userSelectionWidget";
inline constexpr char capsLockLabel[] = "capsLockLabel";
inline constexpr char capsLockUsernameLabel[] = "capsLockUsernameLabel";
inline constexpr char usersFilterLineEdit[] = "usersFilterLineEdit";
inline constexpr char hostnameLabel[] = "hostnameLabel";
inline constexpr char loginFailedLayout[] = "loginFailedLayout";
inline constexpr char loginCardFrame[] = "loginCardFrame";
// The pages of the login area's stacks.
inline constexpr char userInfoPage[] = "userInfoPage";
inline constexpr char enterUsernamePage[] = "enterUsernamePage";
inline constexpr char loginPage[] = "loginPage";
inline constexpr char allUsersPage[] = "allUsersPage";
inline constexpr char changeUserButtonPage[] = "changeUserButtonPage";
inline constexpr char shortUsersPage[] = "shortUsersPage";
// The user item forms (vertical_user_item.ui, horizontal_user_item.ui); hostnameLabel and
// usernameLabel are named as in the login area.
inline constexpr char iconLabel[] = "iconLabel";
inline constexpr char isLoggedLabel[] = "isLoggedLabel";

/// The form an object is looked up in.
enum class Form {
    Common, ///< common_widget.ui
    Central, ///< central_widget.ui
    EitherScreen, ///< common_widget.ui or central_widget.ui
    UserItem, ///< vertical_user_item.ui and horizontal_user_item.ui
};

struct Object {
    Form form;
    const char* name;
    const QMetaObject* type; ///< the class it must be, or inherit
    const char* within; ///< looked up inside this object, not the whole form; nullptr: the form
    bool optional; ///< the theme works without it; only a wrong class is a problem
    const char* purpose; ///< one line for the theme authors' reference
};

struct Page {
    const char* stack;
    const char* name;
    int index; ///< where the page must be in its stack, or -1 where it is found by name only
    const char* purpose;
};

/// Every object the forms hold by name, in the order of the reference.
VESTIBULE_COMMON_EXPORT const QList<Object>& objects();
/// Every page of the login area's stacks.
VESTIBULE_COMMON_EXPORT const QList<Page>& pages();
/// The file name of @p form ("common_widget.ui"; the vertical item's for the user items).
VESTIBULE_COMMON_EXPORT const char* fileName(Form form);

} // namespace FormObjects
