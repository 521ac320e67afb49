// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

/**
 * The eye at the end of every field that hides a secret: a button, and the key Alt+P while the
 * field has the focus, that shows what was typed and hides it again. Shown, the text is still
 * guarded as a secret (see Secrets::setRevealed()). It is hidden again when the field is wiped
 * (the round ended, another user was chosen), when the field leaves the screen and when its
 * window loses the keyboard.
 */
namespace SecretReveal
{

/**
 * From now on every line edit of the application that hides its text carries the eye, from the
 * moment it is shown or gets the focus. Safe to call more than once; the first call installs the
 * watch for the whole process. Calls Secrets::guardFields().
 */
VESTIBULE_COMMON_EXPORT void offer();

/**
 * Whether the eye is offered (it is unless a theme turns it off): off, every field hides its
 * text again and its eye goes, also on fields already on screen.
 */
VESTIBULE_COMMON_EXPORT void setEnabled(bool enabled);

/// Whether the eye is offered.
VESTIBULE_COMMON_EXPORT bool isEnabled();

} // namespace SecretReveal
