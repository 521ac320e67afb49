// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>
#include <QStringList>

/// xdotool on the test's X server: the keys a user presses and the windows they see.
namespace XdoTool
{

/// Runs xdotool quietly with @p arguments; true when it succeeded.
bool run(const QStringList& arguments);
/// The title of the window that has the keyboard; empty when none has it.
QString keyboardWindow();
/// Waits until a window titled @p title shows; false after @p timeoutMs.
bool waitForWindow(const QString& title, int timeoutMs = 15000);

} // namespace XdoTool
