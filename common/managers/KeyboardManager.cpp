// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KeyboardManager.h"

#include "Exceptions.h"
#include "XKeyboard.h"

#include <cstdio>

const QString KeyboardManager::ID = QStringLiteral("keyboard");

KeyboardManager::KeyboardManager(KeyboardSource* keyboard, QObject* parent)
    : QObject(parent)
    , Manager(ID)
    , m_keyboard(keyboard)
{
    // The source's two signals are forwarded straight to this object's signals of the same
    // signature, so themes hear of layout and Caps Lock changes without this class keeping either
    // value.
    connect(m_keyboard, &KeyboardSource::layoutChanged, this, &KeyboardManager::layoutChanged);
    connect(m_keyboard, &KeyboardSource::capsLockStateChanged, this, &KeyboardManager::capsLockStateChanged);
}

// The cast requires XKeyboard to derive from KeyboardSource; the X keyboard is then handled
// exactly like any other source.
KeyboardManager::KeyboardManager(XKeyboard* keyboard, QObject* parent)
    : KeyboardManager(static_cast<KeyboardSource*>(keyboard), parent)
{
}

KeyboardManager::~KeyboardManager() = default;

namespace
{

/// The themes call in here from button clicks and timers, where nothing may be thrown.
void reportKeyboardFailure(const DetailsException& error)
{
    // A function-local static, so only the first failure in the whole process is printed,
    // whichever method met it; later failures pass silently.
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "nimb-qdm: the keyboard layout cannot be read: %s\n", qUtf8Printable(error.fullDetails()));
    }
}

} // namespace

QString KeyboardManager::getCurrentLayout() const
{
    try {
        return m_keyboard->getCurrentLayout();
    } catch (const DetailsException& error) {
        reportKeyboardFailure(error);
        // An empty name is also what a source with no active layout returns, so callers cannot
        // tell a failure from "no layout".
        return QString();
    }
}

void KeyboardManager::changeLayout() const
{
    try {
        m_keyboard->changeLayout();
    } catch (const DetailsException& error) {
        reportKeyboardFailure(error);
    }
}
bool KeyboardManager::capsLockState() const
{
    // Unlike the two methods above, this and canChangeLayout() call the source without a try
    // block.
    return m_keyboard->capsLockState();
}

bool KeyboardManager::canChangeLayout() const
{
    return m_keyboard->canChangeLayout();
}
