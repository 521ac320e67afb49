// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "SessionDescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * The sessions a user may start through greetd, and how each is started: greetd runs the
 * command it is given with /bin/sh -c (its words joined by spaces after "exec", once the
 * profiles are read), with the environment given. Wayland sessions run as they are; an X session runs through a wrapper
 * that brings up its X server ("startx /usr/bin/env" by default) and is left out when the
 * wrapper's program is not installed.
 */
class GreetdSessions
{
public:
    /// What start_session is given for a session.
    struct Launch {
        QStringList command; ///< cmd: words the shell reads back as the session's command line
        QStringList environment; ///< env: NAME=VALUE
        QString problem; ///< why the session cannot start; empty when it can
    };

    /// The wrapper of X sessions when the configuration names none.
    static QString defaultWrapper() { return QStringLiteral("startx /usr/bin/env"); }

    /**
     * Reads the sessions of @p waylandDir and @p xDir; an X session whose name a Wayland session
     * has is left out. @p wrapper (a command line) starts each X session.
     */
    GreetdSessions(const QString& waylandDir, const QString& xDir, const QString& wrapper);

    /// Wayland's first, then X's, each in the order read.
    QList<SessionDescription> sessions() const { return m_sessions; }
    bool contains(const QString& type) const { return m_kinds.contains(type); }
    /// The first Wayland session, else the first X session; empty when there is none.
    QString defaultSession() const;
    /// What the administrator should know (the X sessions left out and why); empty when nothing.
    QString notice() const { return m_notice; }
    /// How the session @p type starts.
    Launch launch(const QString& type) const;

    /// The words of a desktop entry's Exec value, its field codes gone; false in @p ok when it is malformed.
    static QStringList execWords(const QString& exec, bool* ok);
    /// The value of @p key in the [Desktop Entry] group of @p entry, escapes undone; empty when missing.
    static QString entryValue(const QByteArray& entry, const QString& key);
    /// @p word as the shell must read it to get it back whole.
    static QString shellWord(const QString& word);

private:
    struct Kind {
        bool wayland = false;
        QString file; ///< the desktop entry
    };
    void read(const QString& dir, bool wayland);

    QStringList m_wrapper;
    QList<SessionDescription> m_sessions;
    QHash<QString, Kind> m_kinds;
    QString m_notice;
};
