// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

/**
 * Tells what a text of the PAM conversation is about where the greeter must do more than show
 * it: a password that has to change, a fingerprint reader that waits. PAM speaks in the language
 * of the process that runs it (the display manager's, the system's locale), so each text is
 * compared with the modules' own texts in the installed catalogues (Linux-PAM, libpwquality,
 * fprintd) for the system's language, the greeter's and English; their "%s" and "%d" stand for
 * anything. GUI-free.
 */
class PamTexts
{
public:
    enum class Kind {
        Other, ///< nothing to do with a password change
        Announcement, ///< the password must change now; the account whose password changes
        Current, ///< the prompt for the current password
        New, ///< the prompt for the new password
        Repeat, ///< the prompt to type the new password again
        Rejection, ///< the new password was refused (too weak, used before, not the same twice)
        Finger, ///< a fingerprint reader waits for a finger (or for it again, after a bad scan)
        FingerFailed, ///< a scan did not match; the reader may wait again
        FingerGone, ///< the reader stopped waiting (it timed out)
    };

    /// Whether @p kind is about the fingerprint reader.
    static bool isFinger(Kind kind)
    {
        return kind == Kind::Finger || kind == Kind::FingerFailed || kind == Kind::FingerGone;
    }

    /// English only.
    PamTexts();
    /**
     * The texts of each of @p locales ("ru_RU.UTF-8", "de"), looked up in the catalogues under
     * the system's locale directory, and English.
     */
    explicit PamTexts(const QStringList& locales);

    Kind classify(const QString& text) const;

    /**
     * The languages PAM may speak here: the system's (LANG of /etc/default/locale), the
     * greeter's own (LC_ALL, LC_MESSAGES or LANG) and, always, English.
     */
    static QStringList likelyLocales();
    /// The texts of likelyLocales(), read when first asked for and kept while the program runs.
    static const PamTexts& likely();

private:
    struct Pattern {
        QRegularExpression expression;
        Kind kind;
    };
    void add(const QString& text, Kind kind);

    QList<Pattern> m_patterns;
};
