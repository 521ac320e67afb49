// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FormObjects.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

namespace FormObjects
{

namespace
{

// These give the values of Object::optional, so each table row reads as required or optional
// rather than as a bare bool. required is false because the field is true only for objects a theme
// may leave out.
constexpr bool required = false;
constexpr bool optional = true;

} // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// The names are the header's inline arrays, so each spelling exists once and a misspelt name fails
// to compile. A name may appear under two forms: usernameLabel and hostnameLabel do, in the login
// area and in the user item. An entry is therefore identified by form and name together. Only
// timeLabel and dateLabel set within; they are looked up inside dateTimeWidget. Only
// loginFailedLayout and loginCardFrame are optional. The type also admits subclasses, so a QFrame
// satisfies loginCardFrame's QWidget.
const QList<Object>& objects()
{
    // clang-format off
    static const QList<Object> table {
        // CommonWidget
        { Form::Common, loginFailedLabel, &QLabel::staticMetaObject, nullptr, required,
            "why the last login failed; moved into loginFailedLayout where the login area has one" },
        { Form::Common, modeLabel, &QLabel::staticMetaObject, nullptr, required, "the machine's security level" },
        { Form::Common, menusWidget, &QWidget::staticMetaObject, nullptr, required,
            "the bar of menus and buttons, which the keyboard reaches in its order" },
        { Form::Common, virtualKeyboardToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "shows and hides the on-screen keyboard" },
        { Form::Common, suspendToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "puts the machine to sleep; shown while logind allows it" },
        { Form::Common, rebootToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "restarts the machine; shown while power actions are allowed" },
        { Form::Common, shutdownToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "shuts the machine down; shown while power actions are allowed" },
        { Form::Common, layoutToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "shows the keyboard layout and switches to the next" },
        { Form::Common, actionsToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "opens the actions menu: user name page, connections, power" },
        { Form::Common, sessionsToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "opens the menu of session types" },
        // The plug-ins: the login area goes into this layout, which must therefore be in the
        // common form; the clock may be in either form.
        { Form::Common, centralGridLayout, &QGridLayout::staticMetaObject, nullptr, required,
            "where the login area is placed" },
        { Form::EitherScreen, dateTimeWidget, &QWidget::staticMetaObject, nullptr, required, "holds the clock" },
        // DateTimeWidgetHandler, given the clock's widget
        { Form::EitherScreen, timeLabel, &QLabel::staticMetaObject, dateTimeWidget, required, "the time" },
        { Form::EitherScreen, dateLabel, &QLabel::staticMetaObject, dateTimeWidget, required, "the date" },
        // LoginWidget, the same in standard and generic mode
        { Form::Central, selectedUserIconLabel, &QLabel::staticMetaObject, nullptr, required,
            "the chosen user's face; its picture in the form shows until someone is chosen" },
        { Form::Central, usernameLabel, &QLabel::staticMetaObject, nullptr, required,
            "the chosen user's name, or the current PAM prompt in generic mode" },
        { Form::Central, userHostnameLabel, &QLabel::staticMetaObject, nullptr, required,
            "the chosen user's machine" },
        { Form::Central, shortUsersTableWidget, &QTableWidget::staticMetaObject, nullptr, required,
            "the short list of users; its column count is how many it shows" },
        { Form::Central, allUsersTableWidget, &QTableWidget::staticMetaObject, nullptr, required,
            "the grid of all users; its rows and columns make one page" },
        { Form::Central, userPagesTableWidget, &QTableWidget::staticMetaObject, nullptr, required,
            "one dot per page of the grid, which turns to it" },
        { Form::Central, usersStackedWidget, &QStackedWidget::staticMetaObject, nullptr, required,
            "the short list, or the button that opens the grid" },
        { Form::Central, commonStackedWidget, &QStackedWidget::staticMetaObject, nullptr, required,
            "the login page, or the grid of all users" },
        { Form::Central, changeUserToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "opens the short list or the grid" },
        { Form::Central, usernameLineEdit, &QLineEdit::staticMetaObject, nullptr, required, "a typed user name" },
        { Form::Central, passwordUsernameLineEdit, &QLineEdit::staticMetaObject, nullptr, required,
            "the password of a typed user name" },
        { Form::Central, loginUsernameToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "logs the typed user in" },
        { Form::Central, hostsComboBox, &QComboBox::staticMetaObject, nullptr, required,
            "the domain a typed user belongs to; hidden without domains" },
        { Form::Central, passwordLineEdit, &QLineEdit::staticMetaObject, nullptr, required,
            "the chosen user's password or PIN, or the answer to a PAM prompt" },
        { Form::Central, loginToolButton, &QToolButton::staticMetaObject, nullptr, required,
            "logs the chosen user in" },
        { Form::Central, loginStackedWidget, &QStackedWidget::staticMetaObject, nullptr, required,
            "the chosen user's page, or the page for a typed user name" },
        { Form::Central, userSelectionWidget, &QWidget::staticMetaObject, nullptr, required,
            "what offers other users; hidden with fewer than two" },
        { Form::Central, capsLockLabel, &QLabel::staticMetaObject, nullptr, required,
            "the Caps Lock warning on the chosen user's page" },
        { Form::Central, capsLockUsernameLabel, &QLabel::staticMetaObject, nullptr, required,
            "the Caps Lock warning on the page for a typed user name" },
        { Form::Central, usersFilterLineEdit, &QLineEdit::staticMetaObject, nullptr, required,
            "filters the grid by user name" },
        { Form::Central, hostnameLabel, &QLabel::staticMetaObject, nullptr, required,
            "the greeting, with the machine's name" },
        // The plug-ins move the failure line here when the login area keeps a place for it.
        { Form::Central, loginFailedLayout, &QBoxLayout::staticMetaObject, nullptr, optional,
            "the failure line's place inside the login area" },
        { Form::Central, loginCardFrame, &QWidget::staticMetaObject, nullptr, optional,
            "the card around the login; the failure line in its place wraps at the card's maximum width" },
        // UserCellWidget, for the cells of both user lists
        { Form::UserItem, iconLabel, &QLabel::staticMetaObject, nullptr, required, "the user's face" },
        { Form::UserItem, usernameLabel, &QLabel::staticMetaObject, nullptr, required,
            "the user's name, cut with an ellipsis to the cell" },
        { Form::UserItem, hostnameLabel, &QLabel::staticMetaObject, nullptr, required,
            "the user's machine, cut with an ellipsis to the cell" },
        { Form::UserItem, isLoggedLabel, &QLabel::staticMetaObject, nullptr, required,
            "shown while the user is logged in" },
    };
    // clang-format on
    return table;
}

// Each of the three stacks has exactly two pages here. Only the pages of loginStackedWidget carry
// an index: 0 for the chosen user's page and 1 for a typed user name. A form must keep those two
// in that order, while the others are found by name wherever they sit in their stack.
const QList<Page>& pages()
{
    // The login widget switches to these by name; the two login pages get the keyboard's
    // focus proxies only at these places.
    static const QList<Page> table {
        { loginStackedWidget, userInfoPage, 0, "the chosen user and the password" },
        { loginStackedWidget, enterUsernamePage, 1, "a typed user name and its password" },
        { commonStackedWidget, loginPage, -1, "the login" },
        { commonStackedWidget, allUsersPage, -1, "the grid of all users" },
        { usersStackedWidget, changeUserButtonPage, -1, "the button that opens the grid or the short list" },
        { usersStackedWidget, shortUsersPage, -1, "the short list of users" },
    };
    // Static like the object table, so the reference outlives each call.
    return table;
}

// Names the file in messages. For EitherScreen and UserItem the result is text naming both files
// rather than a single path, so it is meant for reading, not for opening.
const char* fileName(Form form)
{
    // The switch has no default, so a Form enumerator added without a case here draws the
    // compiler's warning about an unhandled enumerator.
    switch (form) {
    case Form::Common:
        return "common_widget.ui";
    case Form::Central:
        return "central_widget.ui";
    case Form::EitherScreen:
        return "common_widget.ui or central_widget.ui";
    case Form::UserItem:
        return "vertical_user_item.ui, horizontal_user_item.ui";
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Form. Every
    // path returns a string literal, so callers get an empty string here, never null.
    return "";
}

} // namespace FormObjects
