// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QObject>
#include <QThread>

#include <memory>

/**
 * Which ways to sleep logind lets the login screen offer, asked on a thread of its own: a logind
 * that answers slowly or not at all (each question waits up to a second) never holds up the
 * screen, which offers sleep once the answers are in.
 */
class SleepAbilities : public QObject
{
    Q_OBJECT
public:
    struct Answers {
        bool suspend = false;
        bool hybridSleep = false;
        bool hibernate = false;
        bool canSleep() const { return suspend || hybridSleep; }
    };

    /// Starts asking at once; answered() follows on this object's thread.
    explicit SleepAbilities(QObject* parent = nullptr);
    /// Waits for questions still out: logind never takes longer than its reply timeout.
    ~SleepAbilities() override;

    /// What logind has answered; nothing can be done before it has.
    Answers answers() const { return m_answers; }

Q_SIGNALS:
    void answered();

private:
    Answers m_answers;
    std::unique_ptr<QThread> m_thread;
};
