// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <thread>
#include <utility>

namespace OffThread
{

/**
 * Runs @p work on a detached thread of its own and gives what it returns to @p deliver on the
 * application's thread, unless @p receiver is gone by then. For questions that may never be
 * answered (a user database, a service on the system bus, a home directory on a server): the
 * thread waiting for one is left behind, never the screen or the program's end. @p work must
 * not use @p receiver.
 */
template<typename Work, typename Deliver>
void run(QObject* receiver, Work work, Deliver deliver)
{
    QPointer<QObject> guard(receiver);
    std::thread([guard, work = std::move(work), deliver = std::move(deliver)]() mutable {
        auto result = work();
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [guard, deliver = std::move(deliver), result = std::move(result)]() mutable {
                if (guard)
                    deliver(std::move(result));
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace OffThread
