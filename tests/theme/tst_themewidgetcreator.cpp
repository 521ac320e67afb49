// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BaseThemeWidget.h"
#include "Exceptions.h"
#include "GreeterManagers.h"
#include "LocalAuthManager.h"
#include "SystemInfo.h"
#include "TestFiles.h"
#include "ThemeInfo.h"
#include "ThemeWidgetCreator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// TEST_FORMS_DIR is supplied at build time; the form tests below read their .ui files from this
// directory.
const QString formsDir = QStringLiteral(TEST_FORMS_DIR);

// Only loginPlugins and language are set; every other SystemInfo field keeps its default. The
// fixture plug-in reports the language back, and the value "throw" makes its setup fail.
SystemInfo systemInfoWith(const QStringList& plugins, const QString& language = QString())
{
    SystemInfo info;
    info.loginPlugins = plugins;
    info.language = language;
    return info;
}

} // namespace

// Two ways of creating a widget are checked: a theme widget built by the first plug-in named in
// SystemInfo, and a plain QWidget loaded from a .ui form, given either as a path or as an open
// device.
class ThemeWidgetCreatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void loadsPluginAndRunsSetup();
    void onlyTheFirstPluginIsTried();
    void emptyPluginListThrows();
    void unusablePluginsThrowWithNames_data();
    void unusablePluginsThrowWithNames();
    void setupFailurePassesToHost();

    void formFromPath();
    void formResourcesResolveAgainstItsDirectory();
    void formFromOpenFileKeepsFileOpen();
    void formFromPathThrowsForMissingFile();
    void notAFormGivesNull();

private:
    // A new directory is made by init() before each test function; replacing the pointer destroys
    // the previous QTemporaryDir, which removes that directory.
    std::unique_ptr<QTemporaryDir> m_themeDir;
};

// QtTest calls this before every test function, so each test finds
// fixture/RezGreeterTheme.desktop. Its Plugin value "fixture-theme" is what
// loadsPluginAndRunsSetup expects to see again as descriptionPlugin.
void ThemeWidgetCreatorTest::init()
{
    m_themeDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_themeDir->path()).mkdir(QStringLiteral("fixture")));
    QVERIFY(TestFiles::write(m_themeDir->filePath(QStringLiteral("fixture/RezGreeterTheme.desktop")),
        "[RezGreeterTheme]\nGreeter=fixture.ui\nPlugin=fixture-theme\n"));
}

void ThemeWidgetCreatorTest::loadsPluginAndRunsSetup()
{
    // Only this test calls read(); the other tests build the info from the directory alone, and
    // their expected messages still name the theme 'fixture'.
    ThemeInfo info(m_themeDir->filePath(QStringLiteral("fixture")));
    info.read();
    GreeterManagers managers({ new LocalAuthManager(0, QString()) });

    // The fixture plug-in stores what it was given as dynamic properties on the widget. The checks
    // below compare them: the description's path and plug-in name, the managers pointer by address
    // only, the language and the id of the local auth manager. The widget comes back without a
    // parent, so the unique_ptr owns it.
    std::unique_ptr<BaseThemeWidget> widget(ThemeWidgetCreator::create(
        info, systemInfoWith({ QStringLiteral(FIXTURE_THEME_PLUGIN) }, QStringLiteral("ru")), &managers));
    QVERIFY(widget);
    QVERIFY(!widget->parent());
    QCOMPARE(widget->property("descriptionPath").toString(), info.description().path());
    QCOMPARE(widget->property("descriptionPlugin").toString(), QStringLiteral("fixture-theme"));
    QCOMPARE(widget->property("managersAddress").value<quintptr>(), reinterpret_cast<quintptr>(&managers));
    QCOMPARE(widget->property("language").toString(), QStringLiteral("ru"));
    QCOMPARE(widget->property("localAuthId").toString(), QStringLiteral("localAuth"));
    QVERIFY(widget->backgroundPixmap().isNull());

    // The library stays loaded: a second widget from the same plug-in works as well.
    std::unique_ptr<BaseThemeWidget> second(
        ThemeWidgetCreator::create(info, systemInfoWith({ QStringLiteral(FIXTURE_THEME_PLUGIN) }), &managers));
    QVERIFY(second);
}

// loginPlugins is not a fallback chain. When a missing path comes first, create() throws and names
// that path, even though the second entry would load. When the working plug-in comes first, the
// missing second entry is never looked at.
void ThemeWidgetCreatorTest::onlyTheFirstPluginIsTried()
{
    ThemeInfo info(m_themeDir->filePath(QStringLiteral("fixture")));
    const QString missing = m_themeDir->filePath(QStringLiteral("no-such-plugin.so"));
    try {
        // The result is deleted so that a widget returned by mistake is freed before QFAIL leaves
        // the function.
        delete ThemeWidgetCreator::create(
            info, systemInfoWith({ missing, QStringLiteral(FIXTURE_THEME_PLUGIN) }), nullptr);
        QFAIL("fell back to the second plug-in");
    } catch (const CommonException& e) {
        // Only the prefix is compared, because the loader's reason follows it. The full text is
        // printed if the check fails.
        QVERIFY2(e.fullDetails().startsWith(
                     QStringLiteral("'%1' greeter plugine not supported 'fixture' theme. ").arg(missing)),
            qPrintable(e.fullDetails()));
    }

    std::unique_ptr<BaseThemeWidget> widget(
        ThemeWidgetCreator::create(info, systemInfoWith({ QStringLiteral(FIXTURE_THEME_PLUGIN), missing }), nullptr));
    QVERIFY(widget);
}

// A default SystemInfo has an empty plug-in list. create() refuses it with exactly this message,
// and no plug-in is loaded.
void ThemeWidgetCreatorTest::emptyPluginListThrows()
{
    ThemeInfo info(m_themeDir->filePath(QStringLiteral("fixture")));
    try {
        delete ThemeWidgetCreator::create(info, SystemInfo(), nullptr);
        QFAIL("no exception");
    } catch (const CommonException& e) {
        QCOMPARE(e.fullDetails(), QStringLiteral("Login plugins is empty"));
    }
}

// Each row gives a plug-in that cannot be used and a piece of text that must appear in the
// exception's details.
void ThemeWidgetCreatorTest::unusablePluginsThrowWithNames_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("reasonPart");
    // Each reason as Qt's plug-in loader or the creator words it, after the plug-in's name.
    QTest::newRow("missing file") << m_themeDir->filePath(QStringLiteral("absent.so"))
                                  << QStringLiteral("theme. The shared library was not found.");
    // A name without a directory is also handed to the loader, and it fails with the same
    // not-found reason as a missing path.
    QTest::newRow("bare name not installed")
        << QStringLiteral("no-such-theme-for-tests") << QStringLiteral("theme. The shared library was not found.");
    QTest::newRow("library that is not a plug-in")
        << QStringLiteral(FIXTURE_NOT_PLUGIN) << QStringLiteral("theme. Failed to extract plugin meta data");
    // This reason part is compared only as a substring of the details.
    QTest::newRow("plug-in of another interface")
        << QStringLiteral(FIXTURE_OTHER_PLUGIN) << QStringLiteral("nimb-qdm/0.0");
}

void ThemeWidgetCreatorTest::unusablePluginsThrowWithNames()
{
    QFETCH(QString, plugin);
    QFETCH(QString, reasonPart);

    // A text file named like a library must be refused as well.
    QVERIFY(TestFiles::write(m_themeDir->filePath(QStringLiteral("text.so")), "not a library"));

    ThemeInfo info(m_themeDir->filePath(QStringLiteral("fixture")));
    try {
        delete ThemeWidgetCreator::create(info, systemInfoWith({ plugin }), nullptr);
        QFAIL("no exception");
    } catch (const CommonException& e) {
        const QString prefix = QStringLiteral("'%1' greeter plugine not supported 'fixture' theme. ").arg(plugin);
        QVERIFY2(e.fullDetails().startsWith(prefix), qPrintable(e.fullDetails()));
        // The length check requires a reason after the prefix. Without it, a reasonPart that
        // overlaps the prefix's closing "theme. " could match a bare prefix.
        QVERIFY2(e.fullDetails().size() > prefix.size(), "the reason is missing");
        QVERIFY2(e.fullDetails().contains(reasonPart), qPrintable(e.fullDetails()));
    }

    const QString textFile = m_themeDir->filePath(QStringLiteral("text.so"));
    // This runs once in every data row. It checks only the exception's type, not its text.
    QVERIFY_EXCEPTION_THROWN(ThemeWidgetCreator::create(info, systemInfoWith({ textFile }), nullptr), CommonException);
}

// The fixture's setup throws when the language is "throw". The exception reaches the caller as a
// DetailsException whose text is exactly the fixture's own, with no "not supported" prefix added.
void ThemeWidgetCreatorTest::setupFailurePassesToHost()
{
    ThemeInfo info(m_themeDir->filePath(QStringLiteral("fixture")));
    try {
        delete ThemeWidgetCreator::create(
            info, systemInfoWith({ QStringLiteral(FIXTURE_THEME_PLUGIN) }, QStringLiteral("throw")), nullptr);
        QFAIL("no exception");
    } catch (const DetailsException& e) {
        QCOMPARE(e.fullDetails(), QStringLiteral("fixture theme refuses to set up"));
    }
}

// The loaded form has no parent. Its objectName comes from the form's root widget, and its
// children can be found by name.
void ThemeWidgetCreatorTest::formFromPath()
{
    std::unique_ptr<QWidget> form(ThemeWidgetCreator::create(formsDir + QStringLiteral("/simple_form.ui")));
    QVERIFY(form);
    QVERIFY(!form->parent());
    QCOMPARE(form->objectName(), QStringLiteral("simpleForm"));
    QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit")));
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Title"));
}

// The form refers to pictures/face.png by a relative path. The working directory is first shown to
// differ from the form's directory, so a lookup from the working directory cannot succeed by
// chance. A 12×7 pixmap on the label then proves the path was resolved against the form's own
// directory.
void ThemeWidgetCreatorTest::formResourcesResolveAgainstItsDirectory()
{
    QTemporaryDir theme;
    QVERIFY(
        QFile::copy(formsDir + QStringLiteral("/relative_pixmap_form.ui"), theme.filePath(QStringLiteral("form.ui"))));
    QVERIFY(QDir(theme.path()).mkdir(QStringLiteral("pictures")));
    QImage face(12, 7, QImage::Format_ARGB32);
    face.fill(Qt::red);
    QVERIFY(face.save(theme.filePath(QStringLiteral("pictures/face.png"))));

    QVERIFY(QDir::current() != QDir(theme.path()));
    std::unique_ptr<QWidget> form(ThemeWidgetCreator::create(theme.filePath(QStringLiteral("form.ui"))));
    QVERIFY(form);
    auto* label = form->findChild<QLabel*>(QStringLiteral("pictureLabel"));
    QVERIFY(label);
    QVERIFY(label->pixmap(Qt::ReturnByValue).size() == QSize(12, 7));
}

// The file is read to its end before each call, yet both loads succeed, so create() reads the
// device from its start itself. The device is still open afterwards, and closing it stays with the
// caller.
void ThemeWidgetCreatorTest::formFromOpenFileKeepsFileOpen()
{
    QFile file(formsDir + QStringLiteral("/simple_form.ui"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.readAll();
    std::unique_ptr<QWidget> first(ThemeWidgetCreator::create(&file));
    QVERIFY(first);
    QVERIFY(file.isOpen());
    // Read from the start again: the position left by the first load does not matter.
    std::unique_ptr<QWidget> second(ThemeWidgetCreator::create(&file));
    QVERIFY(second);
    QCOMPARE(second->objectName(), QStringLiteral("simpleForm"));
}

// A missing path gives FileNotExistsException. A path that exists but is a directory gives
// OpenFileException, so the two failures can be told apart.
void ThemeWidgetCreatorTest::formFromPathThrowsForMissingFile()
{
    QVERIFY_EXCEPTION_THROWN(
        ThemeWidgetCreator::create(formsDir + QStringLiteral("/absent.ui")), FileNotExistsException);
    QVERIFY_EXCEPTION_THROWN(ThemeWidgetCreator::create(formsDir), OpenFileException);
}

// A malformed form gives null instead of an exception, and formError() holds the reason
// afterwards. The pattern requires the escaped path, then ":line:column: ", then non-space text,
// for example "<path>:3:7: unexpected element".
void ThemeWidgetCreatorTest::notAFormGivesNull()
{
    const QString path = formsDir + QStringLiteral("/not_a_form.ui");
    std::unique_ptr<QWidget> form(ThemeWidgetCreator::create(path));
    QVERIFY(!form);
    // The reason, for the caller to say once, names the file, the line and the column.
    const QString reason = ThemeWidgetCreator::formError();
    QVERIFY2(QRegularExpression(QStringLiteral("^%1:\\d+:\\d+: \\S").arg(QRegularExpression::escape(path)))
                 .match(reason)
                 .hasMatch(),
        qPrintable(reason));
}

QTEST_MAIN(ThemeWidgetCreatorTest)
#include "tst_themewidgetcreator.moc"
