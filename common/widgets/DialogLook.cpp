// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DialogLook.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QRect>
#include <QScreen>

namespace DialogLook
{

QString styleSheet()
{
    // With a border of their own the buttons are drawn in exactly that blue; with a colour alone
    // the platform style would shade it lighter. A usable button shows the focus by a white
    // frame; a disabled one is grey. The fields stay white with black text, as typed text
    // reads best.
    return QStringLiteral(
        "QDialog { background-color: #4D4D4D; border: 1px solid #6A6A6A; border-radius: 4px; } "
        "QLabel { color: #FFFFFF; background: transparent; } "
        "QLineEdit { background-color: #FFFFFF; color: #000000; border: 1px solid #8A8A8A; border-radius: 2px; "
        "padding: 3px 4px; selection-background-color: #2D6A99; selection-color: #FFFFFF; } "
        "QLineEdit:focus { border: 2px solid #8CCAFF; } "
        "QComboBox { font-size: 13px; background-color: #FFFFFF; border-radius: 2px; color: #000000; "
        "padding-left: 15px; } "
        "QPushButton { background-color: #2D6A99; font-weight: bold; font-size: 13px; color: #FFFFFF; "
        "border: 1px solid #2D6A99; border-radius: 3px; padding: 3px 10px; min-width: 60px; } "
        "QPushButton:focus { border-color: #FFFFFF; } QPushButton:pressed { background-color: #24557A; } "
        "QPushButton:disabled { background-color: #555F68; border-color: #555F68; color: #DDDDDD; } "
        "QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }");
}

void apply(QDialog* dialog)
{
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    dialog->setStyleSheet(styleSheet());
    // The style sheet keeps icons off the buttons made from now on; these are made already.
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons())
            button->setIcon(QIcon());
    }
}

void place(QDialog* dialog, const QRect& area)
{
    dialog->adjustSize();
    const QSize size = dialog->size();
    QRect within = area;
    if (within.isEmpty()) {
        const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        if (!parent)
            return;
        within = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        within.setTop(within.top() + (within.height() - size.height()) / 2);
    }
    QPoint corner(within.left() + (within.width() - size.width()) / 2, within.top());
    if (const QScreen* monitor = QGuiApplication::screenAt(within.center())) {
        const QRect bounds = monitor->geometry();
        corner.setX(qBound(bounds.left(), corner.x(), qMax(bounds.left(), bounds.right() + 1 - size.width())));
        corner.setY(qBound(bounds.top(), corner.y(), qMax(bounds.top(), bounds.bottom() + 1 - size.height())));
    }
    dialog->move(corner);
}

void setQuestion(QInputDialog* dialog, const QString& question)
{
    // The dialog makes its label with the first text it is given, and a label reads a text
    // as it is set: it is made empty, made plain, then given the question.
    if (dialog->findChildren<QLabel*>().isEmpty())
        dialog->setLabelText(QString());
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The label names the answer's field as its buddy, so an '&' would be hidden and make the
    // letter after it a shortcut.
    dialog->setLabelText(QString(question).replace(QLatin1Char('&'), QLatin1String("&&")));
}

} // namespace DialogLook
