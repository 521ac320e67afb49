// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HeldKeys.h"

#include "Secrets.h"

#include <QApplication>
#include <QWidget>

namespace
{

// Enough for anything typed in a pause of a few seconds; a key beyond is not kept.
constexpr int mostKeys = 256;

} // namespace

HeldKeys::HeldKeys(QObject* parent)
    : QObject(parent)
{
    // Found by this name when the screen's secrets are forgotten (Secrets::wipeFields()).
    setObjectName(QStringLiteral("vestibuleHeldKeys"));
}

HeldKeys::~HeldKeys()
{
    drop();
}

void HeldKeys::hold(QWidget* window)
{
    if (m_window)
        return;
    m_window = window;
    // From the next key on: the one that locked the screen (Return in the password field) is
    // still on its way up to the field's parents, which must not keep it to press it again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_window)
                qApp->installEventFilter(this);
        },
        Qt::QueuedConnection);
}

void HeldKeys::release()
{
    if (!m_window)
        return;
    QWidget* window = m_window;
    m_window = nullptr;
    qApp->removeEventFilter(this);
    QList<Key> keys = std::exchange(m_keys, {});
    int sent = 0;
    while (sent < keys.size()) {
        const Key& key = keys.at(sent++);
        // The focus follows each key (Tab moves it), so each goes where the one before left it.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window;
        QKeyEvent event(key.type, key.key, key.modifiers, key.text, key.autoRepeat);
        QCoreApplication::sendEvent(target, &event);
        // A key that locked the screen again (Return: another login) leaves the rest held.
        if (m_window)
            break;
    }
    for (int i = sent; i < keys.size(); ++i)
        m_keys.append(keys.at(i));
    for (Key& key : keys)
        Secrets::wipe(key.text);
}

void HeldKeys::drop()
{
    if (m_window) {
        m_window = nullptr;
        qApp->removeEventFilter(this);
    }
    for (Key& key : m_keys)
        Secrets::wipe(key.text);
    m_keys.clear();
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !m_window || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // Only what goes to the locked screen: a dialog in front of it gets its keys.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_keys.size() < mostKeys)
        m_keys.append({ type, key->key(), key->modifiers(), Secrets::detached(key->text()), key->isAutoRepeat() });
    return true;
}
