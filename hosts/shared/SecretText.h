// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QString>

#include <cstddef>

/**
 * A secret a backend keeps for the length of a login (the password for a later prompt, the
 * answers of a password change): held in pages of its own, locked in RAM and left out of core
 * files, and overwritten when it is replaced, wiped or destroyed.
 */
class SecretText
{
public:
    SecretText() = default;
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    /// Keeps a copy of @p text; the caller wipes its own.
    void assign(const QString& text);
    /// The text, read where it is kept: valid until the next assign() or wipe(). Copies of it
    /// share that memory; what must outlive it takes Secrets::detached() of it.
    QString view() const;
    bool isEmpty() const { return m_length == 0; }
    void wipe();

private:
    void release();

    QChar* m_data = nullptr;
    std::size_t m_capacity = 0; ///< in characters
    int m_length = 0;
};
