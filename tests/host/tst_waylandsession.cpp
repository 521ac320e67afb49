// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// What the Wayland session reads from files: the layouts a compositor's keymap names, and the
// keyboard of /etc/default/keyboard handed to the compositor. The session itself runs in
// tst_waylandgreeter.
#include "CompositorSession.h"
#include "WaylandKeyboard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

class WaylandSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutNames_data();
    void layoutNames();
    void keyboardEnvironment_data();
    void keyboardEnvironment();
    void abandonedRuntimeDirs();

private:
    // One temporary directory shared by every test function and row; files written into it replace
    // each other, so each keyboardEnvironment row rewrites the same "keyboard" file, and all of it
    // is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace
{

// Creates or truncates @p name under @p dir and returns its full path, so a row can pass the path
// straight to the code under test.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return file.fileName();
}

// Turns UTF-8 literals into a QStringList, so each expected row stays a single brace list.
QStringList texts(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* text : list)
        result << QString::fromUtf8(text);
    return result;
}

} // namespace

void WaylandSessionTest::layoutNames_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("names");

    // The descriptions as xkeyboard-config's registry has them, variants included.
    QTest::newRow("two layouts") << texts({ "English (US)", "Russian" }) << texts({ "us", "ru" });
    // A variant's description resolves to its parent layout's name, "us", not to the variant's own
    // "intl".
    QTest::newRow("a variant") << texts({ "English (US, intl., with dead keys)" }) << texts({ "us" });
    // A layout of its own, or a keymap a program made: its description's first word.
    QTest::newRow("unknown description") << texts({ "Klingon (pIqaD)", "" }) << texts({ "klingon", "" });
    // No descriptions give an empty list.
    QTest::newRow("no layouts") << QStringList() << QStringList();
}

void WaylandSessionTest::layoutNames()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, names);
    // The registry's directory is passed to layoutNames, so the test writes a small one holding
    // only us, its intl variant, and ru; any other description falls to the first-word rule, as
    // "Klingon (pIqaD)" gives "klingon".
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("xkb/rules"))));
    writeFile(m_dir, QStringLiteral("xkb/rules/evdev.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xkbConfigRegistry SYSTEM \"xkb.dtd\">\n"
        "<xkbConfigRegistry version=\"1.1\"><modelList/><layoutList>\n"
        "<layout><configItem><name>us</name><description>English (US)</description></configItem><variantList>"
        "<variant><configItem><name>intl</name><description>English (US, intl., with dead keys)</description>"
        "</configItem></variant></variantList></layout>\n"
        "<layout><configItem><name>ru</name><description>Russian</description></configItem></layout>\n"
        "</layoutList><optionList/></xkbConfigRegistry>\n");
    QCOMPARE(WaylandKeyboard::layoutNames(descriptions, m_dir.filePath(QStringLiteral("xkb"))), names);
}

void WaylandSessionTest::keyboardEnvironment_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("environment");

    // Each of XKBMODEL, XKBLAYOUT, XKBVARIANT and XKBOPTIONS becomes XKB_DEFAULT_ with the same
    // value, unquoted; comments and BACKSPACE yield nothing, and "," survives as a value because
    // it stands for two empty variants.
    QTest::newRow("Debian's file") << QByteArray(
        "# KEYBOARD CONFIGURATION FILE\n\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"us,ru\"\n"
        "XKBVARIANT=\",\"\nXKBOPTIONS=\"grp:alt_shift_toggle\"\n\nBACKSPACE=\"guess\"\n")
                                   << texts({ "XKB_DEFAULT_MODEL=pc105", "XKB_DEFAULT_LAYOUT=us,ru",
                                          "XKB_DEFAULT_VARIANT=,", "XKB_DEFAULT_OPTIONS=grp:alt_shift_toggle" });
    // Quotes are optional, and single quotes are stripped like double ones.
    QTest::newRow("unquoted and single-quoted") << QByteArray("XKBLAYOUT=de\nXKBVARIANT='nodeadkeys'\n")
                                                << texts({ "XKB_DEFAULT_LAYOUT=de", "XKB_DEFAULT_VARIANT=nodeadkeys" });
    // The file is not a shell script to the greeter: what no keymap name holds is left out.
    QTest::newRow("shell in a value") << QByteArray(
        "XKBLAYOUT=\"$(touch /tmp/x)\"\nXKBOPTIONS=\"a b\"\nXKBMODEL=pc105\n")
                                      << texts({ "XKB_DEFAULT_MODEL=pc105" });
    // An empty value yields no entry at all rather than "XKB_DEFAULT_LAYOUT=".
    QTest::newRow("empty values") << QByteArray("XKBLAYOUT=\"\"\n") << QStringList();
}

void WaylandSessionTest::keyboardEnvironment()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, environment);
    QCOMPARE(CompositorSession::keyboardEnvironment(writeFile(m_dir, QStringLiteral("keyboard"), file)), environment);
    // A file that does not exist gives an empty list rather than failing.
    QCOMPARE(CompositorSession::keyboardEnvironment(m_dir.filePath(QStringLiteral("missing"))), QStringList());
}

/// Only the greeter's own directories of greeters that are gone, never through a link planted in /tmp.
void WaylandSessionTest::abandonedRuntimeDirs()
{
    // The child exits at once and is reaped by waitpid below, so its pid belongs to no running
    // process when the sweep runs.
    const pid_t gone = fork();
    // _exit skips atexit handlers and static destructors, so the forked copy of the test process
    // runs none of its teardown.
    if (gone == 0)
        _exit(0);
    QVERIFY(gone > 0 && waitpid(gone, nullptr, 0) == gone);
    // base holds the directories to sweep; victim lies outside it and must come through untouched.
    QTemporaryDir base;
    QTemporaryDir victim;
    QVERIFY(base.isValid() && victim.isValid());
    writeFile(victim, QStringLiteral("keep"), "a file of the greeter's user");
    // abandoned pairs the reaped pid with a six-character suffix; live uses this process's own
    // pid; otherName has the reaped pid but a one-character suffix; link has the reaped pid and a
    // six-character suffix but is a symlink into victim.
    const QString abandoned = QStringLiteral("vestibule-%1-abcDEF").arg(gone);
    const QString live = QStringLiteral("vestibule-%1-abcDEF").arg(getpid());
    const QString link = QStringLiteral("vestibule-%1-link01").arg(gone);
    const QString otherName = QStringLiteral("vestibule-%1-x").arg(gone);
    // Each real directory gets a subdirectory, so removing one has to be recursive.
    for (const QString& dir : { abandoned, live, otherName })
        QVERIFY(QDir(base.path()).mkpath(dir + QStringLiteral("/sub")));
    QVERIFY(QFile::link(victim.path(), base.filePath(link)));

    // The expected outcome is that only abandoned goes: live stays because of its pid, otherName
    // because of its name, and the link stays a link while victim's file survives.
    CompositorSession::removeAbandonedDirs(base.path());
    QVERIFY(!QFileInfo::exists(base.filePath(abandoned)));
    QVERIFY(QFileInfo::exists(base.filePath(live)));
    QVERIFY(QFileInfo::exists(base.filePath(otherName)));
    QVERIFY(QFileInfo(base.filePath(link)).isSymLink());
    QVERIFY(QFileInfo::exists(victim.filePath(QStringLiteral("keep"))));
}

QTEST_GUILESS_MAIN(WaylandSessionTest)
#include "tst_waylandsession.moc"
