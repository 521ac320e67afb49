// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

/**
 * The keys typed into a login screen while it is locked (PAM checks a password, the pause
 * after a failure): held, and played back in order once it unlocks, so that nothing typed is
 * lost and a Tab pressed meanwhile moves on from where the keyboard then is. Keys for other
 * windows (a dialog PAM opened) pass. A login that goes through drops them, and so does the
 * screen forgetting its secrets (sleep, another terminal).
 */
class HeldKeys : public QObject
{
    Q_OBJECT
public:
    explicit HeldKeys(QObject* parent = nullptr);
    ~HeldKeys() override;

    /// From now on the keys of @p window's widgets are held.
    void hold(QWidget* window);
    /// Plays the keys held back to the widget that has the focus, each in turn, and stops holding.
    void release();

public Q_SLOTS:
    /// Forgets the keys held (overwriting what they typed) and stops holding.
    void drop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
    };

    QPointer<QWidget> m_window;
    QList<Key> m_keys;
};
