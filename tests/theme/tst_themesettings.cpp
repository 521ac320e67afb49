// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TestFiles.h"
#include "ThemeSettings.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <exception>

namespace
{

/// The background record flattened into one comparable line.
QString describe(const BackgroundSettings& s)
{
    QStringList parts;
    // An absent record prints only "absent"; the parts below are left out.
    if (!s.present)
        return QStringLiteral("absent");
    parts << QStringLiteral("present");
    // Each field appears only when its has-flag is set, so a value the file did not give cannot
    // look like a default. For example, a file with only a path gives "present path=a.png".
    if (s.hasPath)
        parts << QStringLiteral("path=") + s.path;
    if (s.hasKeepProportions)
        parts << QStringLiteral("keep=") + (s.keepProportions ? QStringLiteral("yes") : QStringLiteral("no"));
    if (s.hasColorOverlay) {
        // A given but invalid colour prints as "invalid", which is how out-of-range and
        // wrong-length lists are told apart from an overlay that is left out.
        parts << QStringLiteral("overlay=")
                + (s.colorOverlay.isValid() ? QStringLiteral("%1,%2,%3,%4")
                                                  .arg(s.colorOverlay.red())
                                                  .arg(s.colorOverlay.green())
                                                  .arg(s.colorOverlay.blue())
                                                  .arg(s.colorOverlay.alpha())
                                            : QStringLiteral("invalid"));
    }
    if (s.blur.present) {
        parts << QStringLiteral("blur");
        if (s.blur.hasEnable)
            parts << QStringLiteral("blur.enable=") + (s.blur.enable ? QStringLiteral("yes") : QStringLiteral("no"));
        if (s.blur.hasRadius) {
            // NaN and infinities are spelled out with an explicit sign: +.inf prints as "+inf",
            // .NaN as "nan", and 4.5 as "4.5".
            const double r = s.blur.radius;
            parts << QStringLiteral("blur.radius=")
                    + (std::isnan(r)        ? QStringLiteral("nan")
                            : std::isinf(r) ? (r > 0 ? QStringLiteral("+inf") : QStringLiteral("-inf"))
                                            : QString::number(r));
        }
    }
    if (s.logo.present) {
        parts << QStringLiteral("logo");
        if (s.logo.hasEnable)
            parts << QStringLiteral("logo.enable=") + (s.logo.enable ? QStringLiteral("yes") : QStringLiteral("no"));
        if (s.logo.hasPath)
            parts << QStringLiteral("logo.path=") + s.logo.path;
    }
    // Parts are joined by single spaces, in the fixed order above, so one string comparison checks
    // the whole record.
    return parts.join(QLatin1Char(' '));
}

} // namespace

class ThemeSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void background_data();
    void background();
    void sessionAliases_data();
    void sessionAliases();
    void syntaxErrorNamesLineAndColumnAndKeepsDocument();
    void missingFileThenQuestions();
    void freshObjectHasNothing();
    void defaultThemeSettingsRead();

private:
    QString write(const QByteArray& content);
    QTemporaryDir m_dir;
    // Counts the files written so far; the next one gets the number one higher.
    int m_files = 0;
};

// Each call writes to a new numbered file (settings1.yaml, settings2.yaml, ...), so a second load
// in one test never rereads the first file's path.
QString ThemeSettingsTest::write(const QByteArray& content)
{
    const QString path = m_dir.filePath(QStringLiteral("settings%1.yaml").arg(++m_files));
    TestFiles::write(path, content);
    return path;
}

void ThemeSettingsTest::background_data()
{
    QTest::addColumn<QByteArray>("yaml");
    // The description; a value of the wrong kind is left out as if the file did not give it.
    QTest::addColumn<QString>("expected"); // or "error: <part of yaml-cpp's message>"

    // clang-format off
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral("absent");
    // A document with other keys but no background key gives an absent record.
    QTest::newRow("no background") << QByteArray("other: 1\n") << QStringLiteral("absent");
    // Shows that "yes" and "off" are read as booleans, along with true.
    QTest::newRow("full section")
        << QByteArray("background:\n  path: pictures/wall.jpg\n  keep_proportions: true\n  color_overlay: [10, 20, 30, 128]\n"
                      "  blur:\n    enable: yes\n    radius: 4.5\n  logo:\n    enable: off\n    path: /opt/logo.png\n")
        << QStringLiteral("present path=pictures/wall.jpg keep=yes overlay=10,20,30,128 blur blur.enable=yes "
                          "blur.radius=4.5 logo logo.enable=no logo.path=/opt/logo.png");
    // A keyword is kept as the path text; this record does not treat it in any special way.
    QTest::newRow("default wallpaper keyword") << QByteArray("background:\n  path: nimb-default-modern\n")
                                                 << QStringLiteral("present path=nimb-default-modern");
    // The quoted UTF-8 text comes back unchanged.
    QTest::newRow("unicode path") << QByteArray("background:\n  path: \"фон.png\"\n") << QStringLiteral("present path=фон.png");
    QTest::newRow("overlay of four, half-transparent black") << QByteArray("background:\n  color_overlay: [0, 0, 0, 128]\n")
                                                              << QStringLiteral("present overlay=0,0,0,128");
    // Three components give an opaque colour with alpha 255.
    QTest::newRow("overlay of three is opaque") << QByteArray("background:\n  color_overlay: [0, 0, 0]\n")
                                                << QStringLiteral("present overlay=0,0,0,255");
    // Components outside 0 to 255 leave the overlay given but invalid, as do lists of two or five
    // below.
    QTest::newRow("overlay out of range") << QByteArray("background:\n  color_overlay: [300, 0, 0]\n")
                                          << QStringLiteral("present overlay=invalid");
    QTest::newRow("overlay negative") << QByteArray("background:\n  color_overlay: [0, -1, 0, 10]\n")
                                      << QStringLiteral("present overlay=invalid");
    QTest::newRow("overlay of two") << QByteArray("background:\n  color_overlay: [1, 2]\n")
                                    << QStringLiteral("present overlay=invalid");
    QTest::newRow("overlay of five") << QByteArray("background:\n  color_overlay: [1, 2, 3, 4, 5]\n")
                                     << QStringLiteral("present overlay=invalid");
    // Not a list, or a list of words, and the overlay is left out entirely: no "overlay=" part.
    QTest::newRow("overlay not a list") << QByteArray("background:\n  color_overlay: red\n")
                                        << QStringLiteral("present");
    QTest::newRow("overlay of words") << QByteArray("background:\n  color_overlay: [a, b, c]\n")
                                      << QStringLiteral("present");
    // A blur map with only a radius: "blur.enable" is not printed, since the file did not give it.
    QTest::newRow("blur with only a radius") << QByteArray("background:\n  blur:\n    radius: 7\n")
                                             << QStringLiteral("present blur blur.radius=7");
    // The special floats of YAML, in the case variants given, reach the radius as +inf, -inf and
    // NaN.
    QTest::newRow("blur radius +.inf") << QByteArray("background:\n  blur:\n    radius: +.inf\n")
                                       << QStringLiteral("present blur blur.radius=+inf");
    QTest::newRow("blur radius -.Inf") << QByteArray("background:\n  blur:\n    radius: -.Inf\n")
                                       << QStringLiteral("present blur blur.radius=-inf");
    QTest::newRow("blur radius .NaN") << QByteArray("background:\n  blur:\n    radius: .NaN\n")
                                      << QStringLiteral("present blur blur.radius=nan");
    // A radius that is not a number is left out, but the blur section itself is still present.
    QTest::newRow("blur radius not a number") << QByteArray("background:\n  blur:\n    radius: wide\n")
                                              << QStringLiteral("present blur");
    // "maybe" is not a YAML boolean, so enable is left out.
    QTest::newRow("enable not a boolean") << QByteArray("background:\n  blur:\n    enable: maybe\n")
                                          << QStringLiteral("present blur");
    // 2 is not read as a boolean.
    QTest::newRow("keep_proportions not a boolean") << QByteArray("background:\n  keep_proportions: 2\n")
                                                    << QStringLiteral("present");
    QTest::newRow("path is a map") << QByteArray("background:\n  path:\n    a: b\n") << QStringLiteral("present");
    // logo counts only inside background; a top-level logo key is ignored.
    QTest::newRow("logo at the top level is not seen") << QByteArray("logo:\n  enable: true\nbackground:\n  path: a.png\n")
                                                       << QStringLiteral("present path=a.png");
    // Empty maps still mark blur and logo as present, with no keys.
    QTest::newRow("empty blur and logo maps") << QByteArray("background:\n  blur: {}\n  logo: {}\n")
                                              << QStringLiteral("present blur logo");
    // A scalar background counts as absent, while a sequence in its place below counts as present
    // with no keys.
    QTest::newRow("background is a scalar") << QByteArray("background: plain\n")
                                            << QStringLiteral("absent");
    // Scalar blur or logo values leave even the section word out, unlike the blur sequence below,
    // which prints "blur".
    QTest::newRow("blur is a scalar") << QByteArray("background:\n  blur: 5\n")
                                      << QStringLiteral("present");
    QTest::newRow("logo is a scalar") << QByteArray("background:\n  logo: yes\n")
                                      << QStringLiteral("present");
    QTest::newRow("document is a scalar") << QByteArray("just words\n") << QStringLiteral("absent");
    QTest::newRow("background is a sequence: keys absent") << QByteArray("background:\n  - path\n  - blur\n")
                                                          << QStringLiteral("present");
    QTest::newRow("blur is a sequence: keys absent") << QByteArray("background:\n  blur: [1, 2]\n")
                                                   << QStringLiteral("present blur");
    // A document that is a sequence or a scalar has no background key, so the record is absent.
    QTest::newRow("document is a sequence") << QByteArray("- background\n") << QStringLiteral("absent");
    // clang-format on
}

void ThemeSettingsTest::background()
{
    QFETCH(QByteArray, yaml);
    QFETCH(QString, expected);
    ThemeSettings settings;
    settings.load(write(yaml));
    // A row whose expected text starts with "error: " requires background() to throw. Its message
    // must then contain the text after that 7-character prefix.
    if (expected.startsWith(QLatin1String("error: "))) {
        try {
            settings.background();
            QFAIL("no exception");
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(expected.mid(7)), e.what());
        }
        return;
    }
    // load is expected not to throw for these rows; the whole record is then compared as one line.
    QCOMPARE(describe(settings.background()), expected);
}

void ThemeSettingsTest::sessionAliases_data()
{
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected"); // "type=alias;..." or "error: ..."

    // xfce appears twice, the first time with ru and en aliases and the last time with en alone.
    const QByteArray two = "menu_session_aliases:\n"
                           "  - session_type: xfce\n    alias:\n      ru: Рабочий стол Xfce\n      en: Xfce\n"
                           "  - session_type: plasma\n    alias:\n      en: Plasma desktop\n"
                           "  - session_type: xfce\n    alias:\n      en: Xfce again\n";
    // clang-format off
    QTest::newRow("later entry wins") << two << QStringLiteral("en") << QStringLiteral("plasma=Plasma desktop;xfce=Xfce again");
    // In ru, only the first entry has an alias. The later xfce entry, which lacks ru, does not
    // remove it.
    QTest::newRow("entry without the language is skipped") << two << QStringLiteral("ru") << QStringLiteral("xfce=Рабочий стол Xfce");
    // "EN" does not match "en", so nothing is found.
    QTest::newRow("language compared exactly") << two << QStringLiteral("EN") << QString();
    QTest::newRow("entry without session_type is skipped")
        << QByteArray("menu_session_aliases:\n  - alias:\n      en: Lost\n") << QStringLiteral("en") << QString();
    // A map in place of the sequence gives no aliases.
    QTest::newRow("not a sequence") << QByteArray("menu_session_aliases:\n  xfce: Xfce\n") << QStringLiteral("en") << QString();
    QTest::newRow("absent") << QByteArray("background:\n  path: a\n") << QStringLiteral("en") << QString();
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("en") << QString();
    // An entry whose alias is missing, a scalar, or a map for the language contributes nothing, as
    // does a scalar entry or a sequence as session_type.
    QTest::newRow("entry without alias is left out")
        << QByteArray("menu_session_aliases:\n  - session_type: xfce\n") << QStringLiteral("en")
        << QString();
    QTest::newRow("alias is a scalar")
        << QByteArray("menu_session_aliases:\n  - session_type: xfce\n    alias: Xfce\n") << QStringLiteral("en")
        << QString();
    QTest::newRow("entry is a scalar") << QByteArray("menu_session_aliases:\n  - xfce\n") << QStringLiteral("en")
                                       << QString();
    QTest::newRow("alias text is a map")
        << QByteArray("menu_session_aliases:\n  - session_type: xfce\n    alias:\n      en:\n        x: y\n")
        << QStringLiteral("en") << QString();
    QTest::newRow("session_type is a sequence")
        << QByteArray("menu_session_aliases:\n  - session_type: [a]\n    alias:\n      en: A\n")
        << QStringLiteral("en") << QString();
    // clang-format on
}

void ThemeSettingsTest::sessionAliases()
{
    QFETCH(QByteArray, yaml);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    ThemeSettings settings;
    settings.load(write(yaml));
    if (expected.startsWith(QLatin1String("error: "))) {
        try {
            settings.sessionAliases(language);
            QFAIL("no exception");
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(expected.mid(7)), e.what());
        }
        return;
    }
    // Pairs in the QMap's key order, joined with ';', for example "plasma=Plasma desktop;xfce=Xfce
    // again". No aliases give an empty string, which compares equal to the null QString the rows
    // expect.
    QStringList pairs;
    const QMap<QString, QString> aliases = settings.sessionAliases(language);
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(pairs.join(QLatin1Char(';')), expected);
}

void ThemeSettingsTest::syntaxErrorNamesLineAndColumnAndKeepsDocument()
{
    ThemeSettings settings;
    settings.load(write("background:\n  path: good.png\n"));
    try {
        // An unclosed list and map make the parser fail, and load throws.
        settings.load(write("background:\n  path: [unclosed\n  blur: {\n"));
        QFAIL("no exception");
    } catch (const std::exception& e) {
        // The message must begin with yaml-cpp's location prefix, with a line and a column number.
        QVERIFY2(QString::fromUtf8(e.what()).contains(
                     QRegularExpression(QStringLiteral("^yaml-cpp: error at line \\d+, column \\d+: "))),
            e.what());
    }
    // The earlier document still answers after the failed load.
    QCOMPARE(describe(settings.background()), QStringLiteral("present path=good.png"));
}

void ThemeSettingsTest::missingFileThenQuestions()
{
    ThemeSettings settings;
    // A file that does not exist makes load throw. Afterwards the object answers as one that never
    // loaded anything.
    QVERIFY_EXCEPTION_THROWN(settings.load(m_dir.filePath(QStringLiteral("absent/settings.yaml"))), std::exception);
    QCOMPARE(describe(settings.background()), QStringLiteral("absent"));
    QVERIFY(settings.sessionAliases(QStringLiteral("en")).isEmpty());
}

void ThemeSettingsTest::freshObjectHasNothing()
{
    // A default-constructed object, never loaded: no background, an invalid overlay colour, a zero
    // radius, and no aliases even for an empty language.
    const ThemeSettings settings;
    const BackgroundSettings background = settings.background();
    QVERIFY(!background.present);
    QVERIFY(!background.colorOverlay.isValid());
    QCOMPARE(background.blur.radius, 0.0);
    QVERIFY(settings.sessionAliases(QString()).isEmpty());
}

void ThemeSettingsTest::defaultThemeSettingsRead()
{
    ThemeSettings settings;
    // Reads the settings.yaml shipped with the theme in MODERN_THEME_DIR, so editing that file
    // means updating these expectations too.
    settings.load(QStringLiteral(MODERN_THEME_DIR "/settings.yaml"));
    // The radius prints as "12" because QString::number drops the fraction of a whole number. The
    // logo gives no path, so "logo.path" is missing.
    QCOMPARE(describe(settings.background()),
        QStringLiteral("present path=nimb-default-modern keep=yes overlay=12,16,24,110 blur blur.enable=yes "
                       "blur.radius=12 logo logo.enable=yes"));
    QCOMPARE(settings.sessionAliases(QStringLiteral("ru")).value(QStringLiteral("gnome-xorg")),
        QStringLiteral("GNOME на Xorg"));
}

QTEST_GUILESS_MAIN(ThemeSettingsTest)
#include "tst_themesettings.moc"
