// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KeyboardSource.h"

KeyboardSource::KeyboardSource(QObject* parent)
    : QObject(parent)
{
}

KeyboardSource::~KeyboardSource() = default;

// The default for sources that allow switching; a source whose compositor forbids it overrides
// this.
bool KeyboardSource::canChangeLayout() const
{
    return true;
}
