// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SleepAbilities.h"

#include "nimbdbus.h"

SleepAbilities::SleepAbilities(QObject* parent)
    : QObject(parent)
{
    m_thread.reset(QThread::create([this] {
        Answers answers;
        answers.suspend = dbus_Logind_CanSuspend() > 0;
        answers.hybridSleep = dbus_Logind_CanHybridSleep() > 0;
        answers.hibernate = dbus_Logind_CanHibernate() > 0;
        // Handed over on this object's thread; a destroyed object waits for this one first.
        QMetaObject::invokeMethod(
            this,
            [this, answers] {
                m_answers = answers;
                emit answered();
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

SleepAbilities::~SleepAbilities()
{
    m_thread->wait();
}
