// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QObject>
#include <QVariantMap>

/**
 * Tells when the screen stops facing its user, from logind on the system bus: the machine
 * is about to sleep (PrepareForSleep), or the seat shows another session (its ActiveSession
 * changes away from this greeter's, a switch to another virtual terminal). Without a system
 * bus it never says anything.
 */
class LogindWatcher : public QObject
{
    Q_OBJECT
public:
    explicit LogindWatcher(QObject* parent = nullptr);

Q_SIGNALS:
    void screenLeft();

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
    void onSeatChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};
