// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "Manager.h"
#include "vestibule_common_export.h"

#include <QObject>

class KeyboardSource;
class XKeyboard;

/// The greeter manager through which themes reach the keyboard layout and Caps Lock.
class VESTIBULE_COMMON_EXPORT KeyboardManager : public QObject, public Manager
{
    Q_OBJECT
public:
    static const QString ID; ///< "keyboard"

    /// @p keyboard is not owned; it is the host's source for the display server it runs on.
    explicit KeyboardManager(KeyboardSource* keyboard, QObject* parent = nullptr);
    /// The X server's keyboard; kept for hosts built against the X11-only manager.
    explicit KeyboardManager(XKeyboard* keyboard, QObject* parent = nullptr);
    ~KeyboardManager() override;

    /// The active layout; empty (reported once on standard error) when it cannot be read.
    QString getCurrentLayout() const;
    /// The next layout; nothing (reported once) when the layouts cannot be read.
    void changeLayout() const;
    /// Whether Caps Lock is on now.
    bool capsLockState() const;
    /// Whether changeLayout() can switch here; false where the compositor keeps that to itself.
    bool canChangeLayout() const;

Q_SIGNALS:
    /// The keyboard layout in use changed to @p layout ("us", "ru").
    void layoutChanged(const QString& layout);
    /// Caps Lock was turned on or off.
    void capsLockStateChanged(bool lock);

private:
    KeyboardSource* const m_keyboard;
};
