// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommonWidget.h"

#include "CommonWidget_p.h"

#include "Accessibility.h"
#include "FormObjects.h"
#include "Utils.h"
#include "WidgetMenu.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QToolButton>

namespace
{

bool hits(const QWidget* widget, const QPoint& globalPos)
{
    return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPos));
}

/// Closes @p menu unless @p globalPos is on it, on @p button or (@p keepForSubmenus) on a submenu.
void hideMenuUnlessHit(QMenu* menu, QToolButton* button, const QPoint& globalPos, bool keepForSubmenus)
{
    if (!menu || !menu->isVisible())
        return;
    // Positions are compared on the screen, so the rule holds wherever the form nests the
    // buttons and whether a submenu is a window of its own or not.
    if (hits(menu, globalPos) || hits(button, globalPos))
        return;
    if (keepForSubmenus) {
        const QList<QAction*> actions = menu->actions();
        for (const QAction* action : actions) {
            if (hits(action->menu(), globalPos))
                return;
        }
    }
    menu->hide();
}

/// What @p key does to the open menu of @p button while the button has the focus; true when handled.
bool handleMenuKey(QToolButton* button, int key)
{
    auto* menu = qobject_cast<WidgetMenu*>(button->menu());
    if (!menu || !button->hasFocus() || !menu->isVisible())
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
        menu->hide();
        return true;
    case Qt::Key_Down:
        // After the key has reached the button: a button moves the focus on by itself.
        QMetaObject::invokeMethod(menu, &WidgetMenu::focusFirstAction, Qt::QueuedConnection);
        return true;
    default:
        return false;
    }
}

} // namespace

CommonWidget::CommonWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<CommonWidgetPrivate>())
{
}

CommonWidget::~CommonWidget()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void CommonWidget::load(QWidget* form)
{
    d->m_mainWidgetName = form->objectName();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form, 0, 0);
    setLayout(layout);

    d->m_loginFailedLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::loginFailedLabel), this);
    Accessibility::markAsAlert(d->m_loginFailedLabel);
    d->m_modeLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::modeLabel), this);
    d->m_menusWidget = Utils::findWidget<QWidget*>(QLatin1String(FormObjects::menusWidget), this);
    d->m_virtualKeyboardToolButton
        = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::virtualKeyboardToolButton), this);
    d->m_virtualKeyboardToolButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
    connect(d->m_virtualKeyboardToolButton, &QToolButton::clicked, this, &CommonWidget::openVirtualKeyboardRequest);
    d->m_suspendToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::suspendToolButton), this);
    connect(d->m_suspendToolButton, &QToolButton::clicked, this, &CommonWidget::suspendRequest);
    d->m_rebootToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::rebootToolButton), this);
    connect(d->m_rebootToolButton, &QToolButton::clicked, this, &CommonWidget::rebootRequest);
    d->m_shutdownToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::shutdownToolButton), this);
    connect(d->m_shutdownToolButton, &QToolButton::clicked, this, &CommonWidget::shutdownRequest);
    d->m_layoutToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::layoutToolButton), this);
    connect(d->m_layoutToolButton, &QToolButton::clicked, this, [this] {
        if (d->m_layoutSwitchable)
            emit changeLayoutRequest();
    });
    d->m_actionsToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::actionsToolButton), this);
    d->m_sessionsToolButton = Utils::findWidget<QToolButton*>(QLatin1String(FormObjects::sessionsToolButton), this);

    // The menus are children of this widget, not of the form, so the form's style does not
    // reach them by itself.
    const QString styleSheet = form->styleSheet();
    d->m_actionsToolButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    auto* actions = new WidgetMenu(this, d->m_actionsToolButton);
    actions->setStyleSheet(styleSheet);
    d->m_actionsToolButton->setMenu(actions);
    d->m_sessionsToolButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Y));
    auto* sessions = new WidgetMenu(this, d->m_sessionsToolButton);
    sessions->setStyleSheet(styleSheet);
    d->m_sessionsToolButton->setMenu(sessions);

    connect(sessions, &QMenu::triggered, this, &CommonWidget::sessionsMenuActionTriggered);
    Accessibility::exposeChildMenus(this);
    qApp->installEventFilter(this);

    enableLoginFailedWidget(false);
    enableActions(false);
    enableSessions(false);
}

void CommonWidget::enableLoginFailedWidget(bool enable)
{
    Accessibility::showMessage(d->m_loginFailedLabel, enable);
}

void CommonWidget::enableShutdownWidgets(bool enable)
{
    d->m_rebootToolButton->setVisible(enable);
    d->m_shutdownToolButton->setVisible(enable);
}

void CommonWidget::enableSleepWidgets(bool enable)
{
    d->m_suspendToolButton->setVisible(enable);
}
void CommonWidget::enableActions(bool enable)
{
    d->m_actionsToolButton->setVisible(enable);
}
void CommonWidget::enableSessions(bool enable)
{
    d->m_sessionsToolButton->setVisible(enable);
}

void CommonWidget::lockAllControls(bool lock)
{
    // An open menu would stay usable under a disabled button.
    if (lock) {
        d->actionsMenu()->hide();
        d->sessionsMenu()->hide();
    }
    const QList<QToolButton*> buttons { d->m_virtualKeyboardToolButton, d->m_suspendToolButton, d->m_rebootToolButton,
        d->m_shutdownToolButton, d->m_layoutToolButton, d->m_actionsToolButton, d->m_sessionsToolButton };
    for (QToolButton* button : buttons)
        button->setEnabled(!lock);
}

void CommonWidget::setPelioModeText(const QString& text)
{
    d->m_modeLabel->setText(text);
}

void CommonWidget::showActionsMenu(bool show)
{
    auto* menu = static_cast<WidgetMenu*>(d->actionsMenu());
    if (!show)
        menu->hide();
    else if (!menu->isVisible())
        menu->showAtButton();
}

QString CommonWidget::mainWidgetName() const
{
    return d->m_mainWidgetName;
}
void CommonWidget::resetFocus()
{
    d->m_actionsToolButton->clearFocus();
}

namespace
{

/// The controls that take the keyboard by Tab under @p layout, in the order they stand in it.
void collectTabStops(const QLayout* layout, QList<QWidget*>& stops)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            if (widget->focusPolicy() & Qt::TabFocus)
                stops << widget;
            else
                collectTabStops(widget->layout(), stops);
        } else {
            collectTabStops(item->layout(), stops);
        }
    }
}

} // namespace

void CommonWidget::insertWidgetToTabOrder(QWidget* widget)
{
    // After the login area the bar's controls come in the order they stand in the bar's form,
    // as the eye reads them across the screen; each control Qt would reach next without a
    // layout of the bar's (a form without one) stays where it was.
    QList<QWidget*> chain { d->m_menusWidget, widget };
    collectTabStops(d->m_menusWidget->layout(), chain);
    if (chain.size() == 2)
        chain << d->m_virtualKeyboardToolButton << d->m_rebootToolButton << d->m_suspendToolButton
              << d->m_shutdownToolButton;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

QString CommonWidget::selectedSessionType() const
{
    const QList<QAction*> actions = d->sessionsMenu()->actions();
    for (const QAction* action : actions) {
        if (action->isChecked())
            return action->data().toString();
    }
    return QString();
}

void CommonWidget::setActions(const QList<QAction*>& actions, const QList<QMenu*>& menus)
{
    QMenu* menu = d->actionsMenu();
    menu->clear();
    for (QMenu* submenu : menus) {
        submenu->setStyleSheet(menu->styleSheet());
        menu->addMenu(submenu);
    }
    menu->addActions(actions);
    enableActions(!actions.isEmpty());
}

void CommonWidget::setAvailableSessions(QMap<QString, SessionDescription> sessions)
{
    if (d->m_availableSessions != sessions)
        d->m_availableSessions = sessions;

    QMenu* menu = d->sessionsMenu();
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const QList<QAction*> actions = createSessionActions();
    for (QAction* action : actions)
        group->addAction(action);
    menu->clear();
    menu->addActions(actions);

    // The replaced entries are gone from the menu; without this each call would leave its
    // actions and group behind for the life of the greeter.
    if (d->m_sessionGroup) {
        qDeleteAll(d->m_sessionGroup->actions());
        delete d->m_sessionGroup;
    }
    d->m_sessionGroup = group;

    enableSessions(!sessions.isEmpty());
    // Once only: a connection per call would announce every opening as often as the
    // sessions were set.
    connect(menu, &QMenu::aboutToShow, this, &CommonWidget::aboutToShowAvailibleSessionsMenu, Qt::UniqueConnection);
}

QList<QAction*> CommonWidget::createSessionActions()
{
    const QString locale = Utils::shortSystemLocale();
    QList<QAction*> actions;
    for (const SessionDescription& session : qAsConst(d->m_availableSessions)) {
        const QString text
            = session.names.contains(locale) ? session.names.value(locale) : session.names.value(QString());
        auto* action = new QAction(text, this);
        action->setCheckable(true);
        action->setData(session.type);
        actions << action;
    }
    return actions;
}

void CommonWidget::changeLayout(const QString& layout)
{
    const QString upper = layout.toUpper();
    const QString shown = upper == QLatin1String("US") ? QStringLiteral("EN") : upper;
    d->m_layoutToolButton->setText(shown);
    // The button's accessible name says what it is; which layout is on only shows in its text.
    Accessibility::setDescription(d->m_layoutToolButton, tr("Current layout: %1").arg(shown));
}

void CommonWidget::setLayoutSwitchable(bool switchable)
{
    if (switchable == d->m_layoutSwitchable)
        return;
    d->m_layoutSwitchable = switchable;
    QToolButton* button = d->m_layoutToolButton;
    button->setAttribute(Qt::WA_TransparentForMouseEvents, !switchable);
    // The form's own focus policy comes back with the switching.
    if (!switchable)
        d->m_layoutFocusPolicy = button->focusPolicy();
    button->setFocusPolicy(switchable ? d->m_layoutFocusPolicy : Qt::NoFocus);
    button->setToolTip(switchable ? QString() : tr("The layout is switched with the keyboard's own shortcut"));
}

void CommonWidget::updateLastUserSession(const QString& sessionType)
{
    const QString marker = tr(" (previous)");
    const QList<QAction*> actions = d->sessionsMenu()->actions();
    bool known = false;
    for (QAction* action : actions) {
        QString text = action->text();
        if (action->data().toString() != sessionType) {
            if (text.contains(marker))
                action->setText(text.remove(marker));
            continue;
        }
        known = true;
        if (text.contains(marker))
            continue;
        action->setText(text + marker);
        if (!d->m_sessionChosenByUser) {
            d->m_userTrigger = false;
            action->trigger();
            d->m_userTrigger = true;
        }
    }
    // A user without a session of their own gets the default, not the one of the user chosen
    // before, unless the session was chosen by hand.
    if (known || d->m_sessionChosenByUser)
        return;
    for (QAction* action : actions) {
        if (action->isChecked())
            action->setChecked(false);
    }
    d->m_sessionsToolButton->setText(tr("Session type"));
    Accessibility::setDescription(d->m_sessionsToolButton, QString());
    emit currentSessionTypeChanged(QString());
}

void CommonWidget::sessionsMenuActionTriggered(QAction* action)
{
    if (!action)
        return;
    if (d->m_userTrigger)
        d->m_sessionChosenByUser = true;

    const QString type = action->data().toString();
    SessionDescription session;
    for (const SessionDescription& candidate : qAsConst(d->m_availableSessions)) {
        if (candidate.type == type) {
            session = candidate;
            break;
        }
    }
    d->m_sessionsToolButton->setText(session.alias.isEmpty() ? tr("Session type") : session.alias);
    // The same for the session: the name stays "Session type", the choice is the description.
    const QString chosen = session.alias.isEmpty() ? action->text().remove(tr(" (previous)")) : session.alias;
    Accessibility::setDescription(d->m_sessionsToolButton, chosen.isEmpty() ? QString() : tr("Chosen: %1").arg(chosen));
    emit currentSessionTypeChanged(type);
}

bool CommonWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!d->m_actionsToolButton)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPos();
        hideMenuUnlessHit(d->actionsMenu(), d->m_actionsToolButton, globalPos, true);
        hideMenuUnlessHit(d->sessionsMenu(), d->m_sessionsToolButton, globalPos, false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!handleMenuKey(d->m_actionsToolButton, key))
            handleMenuKey(d->m_sessionsToolButton, key);
    }
    return QWidget::eventFilter(watched, event);
}
