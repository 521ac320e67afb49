// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "SessionDescription.h"
#include "vestibule_common_export.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class CommonWidgetPrivate;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolButton;

/**
 * The bar of general controls: power and on-screen keyboard buttons, the keyboard layout,
 * the menus of extra actions and of session types, the system mode line and the login
 * failure line. It binds to a theme's form by object name and turns clicks into request
 * signals, which the theme connects to the managers.
 *
 * The widget owns the form given to load() and the two menus; the actions handed to
 * setActions() stay their owner's.
 */
class VESTIBULE_COMMON_EXPORT CommonWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CommonWidget(QWidget* parent = nullptr);
    ~CommonWidget() override;

    /**
     * Takes @p form into a zero-margin layout and binds to its named controls. Must run
     * before anything else; throws CommonException when a named control is missing.
     */
    void load(QWidget* form);

    /// Shows (and announces) or hides the login failure line.
    void enableLoginFailedWidget(bool enable);
    /// Shows or hides the restart and shutdown buttons.
    void enableShutdownWidgets(bool enable);
    /// Shows or hides the sleep button.
    void enableSleepWidgets(bool enable);
    /// Shows or hides the actions button.
    void enableActions(bool enable);
    /// Shows or hides the session button.
    void enableSessions(bool enable);
    /// Disables (or enables again) every button, e.g. while a login request is running.
    void lockAllControls(bool lock);
    /// The security level's line (empty: none).
    void setPelioModeText(const QString& text);
    /// Opens the actions menu at its button, or closes it.
    void showActionsMenu(bool show);
    /// The object name of the form given to load().
    QString mainWidgetName() const;
    /// Takes the keyboard off the actions button.
    void resetFocus();
    /// Puts @p widget (the login area) into the tab chain right after the button bar's start.
    void insertWidgetToTabOrder(QWidget* widget);
    /// The type of the checked session, or empty when none was chosen (the default applies).
    QString selectedSessionType() const;
    /**
     * Fills the actions menu with @p menus as submenus, then @p actions; the button shows
     * only when there are actions. The caller keeps ownership of both.
     */
    void setActions(const QList<QAction*>& actions, const QList<QMenu*>& menus);
    /// Replaces the session menu's entries, one per session in ascending order of type.
    void setAvailableSessions(QMap<QString, SessionDescription> sessions);
    /// New checkable actions, owned by this widget, one per available session.
    QList<QAction*> createSessionActions();

    /// Watches the whole application: a click beside an open menu closes it, keys move in the bar.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /**
     * Whether the layout button switches layouts (the default). Where the keyboard's own
     * owner, a Wayland compositor, does not let the greeter switch, the button only shows
     * the layout: it takes neither clicks nor the focus.
     */
    void setLayoutSwitchable(bool switchable);

Q_SIGNALS:
    // The buttons' requests, which the theme passes on to the managers.
    void openVirtualKeyboardRequest();
    void suspendRequest();
    void rebootRequest();
    void shutdownRequest();
    void changeLayoutRequest();
    /// Another session type was chosen, by the user or for the chosen user.
    void currentSessionTypeChanged(const QString& type);
    /// The session menu is about to open. Spelled so on purpose: themes connect to it by this name.
    void aboutToShowAvailibleSessionsMenu();

public Q_SLOTS:
    /// Shows @p layout in upper case, the layout "us" as "EN".
    void changeLayout(const QString& layout);
    /**
     * Marks @p sessionType as the chosen user's previous session and, until the user has
     * picked a session by hand, selects it.
     */
    void updateLastUserSession(const QString& sessionType);
    /// Chooses the session of @p action and emits currentSessionTypeChanged().
    void sessionsMenuActionTriggered(QAction* action);

private:
    // The widget's state, apart so that what it holds can change without changing the layout
    // of the class that themes are compiled against.
    const std::unique_ptr<CommonWidgetPrivate> d;
};
