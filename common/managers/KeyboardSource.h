// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

#include <QObject>
#include <QStringList>

/**
 * The keyboard as the login screen sees it, whatever display server delivers it: the
 * configured layouts, the active one, switching to the next, and Caps Lock. XKeyboard reads
 * an X server; a host on Wayland gives the keyboard manager a source of its own that reads
 * the keymap the compositor sends. Sources live as long as the process.
 */
class VESTIBULE_COMMON_EXPORT KeyboardSource : public QObject
{
    Q_OBJECT
public:
    ~KeyboardSource() override;

    /// Whether Caps Lock is on now.
    virtual bool capsLockState() const = 0;
    /// The configured layout names ("us", "ru"), in group order; may throw CommonException.
    virtual QStringList getAvailableLayouts() const = 0;
    /// The name of the active layout; empty when it has none. May throw CommonException.
    virtual QString getCurrentLayout() const = 0;
    /// Activates the next layout, cyclically; nothing with fewer than two. May throw CommonException.
    virtual void changeLayout() const = 0;
    /**
     * Whether changeLayout() can switch at all here. A compositor that keeps the keyboard to
     * itself may not let a client switch; the theme then shows the layout without offering a
     * control that does nothing.
     */
    virtual bool canChangeLayout() const;

Q_SIGNALS:
    void capsLockStateChanged(bool lock);
    /// The active layout is now @p layout; sent also when it stayed the same (receivers accept repeats).
    void layoutChanged(const QString& layout);

protected:
    explicit KeyboardSource(QObject* parent = nullptr);
};
