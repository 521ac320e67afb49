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
 *
 * The machine does not go to sleep before the screen has been left: a delay inhibitor of
 * logind's, held while awake, is given back only once every receiver of screenLeft() has
 * wiped what was typed, so a hibernation image never holds a password.
 */
class LogindWatcher : public QObject
{
    Q_OBJECT
public:
    explicit LogindWatcher(QObject* parent = nullptr);
    ~LogindWatcher() override;

Q_SIGNALS:
    /// Connected directly: the receivers wipe the secrets before this object lets sleep go on.
    void screenLeft();

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
    void onSeatChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    /// Asks logind for a delay inhibitor of sleep, unless one is held or on its way.
    void holdSleep();
    /// Gives the inhibitor back: logind lets the machine sleep once it is closed.
    void releaseSleep();

    int m_sleepInhibitor = -1; ///< logind's delay inhibitor, a descriptor of our own
    int m_requests = 0; ///< inhibitors asked for so far
    int m_awaited = 0; ///< the request whose answer is awaited, 0 for none: older answers are dropped
};
