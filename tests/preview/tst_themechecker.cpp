// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TestFiles.h"
#include "ThemeChecker.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{

/// One change to a copy of the default theme.
struct Edit {
    // Kind decides which byte arrays brokenThemeGivesOneLineEach reads: Remove uses neither, Write
    // uses only to, and Replace uses both from and to.
    enum Kind { Remove, Write, Replace };
    Kind kind;
    // The path is relative to the root of the theme copy and is joined with
    // QTemporaryDir::filePath, so it may name a file in a subdirectory, as "icons/reboot.svg"
    // does.
    QString file;
    QByteArray from; ///< Replace: the text to change, which must be there
    QByteArray to; ///< Write: the whole content; Replace: the new text
};
using Edits = QVector<Edit>;

// These three helpers build an Edit by aggregate initialisation, leaving any byte array the kind
// does not use empty, and take the file name as Latin-1.
Edit removed(const char* file)
{
    return { Edit::Remove, QLatin1String(file), {}, {} };
}
Edit written(const char* file, const QByteArray& content)
{
    return { Edit::Write, QLatin1String(file), {}, content };
}
Edit replaced(const char* file, const QByteArray& from, const QByteArray& to)
{
    return { Edit::Replace, QLatin1String(file), from, to };
}

} // namespace

// Registering Edits with the meta-type system lets QTest::addColumn<Edits> and QFETCH carry a
// whole list of edits in one data cell.
Q_DECLARE_METATYPE(Edits)

class ThemeCheckerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows cover the two theme directories known to the build and the same themes as they sit in
    // the source tree, and each one must pass unchanged.
    void defaultThemesAreFine_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::newRow("modern") << QStringLiteral(MODERN_THEME_DIR);
        QTest::newRow("modern-generic") << QStringLiteral(MODERN_GENERIC_THEME_DIR);
        // What a theme author finds in a fresh clone, before anything is built.
        QTest::newRow("modern in the source tree") << QStringLiteral(SOURCE_THEMES_DIR "/modern");
        QTest::newRow("modern-generic in the source tree") << QStringLiteral(SOURCE_THEMES_DIR "/modern-generic");
    }

    void defaultThemesAreFine()
    {
        QFETCH(QString, dir);
        // Comparing with an empty list, rather than testing isEmpty, makes a failure print every
        // unexpected message that check returned.
        QCOMPARE(ThemeChecker::check(dir), QStringList());
    }

    // Each row pairs the edits made, in order, to a fresh copy of the modern theme with the exact
    // list check must return; the list's order is the checker's own, not the order of the edits.
    void brokenThemeGivesOneLineEach_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("missing description")
            << Edits { removed("RezGreeterTheme.desktop") }
            << QStringList { QStringLiteral("RezGreeterTheme.desktop: the file is missing") };
        QTest::newRow("unknown plug-in")
            << Edits { replaced("RezGreeterTheme.desktop", "Plugin=standard-theme", "Plugin=fancy-theme") }
            << QStringList { QStringLiteral("RezGreeterTheme.desktop: unknown plug-in 'fancy-theme' (expected "
                                            "standard-theme, generic-theme or the absolute path of a plug-in file)") };
        // The replacement opens a flow sequence with '[' and never closes it, so the YAML parser
        // stops with a syntax error and no other message is expected.
        QTest::newRow("yaml syntax error")
            << Edits { replaced("settings.yaml", "keep_proportions: true", "keep_proportions: [true") }
            << QStringList { QStringLiteral("settings.yaml:56:3: syntax error: end of sequence flow not found") };
        // Each wrong value gets its line, and costs that value only.
        QTest::newRow("aliases of the wrong kind")
            << Edits { replaced("settings.yaml", "ru: GNOME\n", "ru: [GNOME]\n"),
                   replaced("settings.yaml", "en: Xfce", "en: {name: Xfce}") }
            << QStringList { QStringLiteral("settings.yaml:13:11: menu_session_aliases entry 2: alias 'ru' is not "
                                            "text; it is left out"),
                   QStringLiteral("settings.yaml:20:11: menu_session_aliases entry 4: alias 'en' is not "
                                  "text; it is left out") };
        QTest::newRow("radius with a unit")
            << Edits { replaced("settings.yaml", "radius: 12", "radius: 12px") }
            << QStringList { QStringLiteral(
                   "settings.yaml:59:13: background.blur.radius is not a number; the default is used instead") };
        // Replacing the alpha with 300 puts one component outside 0 to 255, which is enough to
        // drop the whole overlay.
        QTest::newRow("bad colour")
            << Edits { replaced("settings.yaml", "[12, 16, 24, 110]", "[12, 16, 24, 300]") }
            << QStringList { QStringLiteral(
                   "settings.yaml:56:18: background.color_overlay must be 3 or 4 numbers from 0 to 255 "
                   "(red, green, blue and an optional alpha); the overlay is left out") };
        QTest::newRow("missing wallpaper")
            << Edits { replaced("settings.yaml", "path: nimb-default-modern", "path: pictures/sea.jpg") }
            << QStringList { QStringLiteral("settings.yaml:53:9: background.path: no file 'pictures/sea.jpg'") };
        // The leading newline in the pattern makes it match only a line that starts with
        // "background:", so the new top-level key lands just before that block.
        QTest::newRow("switch of the wrong type")
            << Edits { replaced("settings.yaml", "\nbackground:\n", "\nreveal_secrets: maybe\nbackground:\n") }
            << QStringList { QStringLiteral("settings.yaml:51:17: reveal_secrets is not true or false; the greeter "
                                            "then keeps the button that shows a password") };
        QTest::newRow("missing form") << Edits { removed("horizontal_user_item.ui") }
                                      << QStringList { QStringLiteral("horizontal_user_item.ui: the form is missing") };
        QTest::newRow("not a form") << Edits {
            written("central_widget.ui", "just some text\n")
        } << QStringList { QStringLiteral("central_widget.ui:1:1: Start tag expected. (not a Designer form)") };
        // Form mistakes: each once, where it is, and nothing of what Qt's form loader says besides.
        QTest::newRow("missing name")
            << Edits { replaced("central_widget.ui", "name=\"capsLockLabel\"", "name=\"warningLabel\"") }
            << QStringList { QStringLiteral(
                   "central_widget.ui: no QLabel named 'capsLockLabel' (the Caps Lock warning on the chosen "
                   "user's page)") };
        // Only the name attribute changes; the form's tab order still names passwordLineEdit, yet
        // a single message is expected, which folds the near-miss name into the missing widget's
        // line.
        QTest::newRow("misspelled name, with its tab stop")
            << Edits { replaced("central_widget.ui", "name=\"passwordLineEdit\"", "name=\"passwordLineEdt\"") }
            << QStringList { QStringLiteral(
                   "central_widget.ui:555: no QLineEdit named 'passwordLineEdit' (the chosen user's password or "
                   "PIN, or the answer to a PAM prompt); is 'passwordLineEdt' here meant to be it?") };
        QTest::newRow("wrong class")
            << Edits { replaced("central_widget.ui", "class=\"QToolButton\" name=\"loginToolButton\"",
                   "class=\"QPushButton\" name=\"loginToolButton\"") }
            << QStringList { QStringLiteral(
                   "central_widget.ui:698: 'loginToolButton' is a QPushButton, not a QToolButton") };
        // Only the class message is expected, so properties that the expected class would have do
        // not add messages of their own.
        QTest::newRow("wrong class, with a property of the right one")
            << Edits { replaced("common_widget.ui", "class=\"QToolButton\" name=\"rebootToolButton\"",
                   "class=\"QPushButton\" name=\"rebootToolButton\"") }
            << QStringList { QStringLiteral(
                   "common_widget.ui:320: 'rebootToolButton' is a QPushButton, not a QToolButton") };
        // The property is inserted directly after the opening tag of the form's top-level widget,
        // which is a QWidget, so it belongs to a class that widget is not.
        QTest::newRow("property of another class, on an object of the theme's own")
            << Edits { replaced("common_widget.ui", "name=\"commonWidgetForm\">\n",
                   "name=\"commonWidgetForm\">\n<property name=\"toolButtonStyle\"><enum>Qt::ToolButtonIconOnly</enum>"
                   "</property>\n") }
            << QStringList { QStringLiteral("common_widget.ui:5: 'commonWidgetForm' is a QWidget, which has no "
                                            "property 'toolButtonStyle'; it is passed over") };
        // A second tabstop naming no widget is added right after an existing one.
        QTest::newRow("tab stop of nothing")
            << Edits { replaced("central_widget.ui", "<tabstop>passwordLineEdit</tabstop>",
                   "<tabstop>passwordLineEdit</tabstop>\n  <tabstop>nothingHere</tabstop>") }
            << QStringList { QStringLiteral(
                   "central_widget.ui:2259: the tab order names 'nothingHere', which is not in the form") };
        // The picture lives in a subdirectory, and the message is reported against the form that
        // refers to it, not against the icon file.
        QTest::newRow("missing picture of a button")
            << Edits { removed("icons/reboot.svg") }
            << QStringList { QStringLiteral("common_widget.ui:334: the picture 'icons/reboot.svg' of "
                                            "'rebootToolButton' is missing") };
        QTest::newRow("missing page")
            << Edits { replaced("central_widget.ui", "name=\"allUsersPage\"", "name=\"everyonePage\"") }
            << QStringList { QStringLiteral(
                   "central_widget.ui:209: 'commonStackedWidget' has no page named 'allUsersPage'") };
        QTest::newRow("missing icon") << Edits { removed("icon-token.png") }
                                      << QStringList { QStringLiteral("icon-token.png: the icon is missing") };
        // The generic mode shows no user list: it needs neither the item forms nor the icons.
        QTest::newRow("generic theme without user items")
            << Edits { replaced("RezGreeterTheme.desktop", "Plugin=standard-theme", "Plugin=generic-theme"),
                   removed("vertical_user_item.ui"), removed("icon-token.png") }
            << QStringList();
        // The edits run icon, form, settings, but the expected messages come back as settings,
        // form, icon, so the result's order does not follow the edits.
        QTest::newRow("three at once")
            << Edits { removed("icon_white_circle.svg"),
                   replaced("common_widget.ui", "name=\"modeLabel\"", "name=\"levelLabel\""),
                   replaced("settings.yaml", "[12, 16, 24, 110]", "[12, 16]") }
            << QStringList { QStringLiteral(
                                 "settings.yaml:56:18: background.color_overlay must be 3 or 4 numbers from 0 to 255 "
                                 "(red, green, blue and an optional alpha); the overlay is left out"),
                   QStringLiteral("common_widget.ui: no QLabel named 'modeLabel' (the machine's security level)"),
                   QStringLiteral("icon_white_circle.svg: the icon is missing") };
    }

    // Every row starts from a fresh copy of the modern theme in a temporary directory, which is
    // deleted with theme when the function returns.
    void brokenThemeGivesOneLineEach()
    {
        QFETCH(Edits, edits);
        QFETCH(QStringList, expected);
        QTemporaryDir theme;
        QVERIFY(theme.isValid());
        QVERIFY(TestFiles::copyTree(QStringLiteral(MODERN_THEME_DIR), theme.path()));
        for (const Edit& edit : qAsConst(edits)) {
            const QString path = theme.filePath(edit.file);
            // Write starts from edit.to alone; the other kinds start from the bytes on disk, so
            // several edits of one file build on one another.
            QByteArray content = edit.kind == Edit::Write ? edit.to : TestFiles::read(path);
            if (edit.kind == Edit::Remove) {
                QVERIFY(QFile::remove(path));
                continue;
            }
            if (edit.kind == Edit::Replace) {
                // A missing from text would make the edit a silent no-op and the row would test an
                // untouched file; the failure message shows the text that was not found.
                QVERIFY2(content.contains(edit.from), edit.from.constData());
                // QByteArray::replace changes every occurrence of from, not only the first.
                content.replace(edit.from, edit.to);
            }
            QVERIFY(TestFiles::write(path, content));
        }

        // check runs once, after all edits, on the whole directory.
        QCOMPARE(ThemeChecker::check(theme.path()), expected);
    }
};

QTEST_MAIN(ThemeCheckerTest)
#include "tst_themechecker.moc"
