// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

#include <cstddef>

class QByteArray;
class QLineEdit;
class QString;
class QWidget;

/**
 * How the greeter handles what users type in secret: passwords, one-time codes, PAM answers.
 * Every user of the machine types a password into this one process, so a secret is overwritten
 * where it lies as soon as its round ends, the field that holds it lives in pages that never
 * reach swap, and nothing of it is left behind in memory that is freed or given back.
 */
namespace Secrets
{

/**
 * Overwrites the characters of @p text where they lie, in every string that shares them, then
 * empties it. Call it only when no sharer needs the text any more. Literals are left alone.
 */
VESTIBULE_COMMON_EXPORT void wipe(QString& text);
/**
 * A copy of @p text in a buffer of its own, to hand a secret out of a field: the field's own
 * buffer can then be overwritten without touching what a receiver still holds (a queued
 * signal, a backend). Freed, the copy is overwritten by the greeter's allocator.
 */
VESTIBULE_COMMON_EXPORT QString detached(const QString& text);
/// The same for bytes (an answer already encoded for PAM).
VESTIBULE_COMMON_EXPORT void wipe(QByteArray& bytes);
/**
 * Overwrites @p field's text in place, then empties it and overwrites its undo history, which
 * keeps every character ever typed: QLineEdit keeps its text in one string. A string a caller
 * gave the field with setText() and still shares is the caller's: it is let go, not overwritten.
 * A text shown at the user's request is hidden again: the next round starts hidden.
 */
VESTIBULE_COMMON_EXPORT void wipeField(QLineEdit* field);
/**
 * Wipes every secret field (hidden echo, shown on request, or kept as secret) of @p window and
 * of its children, and drops the keys a theme holds for the window while a login locks it.
 */
VESTIBULE_COMMON_EXPORT void wipeFields(QWidget* window);
/**
 * Treats @p field's text as a secret whatever its echo mode (an answer typed in view, such as
 * a one-time code): guarded as the hidden fields are and wiped with them. Assistive technology
 * still reads it, as it is on screen.
 */
VESTIBULE_COMMON_EXPORT void keepAsSecret(QLineEdit* field);

/**
 * Shows @p field's hidden text, or hides it again, at its user's request. Shown, the text stays
 * a secret for every guard of this namespace: input methods and assistive technology learn no
 * more of it than while it was hidden, nothing of it can be dragged away, and it is wiped with
 * the hidden fields. Hidden again, the field gets back the echo mode it had. A field that never
 * hid its text is left alone. A caller that sets the echo mode of a field itself hides its text
 * first.
 */
VESTIBULE_COMMON_EXPORT void setRevealed(QLineEdit* field, bool revealed);
/// Whether @p field shows, at its user's request, a text it otherwise hides.
VESTIBULE_COMMON_EXPORT bool isRevealed(const QLineEdit* field);

/**
 * From now on every line edit of the application that holds a secret keeps it in pages locked
 * in RAM, as its own copy, and what a shorter text leaves behind in its buffer is overwritten at
 * once. Fields that hide their text tell neither input methods nor assistive technology what
 * they hold: their role, name and length only, and of the keys typed into them only those that
 * type nothing (Tab, Return, BackSpace, arrows). A text shown at its user's request never
 * reaches the clipboard or the selection. Safe to call more than once; the first call installs
 * the watch for the whole process.
 */
VESTIBULE_COMMON_EXPORT void guardFields();

/**
 * Overwrites the unused stack below the caller, where a library it called may have built a
 * message around a secret (LightDM's library builds each answer on its stack).
 */
VESTIBULE_COMMON_EXPORT void scrubStack();

/**
 * Keeps the pages of [@p data, @p data + @p size) in RAM. Locks are counted per page, so two
 * secrets on one page keep it locked until both are unlocked. False when the kernel refuses
 * (the locked-memory limit); the secret is still overwritten when it goes.
 */
VESTIBULE_COMMON_EXPORT bool lockPages(const void* data, std::size_t size);
/// Gives back one lock of each page of the range locked with lockPages().
VESTIBULE_COMMON_EXPORT void unlockPages(const void* data, std::size_t size);

} // namespace Secrets
