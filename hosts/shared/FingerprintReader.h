// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QList>
#include <QObject>

#include <functional>

/**
 * Whether the machine has a fingerprint reader, as fprintd (on the system bus) tells it, and
 * whether the person at the screen has touched it yet. fprintd is asked once, without waiting:
 * a bus or a daemon that does not answer counts as no reader. Whose fingers are enrolled is not
 * asked (fprintd lets only an administrator ask about another user): PAM's module gives up at
 * once for a user without prints.
 */
class FingerprintReader : public QObject
{
    Q_OBJECT
public:
    explicit FingerprintReader(QObject* parent = nullptr);
    ~FingerprintReader() override;

    /// Calls @p then with whether a reader is there, once fprintd has said (at once after the first time).
    void ask(std::function<void(bool present)> then);
    /// Whether a key, a mouse button or the touch screen was pressed since the screen came.
    bool touched() const { return m_touched; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Known { No, Asking, Present, Absent };
    Known m_known = Known::No;
    QList<std::function<void(bool)>> m_waiting;
    bool m_touched = false;
};
