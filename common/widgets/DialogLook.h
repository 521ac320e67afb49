// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

class QDialog;
class QInputDialog;
class QRect;
class QString;

/**
 * How the dialogs and message boxes of the login screen look and where they stand: one look
 * for all of them, dark like the screen, with text that stands out from it, buttons without the
 * platform's icons, and a place that keeps the chosen user's name in view and the dialog inside
 * its monitor. A greeter has no window manager to place or decorate them.
 */
namespace DialogLook
{

/**
 * The style sheet of the look. Every text stands out from what is behind it by 4.5:1 at least:
 * white on the dialogs' grey 8.5:1, on the buttons' blue 5.8:1, an error's light red 4.7:1.
 */
VESTIBULE_COMMON_EXPORT QString styleSheet();

/// Gives @p dialog the look, with no title bar and buttons without icons.
VESTIBULE_COMMON_EXPORT void apply(QDialog* dialog);

/**
 * Moves @p dialog, at its size, to the top middle of @p area (global coordinates), shrinking
 * neither; within the monitor that holds @p area's centre, whatever @p area says. An empty
 * area centres it over its parent's window.
 */
VESTIBULE_COMMON_EXPORT void place(QDialog* dialog, const QRect& area);

/**
 * Shows @p question (PAM's prompt, a message standing above it) in @p dialog as plain text:
 * what comes from outside is never read as markup, which could make the dialog open files.
 */
VESTIBULE_COMMON_EXPORT void setQuestion(QInputDialog* dialog, const QString& question);

} // namespace DialogLook
