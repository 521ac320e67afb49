// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The login widget in generic mode: one PAM prompt at a time on the user-info page.
#include "LoginWidget.h"

#include "LoginWidget_p.h"

#include "Accessibility.h"
#include "Secrets.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

void LoginWidget::loadGeneric(QWidget* form, const ThemeDescription& description)
{
    d->m_description = description;
    d->bindForm(form, description);
    Accessibility::markAsAlert(d->m_userHostnameLabel);

    connect(d->m_loginToolButton, &QToolButton::clicked, this, &LoginWidget::genericToolButtonClicked);
    d->m_passwordLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Whatever PAM asks here, a one-time code shown as typed included, goes when the round does.
    Secrets::keepAsSecret(d->m_passwordLineEdit);
    connect(d->m_passwordLineEdit, &QLineEdit::returnPressed, this, &LoginWidget::genericToolButtonClicked);

    enableCapsLock(false);
    setCurrentCommonWidgetPage(LoginPage);
    setUsers(UsersData(), false);
    d->installGestureAndEventFilter();

    setCurrentUserData(UserData());
    setCurrentAuthPage(UserInfoPage, false);
}

void LoginWidget::setGenericPamHeader(const QString& header, bool echo)
{
    d->m_usernameLabel->setText(header);
    // A new prompt starts hidden; an answer the user asked to see would otherwise stay shown.
    Secrets::setRevealed(d->m_passwordLineEdit, false);
    d->m_passwordLineEdit->setEchoMode(echo ? QLineEdit::Normal : QLineEdit::Password);
    // The answer field has the focus: named after the prompt, it is what a screen reader
    // says next, and a name change of the focused field is spoken at once.
    const QString name = header.trimmed().isEmpty() ? d->m_passwordFieldName : header.trimmed();
    if (d->m_passwordLineEdit->accessibleName() != name)
        d->m_passwordLineEdit->setAccessibleName(name);
}

void LoginWidget::setGenericPamMessage(const QString& message)
{
    d->m_userHostnameLabel->setText(message);
    if (!message.isEmpty())
        Accessibility::announce(d->m_userHostnameLabel);
}

void LoginWidget::genericToolButtonClicked()
{
    d->m_usernameLabel->clear();
    d->m_userHostnameLabel->clear();
    Q_EMIT submitAnswerToPam(Secrets::detached(d->m_passwordLineEdit->text()));
    // The answer has reached PAM: nothing of it stays here.
    Secrets::wipeField(d->m_passwordLineEdit);
}

void LoginWidget::removePasswordPlaceholder()
{
    d->m_passwordLineEdit->setPlaceholderText(QString());
}
