// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The login widget's structure, pages and authentication input. The greeting and host
// choice live in LoginWidgetGreeting.cpp, the user lists in LoginWidgetUserLists.cpp and
// the generic PAM mode in LoginWidgetGeneric.cpp.
#include "LoginWidget.h"

#include "LoginWidget_p.h"

#include "Accessibility.h"
#include "FormObjects.h"
#include "ImageUtils.h"
#include "SecretReveal.h"
#include "Secrets.h"
#include "SwipeGestureRecognizer.h"
#include "UserGroups.h"
#include "Utils.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGestureEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace
{

/// The page enum value whose page name is @p name (0 when unknown).
int pageValue(const QStackedWidget* stack, const char* first, const char* second)
{
    // The callers cast the result straight to a page enum, so first must name the page whose value
    // is 1 and second the page whose value is 2.
    const QWidget* page = stack ? stack->currentWidget() : nullptr;
    if (!page)
        return 0;
    if (page->objectName() == QLatin1String(first))
        return 1;
    if (page->objectName() == QLatin1String(second))
        return 2;
    return 0;
}

// Registered by name so the page signals travel through queued connections and spies.
[[maybe_unused]] const int authPageTypeId = qRegisterMetaType<LoginWidget::AuthPage>("LoginWidget::AuthPage");
[[maybe_unused]] const int commonPageTypeId
    = qRegisterMetaType<LoginWidget::CommonWidgetPage>("LoginWidget::CommonWidgetPage");
[[maybe_unused]] const int usersPageTypeId
    = qRegisterMetaType<LoginWidget::UsersWidgetPage>("LoginWidget::UsersWidgetPage");

bool pointerOver(const QWidget* widget, const QPoint& globalPosition)
{
    // A null or hidden widget never counts as under the pointer, so a release anywhere while it is
    // hidden is treated as outside it.
    return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPosition));
}

} // namespace

LoginWidget::LoginWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<LoginWidgetPrivate>(this, tr("Please, insert token")))
{
    SecretReveal::offer();
}

LoginWidget::~LoginWidget()
{
    // The application keeps delivering events until the widget is gone.
    qApp->removeEventFilter(this);
}

void LoginWidgetPrivate::bindForm(QWidget* form, const ThemeDescription& description)
{
    // The form goes into a zero-margin grid on the login widget itself; findNamedWidgets searches
    // under q, so the form must be in place before it runs.
    auto* layout = new QGridLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    findNamedWidgets();
    // The picture the form ships in the chosen-user label is kept; showUserPicture falls back to
    // it whenever a user has no icon.
    if (const QPixmap picture = m_selectedUserIconLabel->pixmap(Qt::ReturnByValue); !picture.isNull())
        m_formUserPicture = QIcon(picture);
    // This reads what the form says of the password field and the name label, so it must run after
    // the lookups and before setCurrentUserData overwrites those texts.
    describeForAssistiveTechnology();
    // Pages are switched by name from shortcuts and clicks, where nothing may be thrown: a
    // form without one of them fails now.
    for (const FormObjects::Page& page : FormObjects::pages()) {
        // The result is dropped: the lookup is made only so that a missing page fails here.
        Utils::findWidget<QWidget*>(
            QLatin1String(page.name), Utils::findWidget<QStackedWidget*>(QLatin1String(page.stack), q));
    }

    // The form's designed table sizes become the limits the user lists fill later, so they are
    // read once here, before any code changes the tables' row or column counts.
    m_shortListColumnLimit = m_shortUsersTableWidget->columnCount();
    m_allUsersRows = m_allUsersTableWidget->rowCount();
    m_allUsersColumns = m_allUsersTableWidget->columnCount();
    m_allUsersColumnWidth = m_allUsersTableWidget->horizontalHeader()->defaultSectionSize();
    for (QStackedWidget* stack : { m_commonStackedWidget, m_usersStackedWidget }) {
        // Each later page switch resizes the stack; the direct call covers the page shown now,
        // since currentChanged has not fired for it.
        QObject::connect(stack, &QStackedWidget::currentChanged, stack, [stack] { sizeStackToCurrentPage(stack); });
        sizeStackToCurrentPage(stack);
    }
    // The users stack always starts on the change-user button, not the short list.
    q->setCurrentUsersWidgetPage(LoginWidget::ChangeUserButtonPage);
    Q_UNUSED(description)
}

void LoginWidgetPrivate::describeForAssistiveTechnology()
{
    // The containers that pass the focus on are what a screen reader names the place by.
    if (q->accessibleName().isEmpty())
        q->setAccessibleName(LoginWidget::tr("Login"));
    const std::pair<const char*, QString> pages[] = {
        { FormObjects::userInfoPage, LoginWidget::tr("Chosen user") },
        { FormObjects::enterUsernamePage, LoginWidget::tr("Other user") },
        { FormObjects::allUsersPage, LoginWidget::tr("All users") },
    };
    for (const auto& [name, text] : pages) {
        auto* page = q->findChild<QWidget*>(QLatin1String(name));
        if (page && page->accessibleName().isEmpty())
            page->setAccessibleName(text);
    }
    // Kept so setCurrentUserData and enableTokenMessage build on the form's own wording and not on
    // text they wrote themselves.
    m_passwordFieldName = m_passwordLineEdit->accessibleName();
    m_usernameLabelDescription = m_usernameLabel->accessibleDescription();
    Accessibility::markAsAlert(m_capsLockLabel);
    Accessibility::markAsAlert(m_capsLockUsernameLabel);
}

void LoginWidgetPrivate::sizeStackToCurrentPage(QStackedWidget* stack)
{
    // A stacked widget asks for the room of its largest page; the user grid or the short
    // list would then take that room on every page, and small screens would lose the
    // controls around them. Only the page on show counts.
    for (int i = 0; i < stack->count(); ++i) {
        // E.g. a stack of three pages showing the second: pages 0 and 2 get Ignored and add
        // nothing to the size hint, page 1 gets Preferred.
        QWidget* page = stack->widget(i);
        const QSizePolicy::Policy policy
            = page == stack->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(policy, policy);
    }
    // Without this the layout keeps the old size hint until something else invalidates it.
    stack->updateGeometry();
}

void LoginWidget::load(QWidget* form, const ThemeDescription& description)
{
    // Stored first: dirPath() below and bindForm read the description.
    d->m_description = description;
    const QString dir = d->m_description.dirPath();
    // Both user item forms come from the theme's directory and are checked now, before the main
    // form is bound.
    d->m_verticalItemForm.reset(Utils::openFile(dir + QStringLiteral("/vertical_user_item.ui")));
    d->m_horizontalItemForm.reset(Utils::openFile(dir + QStringLiteral("/horizontal_user_item.ui")));
    // A broken item form fails the theme now, not later when a user is to be shown.
    for (QFile* itemForm : { d->m_verticalItemForm.get(), d->m_horizontalItemForm.get() }) {
        try {
            // A DetailsException is rethrown as CommonException prefixed with the file's name,
            // e.g. "vertical_user_item.ui: " followed by the details.
            d->checkItemForm(itemForm);
        } catch (const DetailsException& error) {
            // Named by its file: the same names stand in both item forms.
            throw CommonException(
                QStringLiteral("%1: %2").arg(QFileInfo(itemForm->fileName()).fileName(), error.fullDetails()));
        }
    }
    d->m_whiteDot = QIcon(dir + QStringLiteral("/icon_white_circle.svg"));
    d->m_emptyWhiteDot = QIcon(dir + QStringLiteral("/icon_empty_white_circle.svg"));
    d->m_tokenIcon = QIcon(dir + QStringLiteral("/icon-token.png"));

    // bindForm fills every control pointer, so it must precede the connections below, which use
    // them.
    d->bindForm(form, description);

    connect(d->m_loginToolButton, &QToolButton::clicked, this, &LoginWidget::loginToolButtonClicked);
    connect(d->m_loginUsernameToolButton, &QToolButton::clicked, this, &LoginWidget::loginUsernameToolButtonClicked);
    connect(d->m_changeUserToolButton, &QToolButton::clicked, this, &LoginWidget::changeUserToolButtonClicked);
    // The all-users grid reacts to a full click (press and release), the other two tables to a
    // press; cellActivated lets the keyboard choose a cell the same way.
    connect(d->m_userPagesTableWidget, &QTableWidget::cellPressed, this, &LoginWidget::userPagesWidgetPressed);
    connect(d->m_userPagesTableWidget, &QTableWidget::cellActivated, this, &LoginWidget::userPagesWidgetActivated);
    connect(d->m_allUsersTableWidget, &QTableWidget::cellClicked, this, &LoginWidget::allUsersTableWidgetPressed);
    connect(d->m_allUsersTableWidget, &QTableWidget::cellActivated, this, &LoginWidget::allUsersTableWidgetPressed);
    connect(d->m_shortUsersTableWidget, &QTableWidget::cellPressed, this, &LoginWidget::shortUsersTableWidgetPressed);
    connect(d->m_shortUsersTableWidget, &QTableWidget::cellActivated, this, &LoginWidget::shortUsersTableWidgetPressed);

    // No key of its own: the toggle between the two login pages is for themes to bind.
    auto* changeSelectingUser = new QShortcut(this);
    connect(changeSelectingUser, &QShortcut::activated, this, &LoginWidget::changeSelectingUserShortcutActivated);
    // Escape works anywhere inside this widget's window and folds the user lists back.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &LoginWidget::escapeKeyShortcutActivated);

    // None of the three text fields offers a context menu, so nothing can be copied or pasted
    // through one.
    d->m_passwordLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    connect(d->m_passwordLineEdit, &QLineEdit::returnPressed, this, &LoginWidget::passwordLineEditReturnPressed);
    d->m_usernameLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    connect(d->m_usernameLineEdit, &QLineEdit::returnPressed, this, &LoginWidget::usernameLineEditReturnPressed);
    connect(d->m_usernameLineEdit, &QLineEdit::textChanged, this, &LoginWidget::usernameLineEditTextChanged);
    d->m_passwordUsernameLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    connect(d->m_passwordUsernameLineEdit, &QLineEdit::returnPressed, this,
        &LoginWidget::passwordUsernameLineEditReturnPressed);

    // Both caps-lock warnings start hidden.
    enableCapsLock(false);
    // textEdited fires only for typing, not for setText from code, so filling or clearing the
    // filter from code does not refilter.
    connect(d->m_usersFilterLineEdit, &QLineEdit::textEdited, this, &LoginWidget::filterChanged);

    // The order matters: pages and an empty user list first, then the filters, then an empty
    // chosen user, which shows the form's picture and blanks the name, and last the enter-username
    // page with focus chosen by setUsernameOrPasswordFocus.
    setCurrentCommonWidgetPage(LoginPage);
    setUsers(UsersData(), false);
    d->installGestureAndEventFilter();

    setCurrentUserData(UserData());
    setCurrentAuthPage(EnterUsernamePage, false);

    setFocusPolicy(Qt::StrongFocus);
    // The focus goes from this widget to the shown login page, and from that page on to its field.
    setFocusProxy(d->m_loginStackedWidget->currentWidget());
    // A page gets its proxy only when it stands at the expected index with the expected name;
    // otherwise it keeps its own focus policy.
    if (QWidget* first = d->m_loginStackedWidget->widget(0);
        first && first->objectName() == QLatin1String(FormObjects::userInfoPage)) {
        first->setFocusPolicy(Qt::StrongFocus);
        first->setFocusProxy(d->m_passwordLineEdit);
    }
    if (QWidget* second = d->m_loginStackedWidget->widget(1);
        second && second->objectName() == QLatin1String(FormObjects::enterUsernamePage)) {
        second->setFocusPolicy(Qt::StrongFocus);
        second->setFocusProxy(d->m_usernameLineEdit);
    }
    connect(d->m_loginStackedWidget, &QStackedWidget::currentChanged, this, [this](int index) {
        // While the grid holds the focus the proxy stays unset; setCurrentCommonWidgetPage
        // restores it when the login page returns.
        if (!d->m_focusHandedToGrid)
            setFocusProxy(d->m_loginStackedWidget->widget(index));
    });
}

void LoginWidgetPrivate::findNamedWidgets()
{
    // Each lookup fails on a missing name, so load() stops at the first absent control, before any
    // signal is connected.
    m_selectedUserIconLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::selectedUserIconLabel), q);
    m_usernameLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::usernameLabel), q);
    m_userHostnameLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::userHostnameLabel), q);
    m_shortUsersTableWidget = Utils::findWidget<QTableWidget*>(QLatin1String(FormObjects::shortUsersTableWidget), q);
    m_allUsersTableWidget = Utils::findWidget<QTableWidget*>(QLatin1String(FormObjects::allUsersTableWidget), q);
    m_userPagesTableWidget = Utils::findWidget<QTableWidget*>(QLatin1String(FormObjects::userPagesTableWidget), q);
    m_usersStackedWidget = Utils::findWidget<QStackedWidget*>(QLatin1String(FormObjects::usersStackedWidget), q);
    m_commonStackedWidget = Utils::findWidget<QStackedWidget*>(QLatin1String(FormObjects::commonStackedWidget), q);
    m_changeUserToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::changeUserToolButton), q);
    m_usernameLineEdit = Utils::findWidget<QLineEdit*>(QLatin1String(FormObjects::usernameLineEdit), q);
    m_passwordUsernameLineEdit = Utils::findWidget<QLineEdit*>(QLatin1String(FormObjects::passwordUsernameLineEdit), q);
    m_loginUsernameToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::loginUsernameToolButton), q);
    m_hostsComboBox = Utils::findWidget<QComboBox*>(QLatin1String(FormObjects::hostsComboBox), q);
    m_passwordLineEdit = Utils::findWidget<QLineEdit*>(QLatin1String(FormObjects::passwordLineEdit), q);
    m_loginToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::loginToolButton), q);
    m_loginStackedWidget = Utils::findWidget<QStackedWidget*>(QLatin1String(FormObjects::loginStackedWidget), q);
    m_userSelectionWidget = Utils::findWidget<QWidget*>(QLatin1String(FormObjects::userSelectionWidget), q);
    m_capsLockLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::capsLockLabel), q);
    m_capsLockUsernameLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::capsLockUsernameLabel), q);
    m_usersFilterLineEdit = Utils::findWidget<QLineEdit*>(QLatin1String(FormObjects::usersFilterLineEdit), q);
    m_hostnameLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::hostnameLabel), q);
    // Names, the host name and PAM's words come from outside: shown as they are, never as markup.
    for (QLabel* label : { m_usernameLabel, m_userHostnameLabel, m_hostnameLabel })
        label->setTextFormat(Qt::PlainText);
}

void LoginWidgetPrivate::installGestureAndEventFilter()
{
    // The application keeps every registered recognizer until it ends and asks each of them
    // about every mouse event, so a widget that is loaded again must not add another one.
    static QPointer<QCoreApplication> registeredWith;
    // The QPointer turns null once its application is destroyed, so a new application registers
    // the recognizer again, while a second load under the same one does not.
    if (registeredWith != QCoreApplication::instance()) {
        QGestureRecognizer::registerRecognizer(new SwipeGestureRecognizer);
        registeredWith = QCoreApplication::instance();
    }
    // Only the all-users grid receives swipes; eventFilter hands them to gestureEvent.
    m_allUsersTableWidget->grabGesture(Qt::SwipeGesture);
    // The filter sees every event of every object in the application, which the lazy cell
    // building, the page keys and the outside-click folding below rely on.
    qApp->installEventFilter(q);
}

// Pages ------------------------------------------------------------------------------

LoginWidget::AuthPage LoginWidget::currentAuthPage() const
{
    // A login page of any other name gives 0, which the switches below treat as neither page.
    return static_cast<AuthPage>(
        pageValue(d->m_loginStackedWidget, FormObjects::userInfoPage, FormObjects::enterUsernamePage));
}

LoginWidget::CommonWidgetPage LoginWidget::currentCommonWidgetPage() const
{
    return static_cast<CommonWidgetPage>(
        pageValue(d->m_commonStackedWidget, FormObjects::loginPage, FormObjects::allUsersPage));
}

LoginWidget::UsersWidgetPage LoginWidget::currentUsersWidgetPage() const
{
    return static_cast<UsersWidgetPage>(
        pageValue(d->m_usersStackedWidget, FormObjects::changeUserButtonPage, FormObjects::shortUsersPage));
}

QWidget* LoginWidget::currentCommonWidget() const
{
    return d->m_commonStackedWidget->currentWidget();
}

void LoginWidget::setLoginStackedWidgetPage(int index)
{
    // Both login-page setters emit authPageChanged only on a real change; the common and users
    // setters emit nothing.
    if (d->m_loginStackedWidget->currentIndex() == index)
        return;
    d->m_loginStackedWidget->setCurrentIndex(index);
    Q_EMIT authPageChanged(currentAuthPage());
}

void LoginWidget::setLoginStackedWidgetPage(const QString& name)
{
    if (d->m_loginStackedWidget->currentWidget() && d->m_loginStackedWidget->currentWidget()->objectName() == name)
        return;
    // An unknown page name makes the lookup fail instead of leaving the page unchanged.
    d->m_loginStackedWidget->setCurrentWidget(Utils::findWidget<QWidget*>(name, d->m_loginStackedWidget));
    Q_EMIT authPageChanged(currentAuthPage());
}

void LoginWidget::setCommonStackedWidgetPage(int index)
{
    // Resizing to the new page follows from the currentChanged connection made in bindForm.
    d->m_commonStackedWidget->setCurrentIndex(index);
}

void LoginWidget::setCommonStackedWidgetPage(const QString& name)
{
    d->m_commonStackedWidget->setCurrentWidget(Utils::findWidget<QWidget*>(name, d->m_commonStackedWidget));
}

void LoginWidget::setUsersStackedWidgetPage(int index)
{
    d->m_usersStackedWidget->setCurrentIndex(index);
}

void LoginWidget::setUsersStackedWidgetPage(const QString& name)
{
    d->m_usersStackedWidget->setCurrentWidget(Utils::findWidget<QWidget*>(name, d->m_usersStackedWidget));
}

void LoginWidget::setCurrentAuthPage(AuthPage page, bool selectUsername)
{
    switch (page) {
    case UserInfoPage:
        setLoginStackedWidgetPage(QLatin1String(FormObjects::userInfoPage));
        // Showing the chosen-user page with nobody chosen picks a user through
        // selectCurrentUserData.
        if (currentUsername().isEmpty() && !d->m_allUsers.isEmpty())
            selectCurrentUserData(d->m_allUsers);
        clearPassword();
        // The focus is set on the next pass of the event loop, after the page switch has been
        // handled.
        QTimer::singleShot(0, this, [this] { d->m_passwordLineEdit->setFocus(Qt::OtherFocusReason); });
        break;
    case EnterUsernamePage:
        // When the label shows the token message instead of a name, the field is emptied rather
        // than filled with that message.
        if (d->m_usernameLabel->text() == d->m_tokenMessage)
            d->m_usernameLineEdit->clear();
        else
            d->m_usernameLineEdit->setText(d->m_usernameLabel->text());
        setLoginStackedWidgetPage(QLatin1String(FormObjects::enterUsernamePage));
        clearPassword();
        // With selectUsername the whole name is selected so typing replaces it; otherwise the name
        // or the password field gets the focus.
        QTimer::singleShot(0, this, [this, selectUsername] {
            if (selectUsername) {
                d->m_usernameLineEdit->setFocus(Qt::OtherFocusReason);
                d->m_usernameLineEdit->selectAll();
            } else {
                d->setUsernameOrPasswordFocus();
            }
        });
        break;
    default:
        break;
    }
}

void LoginWidgetPrivate::setUsernameOrPasswordFocus()
{
    // An empty name always keeps the focus in the name field; the password field gets it only
    // after setFocusPassword(true).
    if (m_usernameLineEdit->text().isEmpty() || !m_focusPassword)
        m_usernameLineEdit->setFocus(Qt::OtherFocusReason);
    else
        m_passwordUsernameLineEdit->setFocus(Qt::OtherFocusReason);
}

void LoginWidget::setCurrentCommonWidgetPage(CommonWidgetPage page)
{
    if (page == LoginPage)
        setCommonStackedWidgetPage(QLatin1String(FormObjects::loginPage));
    else if (page == AllUsersPage) {
        setCommonStackedWidgetPage(QLatin1String(FormObjects::allUsersPage));
        d->markCurrentUserCell(d->m_allUsersTableWidget);
    } else {
        // Any other value changes nothing, the focus included.
        return;
    }

    // While the grid is shown the widget must not pass the focus on to the hidden login page:
    // Tab would come back to it and stop there, since the field it points to cannot take it.
    if (page == AllUsersPage && focusProxy()) {
        setFocusProxy(nullptr);
        setFocusPolicy(Qt::NoFocus);
        d->m_focusHandedToGrid = true;
    } else if (page == LoginPage && d->m_focusHandedToGrid) {
        setFocusPolicy(Qt::StrongFocus);
        setFocusProxy(d->m_loginStackedWidget->currentWidget());
        d->m_focusHandedToGrid = false;
    }
    // The grid takes the keyboard while it is shown: a field of the hidden login page must not.
    if (page == AllUsersPage)
        d->m_allUsersTableWidget->setFocus(Qt::OtherFocusReason);
    else if (currentAuthPage() == UserInfoPage)
        d->m_passwordLineEdit->setFocus(Qt::OtherFocusReason);
    else if (currentAuthPage() == EnterUsernamePage)
        QTimer::singleShot(0, this, [this] { d->setUsernameOrPasswordFocus(); });
}

void LoginWidget::setCurrentUsersWidgetPage(UsersWidgetPage page)
{
    if (page == ChangeUserButtonPage)
        setUsersStackedWidgetPage(QLatin1String(FormObjects::changeUserButtonPage));
    else if (page == ShortUsersPage)
        setUsersStackedWidgetPage(QLatin1String(FormObjects::shortUsersPage));
}

void LoginWidget::changeUserToolButtonClicked()
{
    // A short list with no columns has nothing to show, so the button opens the all-users grid
    // instead.
    if (d->m_shortUsersTableWidget->columnCount() == 0) {
        setCurrentCommonWidgetPage(AllUsersPage);
    } else {
        setCurrentUsersWidgetPage(ShortUsersPage);
        // The button that had the focus is gone with its page: the list takes it over.
        if (d->m_changeUserToolButton->hasFocus() || !focusWidget() || !focusWidget()->isVisible())
            d->m_shortUsersTableWidget->setFocus(Qt::OtherFocusReason);
    }
}

void LoginWidget::escapeKeyShortcutActivated()
{
    // Read before the switches, since hiding the list takes the focus from it.
    const bool inShortList = d->m_shortUsersTableWidget->hasFocus();
    if (currentUsersWidgetPage() != ChangeUserButtonPage)
        setCurrentUsersWidgetPage(ChangeUserButtonPage);
    if (currentCommonWidgetPage() != LoginPage)
        setCurrentCommonWidgetPage(LoginPage);
    // Leaving the short list by keyboard goes back to the button that opened it.
    if (inShortList && d->m_changeUserToolButton->isVisible())
        d->m_changeUserToolButton->setFocus(Qt::OtherFocusReason);
}

void LoginWidget::changeSelectingUserShortcutActivated()
{
    // On neither login page the shortcut does nothing.
    if (currentAuthPage() == UserInfoPage)
        setCurrentAuthPage(EnterUsernamePage, false);
    else if (currentAuthPage() == EnterUsernamePage)
        setCurrentAuthPage(UserInfoPage, false);
}

bool LoginWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        // The gesture is tied to the object it arrived at, and gestureEvent's answer decides
        // whether the event is consumed.
        auto* gesture = static_cast<QGestureEvent*>(event);
        gesture->setWidget(qobject_cast<QWidget*>(watched));
        return gestureEvent(gesture);
    }
    // The grid's cells are built lazily: the grid's first Show builds them at once, a paint of
    // this widget schedules the build; the flag is checked again inside, so two paints queue two
    // builds but only the first does the work.
    if (d->m_userCellsPending) {
        const auto makeCells = [this] {
            if (!d->m_userCellsPending)
                return;
            d->m_userCellsPending = false;
            setUsersPage(d->m_currentUsersPage);
        };
        if (event->type() == QEvent::Show && watched == d->m_allUsersTableWidget)
            makeCells();
        else if (event->type() == QEvent::Paint && watched == this)
            QTimer::singleShot(0, this, makeCells);
    }
    if (event->type() == QEvent::KeyPress && watched == d->m_allUsersTableWidget) {
        // The page keys turn the grid's pages, as a swipe does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The page keys are consumed, so the grid does not also move its current cell.
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            if (key == Qt::Key_PageDown)
                setNextUsersPage();
            else
                setPreviosUsersPage();
            return true;
        }
    }
    // A button release outside an open list folds it: the short list only when there are more than
    // usersAlwaysListed users, the grid whenever the release lands outside the common page.
    if (event->type() == QEvent::MouseButtonRelease && d->m_loginStackedWidget) {
        const QPoint position = static_cast<QMouseEvent*>(event)->globalPos();
        if (currentUsersWidgetPage() == ShortUsersPage && !pointerOver(d->m_shortUsersTableWidget, position)
            && d->m_allUsers.size() > usersAlwaysListed) {
            setCurrentUsersWidgetPage(ChangeUserButtonPage);
        }
        if (currentCommonWidgetPage() == AllUsersPage && !pointerOver(currentCommonWidget(), position))
            setCurrentCommonWidgetPage(LoginPage);
    }
    // Every other event goes on to the watched object.
    return QWidget::eventFilter(watched, event);
}

// Input ------------------------------------------------------------------------------

void LoginWidget::passwordLineEditReturnPressed()
{
    // Return acts through the login button, so both take one path; QAbstractButton::click() does
    // nothing on a disabled button, so Return is dead while enableLoginWidgets(false) holds.
    d->m_loginToolButton->click();
}

void LoginWidget::passwordUsernameLineEditReturnPressed()
{
    d->m_loginUsernameToolButton->click();
}

void LoginWidget::loginToolButtonClicked()
{
    // The chosen-user page sends the label's name and never a host.
    Q_EMIT loginRequest(
        AuthData { d->m_usernameLabel->text(), Secrets::detached(d->m_passwordLineEdit->text()) }, QString());
}

void LoginWidget::loginUsernameToolButtonClicked()
{
    // The host is the combo box's current text whenever it holds items, whether or not it is
    // shown; with no items it is empty.
    const QString host = d->m_hostsComboBox->count() > 0
        ? d->m_hostsComboBox->itemText(d->m_hostsComboBox->currentIndex())
        : QString();
    Q_EMIT loginRequest(
        AuthData { d->m_usernameLineEdit->text(), Secrets::detached(d->m_passwordUsernameLineEdit->text()) }, host);
}

void LoginWidget::usernameLineEditReturnPressed()
{
    const QString username = d->m_usernameLineEdit->text();
    if (username.isEmpty())
        return;
    // A name on the no-pass list logs in at once with whatever the password field holds; any other
    // name moves to the password field and is announced by usernameConfirmed.
    if (d->m_noPassEnabled && checkUserInNoPassList(username)) {
        d->m_loginUsernameToolButton->click();
        return;
    }
    d->m_passwordUsernameLineEdit->setFocus(Qt::TabFocusReason);
    Q_EMIT usernameConfirmed(username);
}

void LoginWidget::usernameLineEditTextChanged(const QString& text)
{
    // A password shown for one user is not left in view for another.
    Secrets::setRevealed(d->m_passwordUsernameLineEdit, false);
    updatePasswordUsernameLineEditPlaceholder();
    Q_EMIT usernameChanged(text);
}

bool LoginWidget::checkUserInNoPassList(const QString& username) const
{
    for (const QString& entry : d->m_noPassList) {
        // An entry starting with '@' names a group, e.g. "@staff" matches every member of staff;
        // other entries must equal the name exactly, case included. The first match wins.
        if (entry.startsWith(QLatin1Char('@'))) {
            if (Utils::isUserNameInGroup(entry.mid(1).toLocal8Bit().constData(), username.toLocal8Bit().constData()))
                return true;
        } else if (entry == username) {
            return true;
        }
    }
    return false;
}

void LoginWidget::setNoPass(bool enabled, const QStringList& list)
{
    d->m_noPassEnabled = enabled;
    d->m_noPassList = list;
}

QString LoginWidget::currentUsername() const
{
    // The name comes from the label or the field of the page shown, empty on any other page.
    switch (currentAuthPage()) {
    case UserInfoPage:
        return d->m_usernameLabel->text();
    case EnterUsernamePage:
        return d->m_usernameLineEdit->text();
    default:
        return QString();
    }
}

QString LoginWidget::currentPassword() const
{
    switch (currentAuthPage()) {
    case UserInfoPage:
        return Secrets::detached(d->m_passwordLineEdit->text());
    case EnterUsernamePage:
        return Secrets::detached(d->m_passwordUsernameLineEdit->text());
    default:
        return QString();
    }
}

void LoginWidget::setFocusOnPassword()
{
    if (currentAuthPage() == UserInfoPage)
        d->m_passwordLineEdit->setFocus(Qt::OtherFocusReason);
    else if (currentAuthPage() == EnterUsernamePage)
        d->m_passwordUsernameLineEdit->setFocus(Qt::OtherFocusReason);
}

void LoginWidget::clearPassword()
{
    // Both pages' fields are wiped, whichever page is shown.
    Secrets::wipeField(d->m_passwordLineEdit);
    Secrets::wipeField(d->m_passwordUsernameLineEdit);
}

void LoginWidget::setFocusPassword(bool focusPassword)
{
    d->m_focusPassword = focusPassword;
}

void LoginWidget::enableLoginWidgets(bool enabled)
{
    // The user tables and the filter field are not in this list and stay usable.
    for (QWidget* widget : { static_cast<QWidget*>(d->m_passwordLineEdit), static_cast<QWidget*>(d->m_loginToolButton),
             static_cast<QWidget*>(d->m_changeUserToolButton), static_cast<QWidget*>(d->m_hostsComboBox),
             static_cast<QWidget*>(d->m_usernameLineEdit), static_cast<QWidget*>(d->m_passwordUsernameLineEdit),
             static_cast<QWidget*>(d->m_loginUsernameToolButton) }) {
        widget->setEnabled(enabled);
    }
}

void LoginWidget::enableUserSelection(bool enabled)
{
    d->m_userSelectionWidget->setVisible(enabled);
}

void LoginWidget::enableHostnameSelection(bool enabled)
{
    d->m_hostsComboBox->setVisible(enabled);
}

bool LoginWidget::hostnameSelectionEnabled() const
{
    // isVisibleTo(this) reports what enableHostnameSelection set, even while this widget or the
    // combo box's page is hidden.
    return d->m_hostsComboBox->isVisibleTo(this);
}

void LoginWidget::enableCapsLock(bool on)
{
    // Only the warning on the page in view comes into view, and only it is spoken.
    Accessibility::showMessage(d->m_capsLockLabel, on);
    Accessibility::showMessage(d->m_capsLockUsernameLabel, on);
}

void LoginWidget::enableTokenMessage(bool on)
{
    // Turning the message on replaces the name and picture; turning it off only shows the hidden
    // controls again, so the message stays until setCurrentUserData runs.
    if (on) {
        // The message takes the user's place, also for a screen reader.
        d->m_usernameLabel->setText(d->m_tokenMessage);
        d->m_usernameLabel->setAccessibleName(QString());
        Accessibility::setDescription(d->m_usernameLabel, d->m_usernameLabelDescription);
        d->m_selectedUserIconLabel->setPixmap(Utils::circlePixmapFromIcon(
            d->m_tokenIcon, Utils::caclulateRealPaintDeviceSize(d->m_selectedUserIconLabel)));
        Accessibility::setDescription(d->m_selectedUserIconLabel, QString());
    }
    d->m_userHostnameLabel->setVisible(!on);
    Secrets::wipeField(d->m_passwordLineEdit);
    d->m_passwordLineEdit->setVisible(!on);
    d->m_loginToolButton->setVisible(!on);
}

void LoginWidget::updatePasswordUsernameLineEditPlaceholder()
{
    // The placeholder says PIN only when a listed user's name matches the typed text exactly and
    // that user has a token.
    const QString typed = d->m_usernameLineEdit->text();
    bool token = false;
    for (const UserData& user : qAsConst(d->m_allUsers)) {
        if (user.username == typed) {
            token = user.hasToken;
            break;
        }
    }
    d->m_passwordUsernameLineEdit->setPlaceholderText(token ? tr("PIN") : tr("Password"));
}

// The chosen user --------------------------------------------------------------------

void LoginWidgetPrivate::showUserPicture(const QIcon& icon)
{
    // Nobody chosen yet, or a prompt of the conversation: the form's own picture stands in.
    const QIcon& picture = icon.isNull() ? m_formUserPicture : icon;
    m_selectedUserIconLabel->setPixmap(
        Utils::circlePixmapFromIcon(picture, Utils::caclulateRealPaintDeviceSize(m_selectedUserIconLabel)));
}

void LoginWidgetPrivate::showChosenUserPicture()
{
    // When no listed user carries the label's name, e.g. the token message, the picture is left as
    // it is.
    for (const UserData& user : qAsConst(m_allUsers)) {
        if (user.username == m_usernameLabel->text()) {
            showUserPicture(user.icon);
            return;
        }
    }
}

void LoginWidget::setCurrentUserData(const UserData& user)
{
    d->showUserPicture(user.icon);
    d->m_usernameLabel->setText(user.username);
    // Named as in the user lists: by the full name, the login shown on screen going into the
    // description after what the form says the label is.
    if (d->m_usernameLabel->accessibleName() != user.fullName)
        d->m_usernameLabel->setAccessibleName(user.fullName);
    // E.g. form description "User", full name "Test User", login "test": the label is named "Test
    // User" and described as "User: test"; without a full name the form's description stays as it
    // is.
    QString description = d->m_usernameLabelDescription;
    if (!user.fullName.isEmpty()) {
        //: The description of the chosen user's full name: what the form calls the label, then the login name.
        description = description.isEmpty() ? user.username : tr("%1: %2").arg(description, user.username);
    }
    Accessibility::setDescription(d->m_usernameLabel, description);
    // Without a name the picture has no description.
    Accessibility::setDescription(
        d->m_selectedUserIconLabel, user.username.isEmpty() ? QString() : tr("Picture of %1").arg(user.displayName()));
    if (!user.hostname.isEmpty())
        d->m_userHostnameLabel->setText(fillGreetString(user.hostname));
    else
        d->m_userHostnameLabel->clear();
    // The field mirrors the chosen name, so moving to the enter-username page keeps it.
    d->m_usernameLineEdit->setText(user.username);
    // Each change of user wipes both passwords and sets both placeholders to PIN or Password by
    // the user's token.
    clearPassword();
    const QString placeholder = user.hasToken ? tr("PIN") : tr("Password");
    d->m_passwordLineEdit->setPlaceholderText(placeholder);
    d->m_passwordUsernameLineEdit->setPlaceholderText(placeholder);
    // Emitted for an empty user too, e.g. when load() resets the chosen user.
    Q_EMIT currentUserChanged(user.username);
}

void LoginWidget::setCurrentUser(const QString& username)
{
    // The first listed user with the name is chosen and shown on the chosen-user page.
    for (const UserData& user : qAsConst(d->m_allUsers)) {
        if (user.username == username) {
            setCurrentUserData(user);
            setCurrentAuthPage(UserInfoPage, false);
            return;
        }
    }
    setCurrentUserData(UserData());
    setCurrentAuthPage(EnterUsernamePage, false);
    // Written after the page switch, which copies the now empty label into the field and would
    // otherwise erase the typed name.
    d->m_usernameLineEdit->setText(username);
}

void LoginWidget::selectCurrentUserData(const UsersData& users)
{
    if (users.isEmpty())
        return;
    // The one user with a token is chosen; when none or several have one, the first user is. E.g.
    // A, B with token, C gives B; A and B both with tokens gives A.
    const UserData* chosen = nullptr;
    for (const UserData& user : users) {
        if (!user.hasToken)
            continue;
        if (chosen) {
            chosen = nullptr;
            break;
        }
        chosen = &user;
    }
    setCurrentUserData(chosen ? *chosen : users.first());
}
