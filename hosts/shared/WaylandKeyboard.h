// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "KeyboardSource.h"

#include <QHash>
#include <QStringList>

#include <memory>

struct wl_display;

/**
 * The keyboard of a Wayland seat, as the compositor describes it to the greeter: the keymap
 * it sends (read with xkbcommon) names the layouts, and its modifier events say which layout
 * is active and whether Caps Lock is on. It listens on Qt's own connection, on an event queue
 * of its own, so it hears exactly what the greeter's windows hear: a compositor tells only
 * the client that has the keyboard focus.
 *
 * Switching goes through the compositor, which owns the keyboard: sway's IPC where the
 * greeter runs in sway (SWAYSOCK), nowhere else.
 */
class WaylandKeyboard : public KeyboardSource
{
    Q_OBJECT
public:
    /// Listens on the connection Qt's wayland platform opened; nothing is heard without one.
    WaylandKeyboard();
    ~WaylandKeyboard() override;

    /// Whether the seat could be reached on Qt's connection.
    bool isConnected() const;

    bool capsLockState() const override;
    QStringList getAvailableLayouts() const override;
    QString getCurrentLayout() const override;
    void changeLayout() const override;
    bool canChangeLayout() const override;

    /**
     * The short layout names ("us", "ru") of a keymap's groups from their descriptions
     * ("English (US)", the only name a compiled keymap keeps), as xkeyboard-config's registry
     * in @p xkbRoot (the system's when empty) has them.
     */
    static QStringList layoutNames(const QStringList& descriptions, const QString& xkbRoot = QString());

private:
    struct Wayland;
    void dispatch();
    void keymapArrived(int fd, unsigned size);
    void modifiersArrived(unsigned depressed, unsigned latched, unsigned locked, unsigned group);

    std::unique_ptr<Wayland> m_wayland;
    QStringList m_layouts;
    int m_group = 0;
    bool m_capsLock = false;
    QString m_switchSocket; ///< the compositor's IPC socket that switches layouts
};
