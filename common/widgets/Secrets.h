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
 */
VESTIBULE_COMMON_EXPORT void wipeField(QLineEdit* field);
/// Wipes every secret field (hidden echo, or kept as secret) of @p window and of its children.
VESTIBULE_COMMON_EXPORT void wipeFields(QWidget* window);
/**
 * Treats @p field's text as a secret whatever its echo mode (an answer typed in view, such as
 * a one-time code): guarded as the hidden fields are and wiped with them. Assistive technology
 * still reads it, as it is on screen.
 */
VESTIBULE_COMMON_EXPORT void keepAsSecret(QLineEdit* field);

/**
 * From now on every line edit of the application that holds a secret keeps it in pages locked
 * in RAM, as its own copy, and what a shorter text leaves behind in its buffer is overwritten at
 * once. Fields that hide their text tell neither input methods nor assistive technology what
 * they hold: their role, name and length only, and of the keys typed into them only those that
 * type nothing (Tab, Return, BackSpace, arrows). Safe to call more than once; the first call
 * installs the watch for the whole process.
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
