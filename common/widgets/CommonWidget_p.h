// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Not installed: what CommonWidget holds.

#include "SessionDescription.h"

#include <QMap>
#include <QString>
#include <QToolButton>

class QActionGroup;
class QLabel;
class QMenu;
class QWidget;

class CommonWidgetPrivate
{
public:
    QMenu* actionsMenu() const { return m_actionsToolButton->menu(); }
    QMenu* sessionsMenu() const { return m_sessionsToolButton->menu(); }

    QString m_mainWidgetName;
    QMap<QString, SessionDescription> m_availableSessions;
    bool m_sessionChosenByUser = false;
    bool m_userTrigger = true;
    bool m_layoutSwitchable = true; ///< the layout button switches; otherwise it only shows the layout
    Qt::FocusPolicy m_layoutFocusPolicy = Qt::NoFocus; ///< the button's own, while it does not switch
    QActionGroup* m_sessionGroup = nullptr;

    QLabel* m_loginFailedLabel = nullptr;
    QLabel* m_modeLabel = nullptr;
    QWidget* m_menusWidget = nullptr;
    QToolButton* m_virtualKeyboardToolButton = nullptr;
    QToolButton* m_suspendToolButton = nullptr;
    QToolButton* m_rebootToolButton = nullptr;
    QToolButton* m_shutdownToolButton = nullptr;
    QToolButton* m_layoutToolButton = nullptr;
    QToolButton* m_actionsToolButton = nullptr;
    QToolButton* m_sessionsToolButton = nullptr;
};
