// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SecretReveal.h"

#include "Secrets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace
{

// The eye's object name, by which it is found on its field.
const char eyeName[] = "revealSecretAction";
// Set on a field once it carries the eye: assistive technology then reads it through
// SecretFieldAccessible, whatever its echo mode.
const char eyedProperty[] = "vestibuleSecretEye";

bool offered = true;

QKeySequence eyeKey()
{
    return QKeySequence(Qt::ALT | Qt::Key_P);
}

/// Whether @p field hides its text the way the eye can undo: NoEcho hides even how long the
/// text is, deliberately, and keeps doing so.
bool hidesByEcho(const QLineEdit* field)
{
    return field->echoMode() == QLineEdit::Password || field->echoMode() == QLineEdit::PasswordEchoOnEdit;
}

/**
 * What assistive technology learns of a field that carries the eye. Qt's own interface reads
 * the echo mode, and would read out the text the moment its user asks to see it: this one
 * answers for a shown secret exactly as for a hidden one (the role of a password field, its
 * length, no characters, and positions as if every character were the mask character). A
 * field that shows its text because it asks nothing secret (a prompt with echo) reads as
 * any text field.
 */
class SecretFieldAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface
{
public:
    explicit SecretFieldAccessible(QLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field()->isReadOnly();
        state.editable = !state.readOnly;
        state.selectableText = true;
        state.passwordEdit = hidden();
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        QString text;
        if (type == QAccessible::Value) {
            if (!hidden())
                text = field()->text();
            else if (field()->echoMode() != QLineEdit::NoEcho)
                text = QString(field()->text().size(), QLatin1Char('*'));
        }
        if (text.isEmpty())
            text = QAccessibleWidget::text(type);
        if (text.isEmpty() && type == QAccessible::Description)
            text = field()->placeholderText();
        return text;
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type == QAccessible::Value && !field()->isReadOnly())
            field()->setText(text);
        else
            QAccessibleWidget::setText(type, text);
    }

    // Selection and cursor: offsets only, which a hidden field tells as well.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && field()->hasSelectedText()) {
            *start = field()->selectionStart();
            *end = field()->selectionEnd();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    QString text(int start, int end) const override
    {
        if (hidden() || start > end)
            return QString();
        return field()->text().mid(start, end - start);
    }
    int characterCount() const override { return field()->text().size(); }

    QRect characterRect(int offset) const override
    {
        const QRect cursor = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (!hidden()) {
            const QFontMetrics metrics(field()->font());
            const QString text = field()->text();
            const int x = cursor.x() + metrics.horizontalAdvance(text.left(offset))
                - metrics.horizontalAdvance(text.left(field()->cursorPosition()));
            const int width = offset < text.size() ? metrics.horizontalAdvance(text.at(offset)) : 0;
            return QRect(field()->mapToGlobal(QPoint(x, cursor.y())), QSize(width, cursor.height()));
        }
        // Glyph widths would tell which characters a shown secret holds.
        const int x = cursor.x() + (offset - field()->cursorPosition()) * maskWidth();
        return QRect(field()->mapToGlobal(QPoint(x, cursor.y())), QSize(maskWidth(), cursor.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = field()->mapFromGlobal(point);
        if (!hidden())
            return field()->cursorPositionAt(local);
        const QRect cursor = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int steps = int(std::lround(double(local.x() - cursor.x()) / maskWidth()));
        return std::clamp(field()->cursorPosition() + steps, 0, characterCount());
    }
    void scrollToSubstring(int start, int end) override
    {
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

    // Editing goes through the field, as typing does, so that every guard sees it.
    void deleteText(int start, int end) override
    {
        field()->setSelection(start, end - start);
        field()->del();
    }
    void insertText(int offset, const QString& text) override
    {
        field()->setCursorPosition(offset);
        field()->insert(text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        field()->setSelection(start, end - start);
        field()->insert(text);
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    bool hidden() const { return field()->echoMode() != QLineEdit::Normal || Secrets::isRevealed(field()); }
    int maskWidth() const
    {
        const QChar mask(field()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field()));
        return std::max(1, QFontMetrics(field()->font()).horizontalAdvance(mask));
    }
};

QAccessibleInterface* secretFieldFactory(const QString&, QObject* object)
{
    auto* field = qobject_cast<QLineEdit*>(object);
    if (field && field->property(eyedProperty).toBool())
        return new SecretFieldAccessible(field);
    return nullptr;
}

/**
 * The eye of one field: a checkable action at its end, shown while the field hides its text or
 * shows it on request. It watches its field for what hides the text again and for a change of
 * the echo mode made by someone else (which Qt does not signal, but which repaints the field).
 */
class Eye : public QAction
{
public:
    explicit Eye(QLineEdit* field)
        : QAction(field)
        , m_field(field)
    {
        setObjectName(QLatin1String(eyeName));
        setCheckable(true);
        setShortcut(eyeKey());
        // Only the field with the focus answers: a window may hold several secret fields.
        setShortcutContext(Qt::WidgetWithChildrenShortcut);
        field->setProperty(eyedProperty, true);
        // An interface Qt made for the field before would keep reading its echo mode.
        if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(field);
            existing && !dynamic_cast<SecretFieldAccessible*>(existing))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
        connect(this, &QAction::toggled, this, [this](bool shown) {
            Secrets::setRevealed(m_field, shown);
            sync();
        });
        field->addAction(this, QLineEdit::TrailingPosition);
        // The field sizes and places its button itself; a theme's rules for tool buttons
        // (a minimum size, padding, a frame) would push it out of the field.
        for (QToolButton* button : field->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->defaultAction() == this)
                button->setStyleSheet(QStringLiteral("QToolButton { min-width: 0px; min-height: 0px; padding: 0px; "
                                                     "border: none; background: transparent; }"));
        }
        // The theme's minimum has already grown the button; the field places it anew on a resize.
        QResizeEvent resize(field->size(), field->size());
        QCoreApplication::sendEvent(field, &resize);
        field->installEventFilter(this);
        sync();
    }

    static Eye* of(const QLineEdit* field)
    {
        return dynamic_cast<Eye*>(field->findChild<QAction*>(QLatin1String(eyeName), Qt::FindDirectChildrenOnly));
    }

    /// Follows the field: checked while its text is shown, visible while there is one to show.
    void sync()
    {
        const bool shown = Secrets::isRevealed(m_field);
        {
            const QSignalBlocker blocker(this);
            setChecked(shown);
        }
        setVisible(offered && !m_field->isReadOnly() && (shown || hidesByEcho(m_field)));
        if (!m_texted || m_textsShown != shown)
            retext();
    }

    void retext()
    {
        m_textsShown = isChecked();
        static const QIcon showIcon(QStringLiteral(":/vestibule/secret-show.svg"));
        static const QIcon hideIcon(QStringLiteral(":/vestibule/secret-hide.svg"));
        setIcon(m_textsShown ? hideIcon : showIcon);
        const QString key = eyeKey().toString(QKeySequence::NativeText);
        //: The button at the end of a password field, and its tooltip (%1: its key).
        setText(m_textsShown ? QCoreApplication::translate("SecretReveal", "Hide password")
                             : QCoreApplication::translate("SecretReveal", "Show password"));
        setToolTip(m_textsShown ? QCoreApplication::translate("SecretReveal", "Hide password (%1)").arg(key)
                                : QCoreApplication::translate("SecretReveal", "Show password (%1)").arg(key));
        m_texted = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return QAction::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Hide:
            // Off the screen, the text is hidden again: nobody finds it shown on coming back.
            Secrets::setRevealed(m_field, false);
            sync();
            break;
        case QEvent::ContextMenu:
            // Its menu would offer to copy the text shown.
            if (Secrets::isRevealed(m_field))
                return true;
            break;
        case QEvent::Paint:
        case QEvent::DynamicPropertyChange:
            sync();
            break;
        case QEvent::LanguageChange:
            retext();
            break;
        default:
            break;
        }
        return QAction::eventFilter(watched, event);
    }

private:
    QLineEdit* m_field;
    bool m_texted = false;
    bool m_textsShown = false;
};

/// Gives the eye to each field that comes to hide its text, and hides every shown text of a
/// window that loses the keyboard (a dialog over it, another program).
class EyeWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::Paint:
            if (auto* field = qobject_cast<QLineEdit*>(watched); field && hidesByEcho(field) && !Eye::of(field))
                new Eye(field);
            break;
        case QEvent::WindowDeactivate:
            if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow()) {
                for (QLineEdit* field : window->findChildren<QLineEdit*>())
                    Secrets::setRevealed(field, false);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<EyeWatch> eyeWatch;

} // namespace

void SecretReveal::offer()
{
    Secrets::guardFields();
    if (eyeWatch || !qApp)
        return;
    eyeWatch = new EyeWatch(qApp);
    qApp->installEventFilter(eyeWatch);
    QAccessible::installFactory(secretFieldFactory);
}

void SecretReveal::setEnabled(bool enabled)
{
    offered = enabled;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            if (!enabled)
                Secrets::setRevealed(field, false);
            if (Eye* eye = Eye::of(field))
                eye->sync();
        }
    }
}

bool SecretReveal::isEnabled()
{
    return offered;
}
