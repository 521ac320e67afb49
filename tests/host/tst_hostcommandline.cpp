// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The options every host takes, read by the one parser both hosts share.
#include "HostCommandLine.h"

#include <QTest>

namespace
{

// Turns Latin-1 literals into the argument list that parse takes.
QStringList words(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromLatin1(text);
    return list;
}

} // namespace

class HostCommandLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedOptions_data();
    void sharedOptions();
};

// parse stays true when only the size is bad; that problem comes from geometry's out parameter
// instead. For example, 99x600 is refused while 100x99999 is kept. On an unknown option parse
// returns false, yet the --theme after it is still read.
void HostCommandLineTest::sharedOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("geometry");
    QTest::addColumn<QString>("problem"); ///< the start of errorText() or of the geometry's problem

    const QString none;
    QTest::newRow("nothing") << QStringList() << true << none << QSize() << none;
    QTest::newRow("theme and size") << words({ "--theme", "/t", "--geometry", "1366x768" }) << true
                                    << QStringLiteral("/t") << QSize(1366, 768) << none;
    // One dash and an = joined value are accepted, like --theme with a separate value.
    QTest::newRow("one dash, = value") << words({ "-theme=/t", "-geometry", "100x99999" }) << true
                                       << QStringLiteral("/t") << QSize(100, 99999) << none;
    QTest::newRow("size too small") << words({ "--geometry", "99x600" }) << true << none << QSize()
                                    << QStringLiteral("--geometry wants WIDTHxHEIGHT");
    QTest::newRow("size not a size") << words({ "--geometry", "big" }) << true << none << QSize()
                                     << QStringLiteral("--geometry wants WIDTHxHEIGHT");
    QTest::newRow("unknown option, the rest kept")
        << words({ "--bogus", "--theme", "/t" }) << false << QStringLiteral("/t") << QSize()
        << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("value missing") << words({ "--theme" }) << false << none << QSize()
                                   << QStringLiteral("Missing value");
}

void HostCommandLineTest::sharedOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, parsed);
    QFETCH(QString, theme);
    QFETCH(QSize, geometry);
    QFETCH(QString, problem);

    HostCommandLine line(QStringLiteral("host"), QStringLiteral("A host."));
    // Theme and geometry are checked after a failed parse too. With a missing value, the theme
    // stays empty.
    QCOMPARE(line.parse(arguments), parsed);
    QCOMPARE(line.themeDir(), theme);
    QString geometryProblem;
    QCOMPARE(line.geometry(&geometryProblem), geometry);
    // When parsing worked, the only problem can be the size's. Otherwise errorText carries the
    // problem, and a row's text must begin it.
    const QString said = parsed ? geometryProblem : line.errorText();
    QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.startsWith(problem), qPrintable(said));
    // The help text needs no application object and names every shared option.
    for (const char* option : { "--theme DIR", "--plugin NAME", "--geometry WxH", "-h, --help", "--version" })
        QVERIFY(line.helpText().contains(QLatin1String(option)));
}

// No application object is created, so parse, geometry and helpText all run without one.
QTEST_APPLESS_MAIN(HostCommandLineTest)
#include "tst_hostcommandline.moc"
