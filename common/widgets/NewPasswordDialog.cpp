// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "NewPasswordDialog.h"

#include "Accessibility.h"
#include "DialogLook.h"
#include "SecretReveal.h"
#include "Secrets.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPropertyAnimation>
#include <QTimer>

namespace
{

QLineEdit* passwordField(QWidget* parent, const QString& placeholder)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    // Qt's own placeholder grey reaches only 4:1 on the white field; this one is readable.
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0x59, 0x59, 0x59));
    field->setPalette(palette);
    // The placeholder goes once something is typed; the name stays.
    field->setAccessibleName(placeholder);
    return field;
}

} // namespace

NewPasswordDialog::NewPasswordDialog(QWidget* parent, bool askOldPassword)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_askOldPassword(askOldPassword)
{
    SecretReveal::offer();
    auto* layout = new QFormLayout(this);
    m_messageLabel = new QLabel(this);
    // PAM's words, shown as they are.
    m_messageLabel->setTextFormat(Qt::PlainText);
    Accessibility::markAsAlert(m_messageLabel);
    layout->addRow(m_messageLabel);
    // Frameless, it has no title bar: this is the name a screen reader gives the window.
    setWindowTitle(tr("New password"));
    showNormalMessage();

    DialogLook::apply(this);

    if (m_askOldPassword) {
        m_oldPasswordLineEdit = passwordField(this, tr("Old password"));
        layout->addRow(m_oldPasswordLineEdit);
    }
    m_newPasswordLineEdit = passwordField(this, tr("New password"));
    layout->addRow(m_newPasswordLineEdit);
    m_confirmPasswordLineEdit = passwordField(this, tr("Confirm new password"));
    layout->addRow(m_confirmPasswordLineEdit);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addRow(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &NewPasswordDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &NewPasswordDialog::reject);

    if (m_askOldPassword)
        m_oldPasswordLineEdit->setFocus();
    else
        m_newPasswordLineEdit->setFocus();
    // Changed, refused or cancelled: the passwords have gone where they were to go.
    connect(this, &QDialog::finished, this, [this] { Secrets::wipeFields(this); });
}

NewPasswordDialog::~NewPasswordDialog() = default;

void NewPasswordDialog::setErrorTimings(int pauseMsec, int fadeMsec)
{
    m_errorPauseMsec = pauseMsec;
    m_fadeMsec = fadeMsec;
}

void NewPasswordDialog::accept()
{
    if (m_askOldPassword && m_oldPasswordLineEdit->text().isEmpty()) {
        m_oldPasswordLineEdit->setFocus();
        return;
    }
    if (m_newPasswordLineEdit->text().isEmpty()) {
        m_newPasswordLineEdit->setFocus();
        return;
    }
    if (m_confirmPasswordLineEdit->text().isEmpty()) {
        m_confirmPasswordLineEdit->setFocus();
        return;
    }
    if (m_askOldPassword && m_newPasswordLineEdit->text() == m_oldPasswordLineEdit->text()) {
        m_newPasswordLineEdit->setFocus();
        return;
    }
    if (m_confirmPasswordLineEdit->text() == m_newPasswordLineEdit->text()) {
        setEnabled(false);
        emit insertionCompleted(m_askOldPassword ? Secrets::detached(m_oldPasswordLineEdit->text()) : QString(),
            Secrets::detached(m_newPasswordLineEdit->text()), Secrets::detached(m_confirmPasswordLineEdit->text()));
        return;
    }
    showErrorMessage(tr("New passwords not match"), false);
    m_confirmPasswordLineEdit->setFocus();
}

void NewPasswordDialog::acceptDialog()
{
    QDialog::accept();
}

void NewPasswordDialog::showErrorMessage(const QString& message, bool isPasswordChangeError)
{
    if (isPasswordChangeError)
        ++m_errorCount;
    setEnabled(true);
    m_buttonBox->setEnabled(false);
    m_messageLabel->setText(m_errorCount < 3 ? message : tr("\nThe application will be restarted."));
    // A light red: plain red on the dialog's grey would hardly stand out from it.
    m_messageLabel->setStyleSheet(QStringLiteral("QLabel { color : #FFAAAA; }"));
    Accessibility::announce(m_messageLabel);
    QTimer::singleShot(m_errorPauseMsec, Qt::CoarseTimer, this, &NewPasswordDialog::handleErrorMessage);

    Secrets::wipeFields(this);
    if (m_askOldPassword) {
        m_oldPasswordLineEdit->setFocus();
    } else {
        m_newPasswordLineEdit->setFocus();
    }
}

void NewPasswordDialog::handleErrorMessage()
{
    auto* effect = new QGraphicsOpacityEffect(this);
    m_messageLabel->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(m_fadeMsec);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // When a later fade replaces this effect, the label deletes it and Qt stops this
    // animation without finishing it: only the fade that owns the label's effect ends here.
    connect(animation, &QPropertyAnimation::finished, this, [this, animation, effect] {
        showNormalMessage();
        enableButtonBox();
        effect->deleteLater();
        animation->deleteLater();
    });
    animation->start();
}

void NewPasswordDialog::showInformation(const QString& message)
{
    // What PAM says while the dialog stands adds to what it said before (a note from a box the
    // dialog replaced, then the reasons for the change): none of it goes unread. A text said
    // again (a change asked anew) stands once.
    QStringList lines = m_information.isEmpty() ? QStringList() : m_information.split(QLatin1Char('\n'));
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        if (!lines.contains(line))
            lines << line;
    }
    m_information = lines.join(QLatin1Char('\n'));
    showNormalMessage();
}

void NewPasswordDialog::showNormalMessage()
{
    m_messageLabel->setText(
        m_information.isEmpty() ? tr("Your password is expired. Please set new one.") : m_information);
    m_messageLabel->setStyleSheet(QStringLiteral("QLabel { color : #FFFFFF; }"));
}

void NewPasswordDialog::enableButtonBox()
{
    m_buttonBox->setEnabled(true);
}
