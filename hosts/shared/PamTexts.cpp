// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PamTexts.h"

#include "GettextCatalogue.h"
#include "SystemPaths.h"

#include <QFile>
#include <QHash>

#include <memory>
#include <vector>

namespace
{

using Kind = PamTexts::Kind;

/// A module's text in its source language, and what it says.
struct Source {
    // The gettext domain of the module that prints the text; with a locale directory it names the
    // catalogue file that holds the text's translations.
    const char* domain;
    // The text exactly as the module's source writes it: the key looked up in the catalogue, and
    // the English pattern itself.
    const char* text;
    Kind kind;
};

// The texts of pam_unix, pam_pwhistory and pam_pwquality that take part in a password change,
// as their sources write them; the catalogues give them in every other language.
const Source sources[] = {
    { "Linux-PAM", "You are required to change your password immediately (administrator enforced).",
        Kind::Announcement },
    { "Linux-PAM", "You are required to change your password immediately (password expired).", Kind::Announcement },
    { "Linux-PAM", "You are required to change your password immediately (password aged).", Kind::Announcement },
    { "Linux-PAM", "You are required to change your password immediately (root enforced)", Kind::Announcement },
    { "Linux-PAM", "Changing password for %s.", Kind::Announcement },
    { "Linux-PAM", "Current password: ", Kind::Current },
    { "Linux-PAM", "Current %s password: ", Kind::Current },
    { "Linux-PAM", "(current) UNIX password: ", Kind::Current },
    { "Linux-PAM", "New password: ", Kind::New },
    { "Linux-PAM", "New %s password: ", Kind::New },
    { "Linux-PAM", "Retype new password: ", Kind::Repeat },
    { "Linux-PAM", "Retype new %s password: ", Kind::Repeat },
    { "Linux-PAM", "Retype %s", Kind::Repeat },
    { "Linux-PAM", "Sorry, passwords do not match.", Kind::Rejection },
    { "Linux-PAM", "Password has been already used. Choose another.", Kind::Rejection },
    { "Linux-PAM", "Password has been already used.", Kind::Rejection },
    { "Linux-PAM", "You must choose a longer password.", Kind::Rejection },
    { "Linux-PAM", "You must choose a shorter password.", Kind::Rejection },
    { "Linux-PAM", "Password unchanged", Kind::Rejection },
    { "Linux-PAM", "No password has been supplied.", Kind::Rejection },
    { "libpwquality", "BAD PASSWORD: %s", Kind::Rejection },
    // pam_fprintd: the finger asked for (the finger's and the reader's names in the "%s"), the
    // reader's hints after a bad scan, a failed match and the end of the wait.
    { "fprintd", "Place your finger on the fingerprint reader", Kind::Finger },
    { "fprintd", "Swipe your finger across the fingerprint reader", Kind::Finger },
    { "fprintd", "Place your finger on %s", Kind::Finger },
    { "fprintd", "Swipe your finger across %s", Kind::Finger },
    { "fprintd", "Place your %s on %s", Kind::Finger },
    { "fprintd", "Swipe your %s across %s", Kind::Finger },
    { "fprintd", "Swipe was too short, try again", Kind::Finger },
    { "fprintd", "Your finger was not centered, try swiping your finger again", Kind::Finger },
    { "fprintd", "Remove your finger, and try swiping your finger again", Kind::Finger },
    { "fprintd", "Place your finger on the reader again", Kind::Finger },
    { "fprintd", "Your finger was not centered, try placing your finger again", Kind::Finger },
    { "fprintd", "Remove your finger, and try placing your finger again", Kind::Finger },
    { "fprintd", "Failed to match fingerprint", Kind::FingerFailed },
    { "fprintd", "Verification timed out", Kind::FingerGone },
};

/// A text as a pattern: the module's "%s" and "%d" match anything; the spaces round it do not count.
QRegularExpression patternOf(const QString& text)
{
    // Matches "%s", "%d" and positional forms such as "%1$s". Example: "Current %s password: " is
    // trimmed to "Current %s password:" and becomes the escaped "Current ", then ".*", then the
    // escaped " password:".
    static const QRegularExpression placeholder(QStringLiteral("%(?:\\d+\\$)?[sd]"));
    QString pattern;
    int from = 0;
    const QString trimmed = text.trimmed();
    // Each placeholder closes the literal run before it. That run is escaped so that its dots and
    // parentheses, as in "(password expired).", match only themselves.
    for (auto match = placeholder.globalMatch(trimmed); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        pattern += QRegularExpression::escape(trimmed.mid(from, next.capturedStart() - from)) + QStringLiteral(".*");
        from = next.capturedEnd();
    }
    // The text after the last placeholder, or the whole text when it has none.
    pattern += QRegularExpression::escape(trimmed.mid(from));
    // Anchored, so a PAM text must equal a module text as a whole, not merely contain it.
    // DotMatchesEverythingOption lets ".*" also cross line breaks in what was substituted.
    return QRegularExpression(
        QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// With no locales only the source texts of the table are added.
PamTexts::PamTexts()
    : PamTexts(QStringList())
{
}

PamTexts::PamTexts(const QStringList& locales)
{
    // Each catalogue path is opened once per construction and shared by every source of its
    // domain. The map points into owned, which keeps the catalogues alive until the constructor
    // returns.
    QHash<QString, GettextCatalogue*> catalogues;
    std::vector<std::unique_ptr<GettextCatalogue>> owned;
    for (const Source& source : sources) {
        // The source text always goes in first, so English is recognised whatever the locales.
        add(QString::fromUtf8(source.text), source.kind);
        for (const QString& locale : locales) {
            // One locale may give several directories; each directory's catalogue adds its own
            // translations.
            for (const QString& directory : GettextCatalogue::localeDirectories(locale)) {
                const QString path = GettextCatalogue::path(directory, QString::fromLatin1(source.domain));
                auto found = catalogues.constFind(path);
                if (found == catalogues.constEnd()) {
                    owned.push_back(std::make_unique<GettextCatalogue>(path));
                    found = catalogues.insert(path, owned.back().get());
                }
                // Every translation the catalogue returns is added with the kind of its source.
                for (const QString& text : (*found)->translate(source.text))
                    add(text, source.kind);
            }
        }
    }
}

void PamTexts::add(const QString& text, Kind kind)
{
    // A blank translation would become an empty anchored pattern. That pattern would match a blank
    // PAM message and give it this source's kind.
    if (text.trimmed().isEmpty())
        return;
    m_patterns << Pattern { patternOf(text), kind };
}

PamTexts::Kind PamTexts::classify(const QString& text) const
{
    // Trimmed the way patternOf trims the module texts, so the trailing space of "New password: "
    // matters on neither side.
    const QString trimmed = text.trimmed();
    // The first pattern that matches decides, in the order of the table. A text no pattern
    // matches, such as another module's prompt, is Other.
    for (const Pattern& pattern : m_patterns) {
        if (pattern.expression.match(trimmed).hasMatch())
            return pattern.kind;
    }
    return Kind::Other;
}

QStringList PamTexts::likelyLocales()
{
    QStringList locales;
    QFile system(SystemPaths::resolve(QStringLiteral("/etc/default/locale")));
    if (system.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!system.atEnd()) {
            const QString line = QString::fromUtf8(system.readLine()).trimmed();
            // A line LANG="de_DE.UTF-8" gives de_DE.UTF-8: the five characters of "LANG=" are cut
            // off and the quotes removed. A missing or unreadable file adds nothing.
            if (line.startsWith(QLatin1String("LANG=")))
                locales << line.mid(5).remove(QLatin1Char('"'));
        }
    }
    // Only the first variable that is set counts: LC_ALL before LC_MESSAGES before LANG.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            locales << value;
            break;
        }
    }
    // C and POSIX are not looked up; English comes from the source texts that every PamTexts adds
    // anyway. removeDuplicates keeps the first of each locale, so one shared by the system and the
    // greeter is read once.
    locales.removeAll(QStringLiteral("C"));
    locales.removeAll(QStringLiteral("POSIX"));
    locales.removeDuplicates();
    return locales;
}

const PamTexts& PamTexts::likely()
{
    // Built on the first call. Later changes to the environment or to /etc/default/locale are not
    // seen.
    static const PamTexts prompts(likelyLocales());
    return prompts;
}
