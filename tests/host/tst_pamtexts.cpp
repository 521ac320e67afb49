// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The texts PAM's modules speak during a password change and while a fingerprint reader waits,
// in the languages Debian ships them in, read from the installed catalogues themselves, are told
// apart as the conversation needs.
#include "GettextCatalogue.h"
#include "PamTexts.h"
#include "ScopedSystemRoot.h"

#include <QFile>
#include <QTest>

using Kind = PamTexts::Kind;
Q_DECLARE_METATYPE(PamTexts::Kind)

class PamTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void modulesTexts_data();
    void modulesTexts();
    void systemLocaleCounts();

private:
    std::unique_ptr<ScopedSystemRoot> m_root;
};

void PamTextsTest::initTestCase()
{
    // The machine's catalogues, seen through a root of the test's own.
    m_root = std::make_unique<ScopedSystemRoot>();
    m_root->makeDir(QStringLiteral("/usr/share"));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/locale"), m_root->filePath(QStringLiteral("/usr/share/locale"))));
}

void PamTextsTest::modulesTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("source"); ///< the module's text; its %s and %d filled in
    QTest::addColumn<Kind>("kind");

    const QList<std::tuple<const char*, const char*, Kind>> texts {
        { "Linux-PAM", "You are required to change your password immediately (administrator enforced).",
            Kind::Announcement },
        { "Linux-PAM", "You are required to change your password immediately (password expired).", Kind::Announcement },
        { "Linux-PAM", "Changing password for %s.", Kind::Announcement },
        { "Linux-PAM", "Current password: ", Kind::Current },
        { "Linux-PAM", "New password: ", Kind::New },
        { "Linux-PAM", "Retype new password: ", Kind::Repeat },
        { "Linux-PAM", "Sorry, passwords do not match.", Kind::Rejection },
        { "Linux-PAM", "Password has been already used. Choose another.", Kind::Rejection },
        { "libpwquality", "BAD PASSWORD: %s", Kind::Rejection },
        { "fprintd", "Place your finger on the fingerprint reader", Kind::Finger },
        { "fprintd", "Swipe your %s across %s", Kind::Finger },
        { "fprintd", "Failed to match fingerprint", Kind::FingerFailed },
        { "fprintd", "Verification timed out", Kind::FingerGone },
        { "Linux-PAM", "Password: ", Kind::Other },
        { "Linux-PAM", "You have new mail.", Kind::Other },
        { "Linux-PAM", "Warning: your password will expire in %d days.", Kind::Other },
        { "Linux-PAM", "Your account has expired; please contact your system administrator.", Kind::Other },
    };
    for (const char* language : { "en", "ru", "de", "fr", "uk", "es" }) {
        for (const auto& [domain, source, kind] : texts) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(language), QLatin1String(source))))
                << QString::fromLatin1(language) << QString::fromLatin1(domain) << QString::fromLatin1(source) << kind;
        }
    }
    QTest::newRow("last login") << QStringLiteral("en") << QString() << QStringLiteral("Last login: Sun Dec 13 on tty1")
                                << Kind::Other;
}

void PamTextsTest::modulesTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, domain);
    QFETCH(QString, source);
    QFETCH(Kind, kind);

    QStringList texts { source };
    if (language != QLatin1String("en")) {
        const GettextCatalogue catalogue(GettextCatalogue::path(language, domain));
        if (catalogue.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no %1 catalogue of %2 is installed").arg(language, domain)));
        // Where the catalogue lacks the text (Spanish lacks some), PAM says it in English.
        const QStringList translated = catalogue.translate(source.toUtf8());
        if (!translated.isEmpty())
            texts = translated;
    }
    const PamTexts prompts({ language + QStringLiteral("_XX.UTF-8") });
    for (QString text : qAsConst(texts)) {
        // As PAM says it: with the account or the reason in it.
        text.replace(QLatin1String("%s"), QLatin1String("anna")).replace(QLatin1String("%d"), QLatin1String("3"));
        QCOMPARE(prompts.classify(text), kind);
    }
    // Only the languages asked for are known: a translation is not mistaken for something else
    // without its catalogue.
    if (kind != Kind::Other && texts.first() != source)
        QCOMPARE(PamTexts().classify(texts.first()), Kind::Other);
}

/// The daemon speaks the system's language, named in /etc/default/locale, whatever the greeter's.
void PamTextsTest::systemLocaleCounts()
{
    m_root->writeFile(QStringLiteral("/etc/default/locale"), "LANG=\"ru_RU.UTF-8\"\n");
    qputenv("LANG", "de_DE.UTF-8");
    const QStringList locales = PamTexts::likelyLocales();
    QVERIFY(locales.contains(QStringLiteral("ru_RU.UTF-8")));
    const PamTexts prompts(locales);
    QCOMPARE(prompts.classify(QStringLiteral("Новый пароль: ")), Kind::New);
}

QTEST_GUILESS_MAIN(PamTextsTest)
#include "tst_pamtexts.moc"
