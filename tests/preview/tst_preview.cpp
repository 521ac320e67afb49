// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real vestibule-preview program, driven from outside the way a user drives it: keys
// typed with xdotool into its windows, its JSON lines and exit status read back.
#include "FormObjects.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Runs the built vestibule-preview program as a child process and judges it only by what it
// prints, writes and returns. PreviewRun starts one run with its own TMPDIR, types into its window
// through xdotool, and re-parses all standard output read so far as JSON event lines. This lets
// tests poll for events with saw() and check their order afterwards. The other tests start the
// binary with --check, --screenshot or --screenshot-all and inspect the exit status, standard
// error and the pictures written. The status is 0 when all is well, 1 from a failed --check, and 2
// when a scenario or theme cannot be shown.
const QString preview = QStringLiteral(PREVIEW_PROGRAM);
// Never typed anywhere but into the password field: it must not come out again.
const QString sentinel = QStringLiteral("Sentinel7Xq9Secret");

/// One run of the preview with a private temporary directory, and its output as events.
class PreviewRun
{
public:
    // Starts the program at once; callers then wait for its window with focusWindow() or for its
    // end with finished().
    explicit PreviewRun(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TMPDIR points at this run's own directory, so every file the program writes there can be
        // listed and searched afterwards, as secretsNeverLeave does.
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        process.setProcessEnvironment(environment);
        // Standard error goes to the test's terminal only when PREVIEW_TEST_DEBUG is set;
        // otherwise it stays buffered and can be read back.
        if (qEnvironmentVariableIsSet("PREVIEW_TEST_DEBUG"))
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(preview, arguments);
    }
    ~PreviewRun()
    {
        // A run still going when the object dies is killed, with up to five seconds allowed for it
        // to end.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    /// The events printed so far, by name.
    QList<QJsonObject> events()
    {
        // readAllStandardOutput drains the pipe, so the text is kept in output and all of it is
        // parsed again on each call. The result is therefore every event since start, not only the
        // new ones.
        output += process.readAllStandardOutput();
        QList<QJsonObject> result;
        for (const QByteArray& line : output.split('\n')) {
            // Only lines opening with a brace count as events. A line still being written fails to
            // parse and gives an empty object, which matches no event name.
            if (line.startsWith('{'))
                result << QJsonDocument::fromJson(line).object();
        }
        return result;
    }
    // True when any event so far has this name and, if key is given, that field's string equals
    // value. Each call reads the pipe first, so QTRY_VERIFY can poll it.
    bool saw(const QString& event, const QString& key = QString(), const QString& value = QString())
    {
        for (const QJsonObject& object : events()) {
            if (object.value(QStringLiteral("event")).toString() == event
                && (key.isEmpty() || object.value(key).toString() == value))
                return true;
        }
        return false;
    }
    /// Types @p keys (xdotool words: "type TEXT", "key Return") into the focused window.
    void send(const QStringList& xdotoolArguments) { QProcess::execute(QStringLiteral("xdotool"), xdotoolArguments); }
    void typeLine(const QString& text)
    {
        // Waits 15 ms between keystrokes. Return is sent by a second blocking xdotool call, so the
        // text is in the field before it is submitted.
        send({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text });
        send({ QStringLiteral("key"), QStringLiteral("Return") });
    }
    /// Waits for the preview's window and gives it the keyboard.
    bool focusWindow()
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(process.processId()), QStringLiteral("--name"),
                QStringLiteral("vestibule-preview") });
        // search --sync keeps looking until a visible window of this process with that name
        // exists; twenty seconds is the limit.
        if (!search.waitForFinished(20000))
            return false;
        // xdotool prints one window id per line and the first one is used; empty output means no
        // window was found.
        const QByteArray window = search.readAllStandardOutput().split('\n').first().trimmed();
        if (window.isEmpty())
            return false;
        // The screen settles (focus on its field, the first answers) a moment after it maps.
        QTest::qWait(1500);
        // windowfocus --sync returns once the window has the keyboard, and a 300 ms pause follows
        // before anything is typed.
        send({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window) });
        QTest::qWait(300);
        return true;
    }
    bool finished(int timeout = 15000)
    {
        // A process that has already ended counts as finished without waiting. Otherwise this
        // waits up to timeout ms (15 s by default) and is false if the process is still running.
        return process.state() == QProcess::NotRunning || process.waitForFinished(timeout);
    }

    QTemporaryDir tmp;
    QProcess process;
    // Standard output read so far; events() appends to it, and tests print it when a check fails.
    QByteArray output;
};

/// Accounts of one person each, so that person is chosen when the screen opens.
QByteArray onePerson(const QByteArray& account)
{
    // The account text is appended to Kim's entry, so it must be keys indented by four spaces,
    // such as four spaces then password: kim and a newline. Rows may also put top-level keys in
    // front, as the Num Lock and greetd rows do.
    return "sessions:\n  - type: xfce\n    name: Xfce Session\ndefault_session: xfce\npreselect: default\n"
           "default_user: kim\naccounts:\n  - login: kim\n    name: Kim Park\n"
        + account;
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void logins_data();
    void logins();
    void secretsNeverLeave();
    void checkTellsGoodFromBrokenThemes();
    void screenshotsOfEveryState();
    void screenshotsInTheChosenTheme();
    void brokenInputEndsWithItsReason_data();
    void brokenInputEndsWithItsReason();
    void missingObjectsAreNamedOnce_data();
    void missingObjectsAreNamedOnce();
};

void TestPreview::initTestCase()
{
    // Skipping in initTestCase skips every test of the class, including those that do not type
    // anything.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is missing (scripts/install-dependencies installs it)");
}

void TestPreview::logins_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines"); ///< typed in turn, each with Return
    QTest::addColumn<QStringList>("events"); ///< seen in this order among the output

    QTest::newRow("right password") << onePerson("    password: kim\n") << QStringList()
                                    << QStringList { QStringLiteral("kim") }
                                    << QStringList { QStringLiteral("loginRequest"), QStringLiteral("successLogin"),
                                           QStringLiteral("sessionStart") };
    // Said, not done: the desktop's keyboard is not the preview's to change unless asked.
    QTest::newRow("Num Lock on, the desktop's left alone")
        << "numlock: on\n" + onePerson("    password: kim\n") << QStringList() << QStringList { QStringLiteral("kim") }
        << QStringList { QStringLiteral("numlock"), QStringLiteral("loginRequest"), QStringLiteral("successLogin"),
               QStringLiteral("sessionStart") };
    // loginRequest is listed after loginFailed, so it has to be the second attempt's request. The
    // first attempt's request comes before the failure and is passed over by the ordered match.
    QTest::newRow("wrong, then right") << onePerson("    password: kim\n") << QStringList()
                                       << QStringList { QStringLiteral("nope"), QStringLiteral("!wait"),
                                              QStringLiteral("kim") }
                                       << QStringList { QStringLiteral("loginFailed"), QStringLiteral("loginRequest"),
                                              QStringLiteral("sessionStart") };
    // A !tab line types the new password and moves to the next field without Return; the last line
    // types it again and submits. The Russian row adds a !tab line for the current password first:
    // one typed line per prompt, in the order of their expect values kim, kim, Fresh-Pass1,
    // Fresh-Pass1.
    QTest::newRow("expired password") << onePerson("    password: kim\n    expired: true\n") << QStringList()
                                      << QStringList { QStringLiteral("kim"), QStringLiteral("!tab Fresh-Pass1"),
                                             QStringLiteral("Fresh-Pass1") }
                                      << QStringList { QStringLiteral("passwordChangeRequested"),
                                             QStringLiteral("newPasswordInsertionCompleted"),
                                             QStringLiteral("sessionStart") };
    // PAM speaking Russian as pam_unix does: the change is told apart from other prompts and
    // answered from the one dialog.
    QTest::newRow("expired password, PAM in Russian")
        << onePerson("    password: kim\n    conversation:\n      - prompt: \"Пароль: \"\n        expect: kim\n"
                     "      - message: \"Вам необходимо немедленно сменить пароль (по требованию администратора).\"\n"
                     "      - message: \"Смена пароля для kim.\"\n"
                     "      - prompt: \"Текущий пароль: \"\n        expect: kim\n"
                     "      - prompt: \"Новый пароль: \"\n        expect: Fresh-Pass1\n"
                     "      - prompt: \"Повторите ввод нового пароля: \"\n        expect: Fresh-Pass1\n")
        << QStringList { QStringLiteral("--lang"), QStringLiteral("ru_RU.UTF-8") }
        << QStringList { QStringLiteral("kim"), QStringLiteral("!tab kim"), QStringLiteral("!tab Fresh-Pass1"),
               QStringLiteral("Fresh-Pass1") }
        << QStringList { QStringLiteral("passwordChangeRequested"), QStringLiteral("newPasswordInsertionCompleted"),
               QStringLiteral("sessionStart") };
    // greetd cannot change it: the user is told where to, and no dialog comes.
    QTest::newRow("expired password, greetd")
        << QByteArray("display_manager: greetd\n" + onePerson("    password: kim\n    expired: true\n"))
        << QStringList() << QStringList { QStringLiteral("kim") }
        << QStringList { QStringLiteral("loginRequest"), QStringLiteral("pamErrorReceived"),
               QStringLiteral("loginFailed") };
    // Two lines are typed, each with Return: the password, then the 4711 the extra prompt expects
    // as its answer.
    QTest::newRow("extra prompt") << onePerson("    password: kim\n    extra_prompt:\n      text: \"Code:\"\n"
                                               "      answer: \"4711\"\n")
                                  << QStringList() << QStringList { QStringLiteral("kim"), QStringLiteral("4711") }
                                  << QStringList { QStringLiteral("anotherRequestDialog"),
                                         QStringLiteral("sendStringToPam"), QStringLiteral("sessionStart") };
    QTest::newRow("generic conversation")
        << onePerson("    password: kim\n    conversation:\n      - prompt: \"Password:\"\n        expect: kim\n"
                     "      - prompt: \"Code:\"\n        echo: true\n        expect: \"22\"\n")
        << QStringList { QStringLiteral("--plugin"), QStringLiteral("generic-theme") }
        << QStringList { QStringLiteral("kim"), QStringLiteral("kim"), QStringLiteral("22") }
        << QStringList { QStringLiteral("enableGenericMode"), QStringLiteral("requestReceived"),
               QStringLiteral("sendAnswerToPam"), QStringLiteral("sessionStart") };
}

void TestPreview::logins()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, events);

    QTemporaryDir dir;
    // The scenario is written into dir and passed after --scenario, followed by the row's own
    // arguments.
    PreviewRun run(QStringList { QStringLiteral("--scenario"), TestFiles::writeScenario(dir, scenario) } + arguments);
    QVERIFY(run.focusWindow());
    for (const QString& line : lines) {
        if (line == QLatin1String("!wait")) {
            // The failure pause: the controls come back after two seconds.
            QTRY_VERIFY(run.saw(QStringLiteral("loginFailed")));
            // 2.5 s runs past the two-second pause, so the next line reaches controls that are
            // usable again.
            QTest::qWait(2500);
        } else if (line.startsWith(QLatin1String("!tab "))) {
            // mid(5) drops the "!tab " prefix, so "!tab Fresh-Pass1" types Fresh-Pass1 and then
            // presses Tab instead of Return.
            run.send({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), line.mid(5) });
            run.send({ QStringLiteral("key"), QStringLiteral("Tab") });
        } else {
            run.typeLine(line);
            // Gives the program 600 ms to answer each submitted line before the next one is typed.
            QTest::qWait(600);
        }
    }
    // A row whose events include sessionStart expects the program to exit by itself with status 0
    // after logging in. Other rows leave it running and wait for their last listed event instead.
    const bool logsIn = events.contains(QStringLiteral("sessionStart"));
    if (logsIn) {
        QVERIFY2(run.finished(), run.events().isEmpty() ? "no events" : qPrintable(QString::fromUtf8(run.output)));
        QCOMPARE(run.process.exitCode(), 0);
    } else {
        QTRY_VERIFY(run.saw(events.constLast()));
    }
    const QList<QJsonObject> seen = run.events();
    // next advances only when an event's name equals the next expected name. It ends equal to
    // events.size() only if all expected names appeared in that order, whatever else came between
    // them.
    int next = 0;
    for (const QJsonObject& object : seen) {
        if (next < events.size() && object.value(QStringLiteral("event")).toString() == events.at(next))
            ++next;
    }
    QVERIFY2(next == events.size(), qPrintable(QString::fromUtf8(run.output)));
    // The session field must be xfce, the scenario's default session; failing rows must never have
    // asked for a password change, even the greetd row whose account is expired.
    if (logsIn)
        QVERIFY(run.saw(QStringLiteral("sessionStart"), QStringLiteral("session"), QStringLiteral("xfce")));
    else
        QVERIFY(!run.saw(QStringLiteral("passwordChangeRequested")));
    if (scenario.startsWith("display_manager: greetd")) {
        // For greetd, some event's message must send the user to a text console.
        const bool advised = std::any_of(seen.begin(), seen.end(), [](const QJsonObject& object) {
            return object.value(QStringLiteral("message")).toString().contains(QLatin1String("on a text console"));
        });
        QVERIFY2(advised, qPrintable(QString::fromUtf8(run.output)));
    }
}

void TestPreview::secretsNeverLeave()
{
    QTemporaryDir dir;
    // The extra prompt lets the sentinel be sent both as a password and as a prompt answer.
    PreviewRun run({ QStringLiteral("--scenario"),
        TestFiles::writeScenario(dir,
            onePerson("    password: kim\n    extra_prompt:\n      text: \"Code:\"\n"
                      "      answer: \"4711\"\n")) });
    QVERIFY(run.focusWindow());
    run.typeLine(sentinel); // a wrong password
    QTRY_VERIFY(run.saw(QStringLiteral("loginFailed")));
    // Waits out the failure pause before the right password is typed.
    QTest::qWait(2500);
    run.typeLine(QStringLiteral("kim"));
    QTRY_VERIFY(run.saw(QStringLiteral("anotherRequestDialog")));
    // A short pause after the extra prompt appears, before the wrong answer is typed.
    QTest::qWait(300);
    run.typeLine(sentinel); // a wrong answer to the extra prompt
    QTRY_VERIFY(run.saw(QStringLiteral("sendStringToPam")));

    // While it runs: its arguments, its environment and every file it has written.
    const QString proc = QStringLiteral("/proc/%1/").arg(run.process.processId());
    QVERIFY(!TestFiles::read(proc + QStringLiteral("cmdline")).contains(sentinel.toUtf8()));
    QVERIFY(!TestFiles::read(proc + QStringLiteral("environ")).contains(sentinel.toUtf8()));
    // Every regular file under the run's TMPDIR, hidden files and subdirectories included.
    QDirIterator files(run.tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int written = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        ++written;
        QVERIFY2(!TestFiles::read(file).contains(sentinel.toUtf8()), qPrintable(file));
    }
    // At least one file must exist, or the search above would pass without looking at anything.
    QVERIFY(written > 0);
    // The rest of standard output and standard error is read only after the process has ended, so
    // whatever it prints while exiting is searched too.
    run.process.terminate();
    QVERIFY(run.finished());
    // Pulls what is left on standard output into output before it is searched.
    run.events();
    QVERIFY(!run.output.contains(sentinel.toUtf8()));
    QVERIFY(!run.process.readAllStandardError().contains(sentinel.toUtf8()));
}

/// As a theme author's CI job runs it: without any display.
void TestPreview::checkTellsGoodFromBrokenThemes()
{
    // Removes every variable that would give Qt a display or a chosen platform.
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove(QStringLiteral("DISPLAY"));
    headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
    headless.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Both bundled themes must pass --check with status 0; on failure, the report on standard
    // output becomes the message.
    for (const QString& theme : { QStringLiteral(MODERN_THEME_DIR), QStringLiteral(MODERN_GENERIC_THEME_DIR) }) {
        QProcess check;
        check.setProcessEnvironment(headless);
        check.start(preview, { QStringLiteral("--check"), theme });
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }
    QTemporaryDir broken;
    // Broken on purpose: the desktop file names central_widget.ui, which is not in the directory,
    // and settings.yaml opens a YAML list it never closes.
    TestFiles::write(broken.filePath(QStringLiteral("RezGreeterTheme.desktop")),
        "[RezGreeterTheme]\nGreeter=central_widget.ui\nPlugin=standard-theme\nWidgets=\n");
    TestFiles::write(broken.filePath(QStringLiteral("settings.yaml")), "background: [\n");
    QProcess check;
    check.setProcessEnvironment(headless);
    check.start(preview, { QStringLiteral("--check"), broken.path() });
    QVERIFY(check.waitForFinished(30000));
    // A failed --check ends with status 1 and lists its problems on standard output; both broken
    // files must be named.
    QCOMPARE(check.exitCode(), 1);
    const QByteArray problems = check.readAllStandardOutput();
    QVERIFY2(problems.contains("settings.yaml") && problems.contains("central_widget.ui"), problems.constData());
}

void TestPreview::screenshotsOfEveryState()
{
    QTemporaryDir dir;
    QProcess run;
    // All states are captured at 1024x640 into dir, one PNG per state.
    run.start(preview,
        { QStringLiteral("--geometry"), QStringLiteral("1024x640"), QStringLiteral("--screenshot-all"), dir.path() });
    // Up to four minutes are allowed for every state to be shown and captured.
    QVERIFY(run.waitForFinished(240000));
    QCOMPARE(run.exitCode(), 0);
    const char* const states[]
        = { "user-info", "users-grid", "enter-username", "login-failed", "caps-lock", "expired-password",
              "extra-prompt", "auto-login", "token", "domain", "switch-session", "generic-prompt", "generic-error" };
    // Each of the thirteen listed states must leave its PNG, readable and exactly the requested
    // size.
    for (const char* state : states) {
        const QImage image(dir.filePath(QString::fromLatin1(state) + QStringLiteral(".png")));
        QVERIFY2(!image.isNull(), state);
        QCOMPARE(image.size(), QSize(1024, 640));
    }
    // The wallpaper of a 16:10 screen is found in the third place looked in: nothing to say.
    const QByteArray errors = run.readAllStandardError();
    QVERIFY2(!errors.contains("wallpaper"), errors.constData());
}

/// A generic theme of an author's own, with a setting of the wrong kind: every state shows it.
void TestPreview::screenshotsInTheChosenTheme()
{
    QTemporaryDir theme;
    // The author's theme starts as a copy of the bundled generic theme in a directory of the
    // test's.
    QVERIFY(TestFiles::copyTree(QStringLiteral(MODERN_GENERIC_THEME_DIR), theme.path()));
    QImage plain(64, 40, QImage::Format_RGB32);
    // A single solid colour, so any background pixel can be compared with it: its QColor name is
    // #c02060.
    plain.fill(QColor(0xC0, 0x20, 0x60));
    QVERIFY(plain.save(theme.filePath(QStringLiteral("plain.png"))));
    // The fourth line of this file is four spaces then "radius: 3px". Those first twelve
    // characters put the value at column 13, the position the expected message gives.
    QVERIFY(TestFiles::write(
        theme.filePath(QStringLiteral("settings.yaml")), "background:\n  path: plain.png\n  blur:\n    radius: 3px\n"));
    QTemporaryDir shots;
    QProcess run;
    run.start(preview,
        { QStringLiteral("--geometry"), QStringLiteral("800x500"), QStringLiteral("--theme"), theme.path(),
            QStringLiteral("--screenshot-all"), shots.path() });
    QVERIFY(run.waitForFinished(240000));
    const QByteArray errors = run.readAllStandardError();
    QVERIFY2(run.exitCode() == 0, errors.constData());
    // Every state's screen reads the settings again; the author reads of the mistake once.
    QCOMPARE(errors.count("settings.yaml:4:13: background.blur.radius is not a number"), 1);
    // For each generic state, the pixel two from the left edge at mid-height must be plain.png's
    // colour. This shows the chosen theme's background was used despite the bad setting.
    for (const char* state : { "generic-prompt", "generic-error", "generic-fingerprint" }) {
        const QImage image(shots.filePath(QString::fromLatin1(state) + QStringLiteral(".png")));
        QVERIFY2(!image.isNull(), state);
        QCOMPARE(QColor(image.pixel(2, image.height() / 2)).name(), QStringLiteral("#c02060"));
    }
}

void TestPreview::brokenInputEndsWithItsReason_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<bool>("brokenTheme");
    QTest::addColumn<QString>("reason"); ///< said once
    QTest::addColumn<QStringList>("arguments"); ///< "SHOTS" is a directory of the test's
    QTest::newRow("yaml syntax") << QByteArray("accounts:\n  - login: kim\n   name: [\n") << false
                                 << "scenario.yaml:3:" << QStringList();
    QTest::newRow("unknown key") << QByteArray("acounts: []\n") << false << "scenario.yaml:1:1: unknown key 'acounts'"
                                 << QStringList();
    // In the third line, two spaces and "delay: " make nine characters, so the value soon starts
    // at column 10.
    QTest::newRow("wrong kind") << QByteArray("auto_login:\n  user: kim\n  delay: soon\n") << false
                                << "scenario.yaml:3:10: expected a whole number" << QStringList();
    // "numlock: " is nine characters, so the value yes is reported at column 10.
    QTest::newRow("Num Lock neither on, off nor keep")
        << QByteArray("numlock: yes\n") << false << "scenario.yaml:1:10: 'yes' is not one of: keep, off, on"
        << QStringList();
    // "  ru: " is six characters, so the list is reported at column 7.
    QTest::newRow("translations of the wrong shape")
        << QByteArray("translations:\n  ru: [Password]\n") << false
        << "scenario.yaml:2:7: a language's translations must map texts to texts" << QStringList();
    // Empty scenario, so no --scenario is passed; the theme directory holds only a desktop file,
    // and the reason must name common_widget.ui.
    QTest::newRow("theme without forms") << QByteArray() << true << "common_widget.ui" << QStringList();
    // Each state fails, and says so once; the generic plug-in's are not tried in another theme.
    QTest::newRow("screenshots of a standard theme without forms")
        << QByteArray() << true
        << "is not a theme of the generic plug-in: generic-prompt, generic-error, generic-fingerprint not "
           "photographed"
        << QStringList { QStringLiteral("--screenshot-all"), QStringLiteral("SHOTS") };
    QTest::newRow("a generic state in a standard theme")
        << QByteArray() << true << "the state generic-prompt is shown in themes of the generic plug-in"
        << QStringList { QStringLiteral("--screenshot"), QStringLiteral("SHOTS/a.png"), QStringLiteral("--state"),
               QStringLiteral("generic-prompt") };
}

void TestPreview::brokenInputEndsWithItsReason()
{
    QFETCH(QByteArray, scenario);
    QFETCH(bool, brokenTheme);
    QFETCH(QString, reason);
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    // SHOTS/a.png, for example, becomes dir/shots/a.png.
    arguments.replaceInStrings(QStringLiteral("SHOTS"), dir.filePath(QStringLiteral("shots")));
    if (!scenario.isEmpty())
        arguments << QStringLiteral("--scenario") << TestFiles::writeScenario(dir, scenario);
    if (brokenTheme) {
        // The same directory serves as the theme: a desktop file with no form files beside it.
        TestFiles::write(dir.filePath(QStringLiteral("RezGreeterTheme.desktop")),
            "[RezGreeterTheme]\nGreeter=central_widget.ui\nPlugin=standard-theme\n");
        arguments << QStringLiteral("--theme") << dir.path();
    }
    QProcess run;
    run.start(preview, arguments);
    QVERIFY(run.waitForFinished(30000));
    // Every broken input ends with status 2.
    QCOMPARE(run.exitCode(), 2);
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    // The reason must appear exactly once in standard error, not once per state or per attempt.
    QVERIFY2(errors.count(reason) == 1, qPrintable(errors));
}

void TestPreview::missingObjectsAreNamedOnce_data()
{
    QTest::addColumn<int>("row");
    const QList<FormObjects::Object>& objects = FormObjects::objects();
    for (int row = 0; row < objects.size(); ++row) {
        const FormObjects::Object& object = objects.at(row);
        // One row per required object; optional objects are left out.
        if (!object.optional)
            QTest::newRow(
                qPrintable(QStringLiteral("%1 in %2")
                               .arg(QLatin1String(object.name), QLatin1String(FormObjects::fileName(object.form)))))
                << row;
    }
}

/**
 * A copy of the default theme whose form lacks one required object (renamed, with its tab
 * stops): showing it ends with one line that names the object, and so does --check.
 */
void TestPreview::missingObjectsAreNamedOnce()
{
    QFETCH(int, row);
    const FormObjects::Object& object = FormObjects::objects().at(row);
    QTemporaryDir dir;
    QVERIFY(TestFiles::copyTree(QStringLiteral(MODERN_THEME_DIR), dir.path()));
    // Where the default theme has it: the clock is in the common form, one item form is enough.
    const QString form = object.form == FormObjects::Form::Central ? QStringLiteral("central_widget.ui")
        : object.form == FormObjects::Form::UserItem               ? QStringLiteral("vertical_user_item.ui")
                                                                   : QStringLiteral("common_widget.ui");
    QFile file(dir.filePath(form));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray name(object.name);
    QByteArray text = file.readAll();
    file.close();
    // Renames both the name attribute and element text equal to the name to gone. The text form
    // covers the tab-stop entries, which list widget names as text.
    const QByteArray renamed = QByteArray(text)
                                   .replace(QByteArray("name=\"") + name + "\"", "name=\"gone\"")
                                   .replace(QByteArray(">") + name + "<", ">gone<");
    // The chosen form must have contained the object, or the run would check nothing.
    QVERIFY(renamed != text);
    TestFiles::write(file.fileName(), renamed);

    const QByteArray quoted = QByteArray("'") + name + "'";
    // Keeps the output lines that contain the object's name in single quotes.
    const auto naming = [&quoted](const QByteArray& output) {
        QStringList lines;
        for (const QByteArray& line : output.split('\n')) {
            if (line.contains(quoted))
                lines << QString::fromUtf8(line);
        }
        return lines;
    };
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the screenshot be rendered without a display.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess show;
    show.setProcessEnvironment(offscreen);
    show.start(preview,
        { QStringLiteral("--theme"), dir.path(), QStringLiteral("--screenshot"),
            dir.filePath(QStringLiteral("shot.png")) });
    QVERIFY(show.waitForFinished(30000));
    QCOMPARE(show.exitCode(), 2);
    const QStringList shown = naming(show.readAllStandardError());
    // Exactly one line of standard error may name the object.
    QCOMPARE(shown.size(), 1);
    // The form prefix is optional and the parent may be any word. A matching line reads like
    // "vestibule-preview: the theme DIR cannot be shown: Widget 'NAME' not found in parent
    // 'PARENT'".
    const QRegularExpression expected(
        QStringLiteral(
            "^vestibule-preview: the theme %1 cannot be shown: (%2: )?Widget '%3' not found in parent '\\w+'$")
            .arg(QRegularExpression::escape(dir.path()), QRegularExpression::escape(form), QLatin1String(name)));
    QVERIFY2(expected.match(shown.first()).hasMatch(), qPrintable(shown.first()));

    QProcess check;
    // --check reports on standard output and ends with status 1 here; again exactly one line may
    // name the object.
    check.start(preview, { QStringLiteral("--check"), dir.path() });
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 1);
    const QStringList checked = naming(check.readAllStandardOutput());
    QCOMPARE(checked.size(), 1);
    // The clock's widget may be in either screen form: both are named when neither has it.
    const QString checkedIn = object.form == FormObjects::Form::EitherScreen && !object.within
        ? QStringLiteral("common_widget.ui, central_widget.ui")
        : form;
    // The line must begin with that file name, an optional line number, then ": no ".
    const QRegularExpression checkedLine(QStringLiteral("^%1(:\\d+)?: no ").arg(QRegularExpression::escape(checkedIn)));
    QVERIFY2(checkedLine.match(checked.first()).hasMatch(), qPrintable(checked.first()));
}

QTEST_GUILESS_MAIN(TestPreview)
#include "tst_preview.moc"
