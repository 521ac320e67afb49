// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "X11Driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

constexpr int StepTimeoutMs = 5000;
const QByteArray Usage = QByteArrayLiteral("codegate PIN1LABELTXT or PIN2LABELTXT\n");

struct Titles {
    QString dialog = QStringLiteral("Enter your PIN");
    QString box = QStringLiteral("Attention!");
};

/// A child that the kernel kills when the test program dies, even by a crash or a timeout.
class TiedProcess : public QProcess
{
protected:
    // Runs in the forked child just before the program is executed, so the parent-death signal is
    // set on the program itself; a hung dialog cannot outlive a test run that was killed.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

/// One run of the program as its caller starts it; killed on destruction if it is still running.
class CodegateRun
{
public:
    // The program starts at once, and the constructor waits up to StepTimeoutMs for it to start;
    // scenario steps can follow immediately.
    CodegateRun(const QStringList& arguments, const QProcessEnvironment& environment,
        const QString& standardOutputFile = QString())
    {
        m_process.setProgram(QStringLiteral(CODEGATE_PROGRAM));
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(environment);
        // With no file given, standard output stays a pipe that standardOutput() reads; a path
        // such as /dev/full sends the PIN there instead.
        if (!standardOutputFile.isEmpty())
            m_process.setStandardOutputFile(standardOutputFile);
        m_process.start();
        m_process.waitForStarted(StepTimeoutMs);
    }
    // Killing a program that is still running keeps a dialog left open by a failed scenario from
    // being found by the next test's window search.
    ~CodegateRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(StepTimeoutMs);
        }
    }

    QProcess& process() { return m_process; }

    // Returns false if the program is still running after StepTimeoutMs, which the callers report
    // as a failure.
    bool finished() { return m_process.waitForFinished(StepTimeoutMs); }
    QByteArray standardOutput() { return m_process.readAllStandardOutput(); }
    // Reading drains QProcess's buffer, so the text is kept in m_error and every call returns all
    // that was written so far; standardOutput() does not keep anything, so a second call returns
    // only newer output.
    QByteArray standardError()
    {
        m_error += m_process.readAllStandardError();
        return m_error;
    }

    /// Carries out one step of a scenario; on failure @p why says what went wrong.
    bool perform(X11Driver& driver, const Titles& titles, const QString& step, QString* why)
    {
        // "dialog" and "box" both wait for a window and focus it; only the expected title differs,
        // taken from @p titles.
        if (step == QLatin1String("dialog") || step == QLatin1String("box"))
            return waitAndFocus(driver, step == QLatin1String("box") ? titles.box : titles.dialog, why);
        if (step == QLatin1String("close")) {
            // Acts on the window found by the last "dialog" or "box" step; scenarios place "close"
            // after one, otherwise m_window is still 0.
            driver.requestClose(m_window);
            return true;
        }
        if (step.startsWith(QLatin1String("type "))) {
            // "type 1234" passes "1234", the text after the five characters of "type ".
            driver.type(step.mid(5));
            return true;
        }
        if (step.startsWith(QLatin1String("key "))) {
            // "key Return" passes the Latin-1 name "Return", the text after the four characters of
            // "key ".
            driver.key(step.mid(4).toLatin1().constData());
            return true;
        }
        if (step == QLatin1String("guarded"))
            return guarded(why);
        *why = QStringLiteral("unknown step");
        return false;
    }

private:
    /**
     * No core file, (seen from another user) /proc files that only root may read, and malloc
     * set to overwrite what is freed, though the caller did not ask for it.
     */
    bool guarded(QString* why)
    {
        // All three checks read the running program's own /proc entries, so this step must come
        // while its dialog is still open.
        const QString proc = QStringLiteral("/proc/%1/").arg(m_process.processId());
        // glibc ends each tunable it has read with a NUL where the program's environment lies.
        QFile file(proc + QStringLiteral("environ"));
        const QByteArray environment = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Both tunables must be present; missing either, or an unreadable environ, sets the same
        // reason.
        if (!environment.contains("glibc.malloc.perturb=165") || !environment.contains("glibc.malloc.tcache_count=0"))
            *why = QStringLiteral("freed memory is not overwritten");
        QFile limits(proc + QStringLiteral("limits"));
        limits.open(QIODevice::ReadOnly);
        for (const QByteArray& line : limits.readAll().split('\n')) {
            // For a line such as "Max core file size 0 0 bytes", simplified() collapses the column
            // padding, so fields 4 and 5 are the soft and hard limits, both of which must be "0".
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (line.startsWith("Max core file size") && (fields.value(4) != "0" || fields.value(5) != "0"))
                *why = QString::fromLatin1(line);
        }
        // This check is made only when the test itself is not root, and it passes when the owner
        // of the program's status file is root.
        if (geteuid() != 0 && QFileInfo(proc + QStringLiteral("status")).ownerId() != 0)
            *why = QStringLiteral("its /proc files are its user's");
        // Each failed check overwrites @p why, so the message names the last check that failed;
        // the step succeeds only if none did.
        return why->isEmpty();
    }

    bool waitAndFocus(X11Driver& driver, const QString& title, QString* why)
    {
        QElapsedTimer clock;
        clock.start();
        // Cleared before each search so a window from an earlier step, such as the dialog before
        // the box, is never reused when the dialog is shown again.
        m_window = 0;
        while (!m_window && clock.elapsed() < StepTimeoutMs) {
            // A program that has already ended fails the step at once with its standard error,
            // instead of waiting out the full timeout.
            if (m_process.state() == QProcess::NotRunning) {
                *why = QStringLiteral("the program ended while waiting for '%1': %2")
                           .arg(title, QString::fromUtf8(standardError()));
                return false;
            }
            m_window = driver.findWindow(m_process.processId(), title);
            // Polls every 20 ms while letting the event loop run, until the window appears or
            // StepTimeoutMs has passed.
            if (!m_window)
                QTest::qWait(20);
        }
        if (!m_window) {
            *why = QStringLiteral("no window '%1' within %2 ms").arg(title).arg(StepTimeoutMs);
            return false;
        }
        if (!driver.focus(m_window)) {
            *why = QStringLiteral("window '%1' did not take the focus").arg(title);
            return false;
        }
        return true;
    }

    TiedProcess m_process;
    QByteArray m_error;
    // 0 means that no window has been found yet.
    unsigned long m_window = 0;
};

/// The test's own environment (C locale, an empty system root) as the program's callers pass it on.
QProcessEnvironment englishEnvironment()
{
    // Returned unchanged, so the program inherits whatever locale and system root the test was
    // started with.
    return QProcessEnvironment::systemEnvironment();
}

/// Without any locale variable, so that the program's own LANG default decides.
QProcessEnvironment environmentWithoutLocale(const QString& systemRoot)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a copy, so removing entries inside the loop is fine.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE"))
            environment.remove(name);
    }
    // Points the program at the temporary root that initTestCase filled with the Russian
    // catalogue.
    environment.insert(QStringLiteral("VESTIBULE_SYSTEM_ROOT"), systemRoot);
    return environment;
}

} // namespace

class CodegateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void usage_data();
    void usage();

    void answers_data();
    void answers();

    void language_data();
    void language();

    void missingCataloguesAreReported();
    void unwritableOutputIsAnError();

private:
    void runScenario(CodegateRun& run, const Titles& titles, const QStringList& steps);

    X11Driver m_driver;
    // Holds usr/share/nimb/translations/codegate_ru.qm for the language tests; QTemporaryDir
    // deletes it when the test object is destroyed.
    QTemporaryDir m_russianRoot;
};

void CodegateTest::initTestCase()
{
    // A failure in initTestCase makes QtTest skip every test function, since none of them can run
    // without an X server.
    QVERIFY2(m_driver.isReady(), "needs an X server with XTEST on $DISPLAY");
    QVERIFY(QFile::exists(QStringLiteral(CODEGATE_PROGRAM)));
    QVERIFY(m_russianRoot.isValid());
    const QString dir = m_russianRoot.filePath(QStringLiteral("usr/share/nimb/translations"));
    // The catalogue is copied under the same relative path that the program is expected to look up
    // below its system root.
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(QStringLiteral(CODEGATE_CATALOGUE_RU), dir + QStringLiteral("/codegate_ru.qm")));
}

// The QVERIFY2 and QCOMPARE macros here return only from this helper, which is why every caller
// checks QTest::currentTestFailed() before its own comparisons.
void CodegateTest::runScenario(CodegateRun& run, const Titles& titles, const QStringList& steps)
{
    for (const QString& step : steps) {
        QString why;
        // The message joins the step and the reason, for example "box: no window 'Attention!'
        // within 5000 ms".
        QVERIFY2(run.perform(m_driver, titles, step, &why), qPrintable(step + QStringLiteral(": ") + why));
    }
    QVERIFY2(run.finished(), "the program did not end after the last step");
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
}

void CodegateTest::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");
    // Asking for help, or giving no argument at all, prints the usage to standard error and still
    // exits with 0; only --version writes to standard output.
    QTest::newRow("no argument") << QStringList() << QByteArray() << Usage;
    QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << QByteArray() << Usage;
    QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << QByteArray() << Usage;
    QTest::newRow("--version") << QStringList { QStringLiteral("--version") }
                               << QByteArrayLiteral("codegate " CODEGATE_VERSION "\n") << QByteArray();
}

void CodegateTest::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    CodegateRun run(arguments, englishEnvironment());
    QVERIFY(run.finished());
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.standardOutput(), output);
    QCOMPARE(run.standardError(), error);
}

void CodegateTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("pin");

    // PIN1LABELTXT asks for the current PIN in one field, while PIN2LABELTXT asks for a new PIN
    // that is typed into two fields, with Tab moving to the second.
    const QStringList current { QStringLiteral("PIN1LABELTXT") };
    const QStringList twice { QStringLiteral("PIN2LABELTXT") };
    auto steps = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* step : list)
            result << QString::fromLatin1(step);
        return result;
    };

    // The "guarded" step is checked only here, while the dialog is waiting for input.
    QTest::newRow("current PIN, Return") << current << steps({ "dialog", "guarded", "type 1234", "key Return" })
                                         << QByteArray("1234");
    QTest::newRow("leading zeros kept") << current << steps({ "dialog", "type 0007", "key Return" })
                                        << QByteArray("0007");
    QTest::newRow("new PIN typed twice") << twice
                                         << steps({ "dialog", "type 5678", "key Tab", "type 5678", "key Return" })
                                         << QByteArray("5678");
    // Closing the window or pressing Escape with digits already typed still returns those digits
    // with exit code 0.
    QTest::newRow("window closed with a typed PIN")
        << current << steps({ "dialog", "type 9876", "close" }) << QByteArray("9876");
    QTest::newRow("Escape with a typed PIN")
        << current << steps({ "dialog", "type 31", "key Escape" }) << QByteArray("31");
    QTest::newRow("new PINs typed, window closed")
        << twice << steps({ "dialog", "type 55", "key Tab", "type 55", "close" }) << QByteArray("55");
    // Only digits are accepted, so "1a2B3z" leaves "123".
    QTest::newRow("letters never reach the PIN")
        << current << steps({ "dialog", "type 1a2B3z", "key Return" }) << QByteArray("123");
    // The field holds 16 digits, so the 17th of "12345678901234567" is dropped and
    // "1234567890123456" is returned.
    QTest::newRow("17th digit is dropped")
        << current << steps({ "dialog", "type 12345678901234567", "key Return" }) << QByteArray("1234567890123456");
    // An empty answer shows the box; after it is dismissed the dialog comes back as a new window,
    // which the second "dialog" step finds.
    QTest::newRow("empty PIN asks again")
        << current << steps({ "dialog", "key Return", "box", "key Return", "dialog", "type 2468", "key Return" })
        << QByteArray("2468");
    QTest::newRow("window closed empty asks again")
        << current << steps({ "dialog", "close", "box", "key Return", "dialog", "type 11", "key Return" })
        << QByteArray("11");
    QTest::newRow("empty new PIN asks again")
        << twice
        << steps({ "dialog", "key Tab", "type 12", "key Return", "box", "key Return", "dialog", "type 3", "key Tab",
               "type 3", "key Return" })
        << QByteArray("3");
    QTest::newRow("different new PINs ask again")
        << twice
        << steps({ "dialog", "type 12", "key Tab", "type 13", "key Return", "box", "key Return", "dialog", "type 42",
               "key Tab", "type 42", "key Return" })
        << QByteArray("42");
    // Leaving the second field empty also brings up the box, which Escape dismisses just as Return
    // does.
    QTest::newRow("retype left empty asks again") << twice
                                                  << steps({ "dialog", "type 12", "key Return", "box", "key Escape",
                                                         "dialog", "type 8", "key Tab", "type 8", "key Return" })
                                                  << QByteArray("8");
    QTest::newRow("arguments after the question are ignored")
        << QStringList { QStringLiteral("PIN1LABELTXT"), QStringLiteral("extra") }
        << steps({ "dialog", "type 77", "key Return" }) << QByteArray("77");
    // Any other first word asks for a new PIN: a single field answered alone is refused.
    QTest::newRow("help among more arguments asks for a new PIN")
        << QStringList { QStringLiteral("--help"), QStringLiteral("extra") }
        << steps({ "dialog", "type 77", "key Return", "box", "key Return", "dialog", "type 6", "key Tab", "type 6",
               "key Return" })
        << QByteArray("6");
    QTest::newRow("version among more arguments asks for a new PIN")
        << QStringList { QStringLiteral("--version"), QStringLiteral("extra") }
        << steps({ "dialog", "type 5", "key Tab", "type 5", "key Return" }) << QByteArray("5");
    // The question word is matched by case, so the lower-case form is treated as an unknown word
    // and asks for a new PIN.
    QTest::newRow("unknown question asks for a new PIN")
        << QStringList { QStringLiteral("pin1labeltxt") }
        << steps({ "dialog", "type 77", "key Return", "box", "key Return", "dialog", "type 9", "key Tab", "type 9",
               "key Return" })
        << QByteArray("9");
}

void CodegateTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, pin);
    CodegateRun run(arguments, englishEnvironment());
    runScenario(run, Titles(), steps);
    // Comparing the output after a failed step would only add a second, misleading failure.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.standardOutput(), pin);
}

void CodegateTest::language_data()
{
    QTest::addColumn<QString>("lang"); // "<unset>" leaves LANG out of the environment
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<bool>("translated");

    const QString russianDialog = QStringLiteral("Введите PIN-код");
    const QString russianBox = QStringLiteral("Внимание!");
    const QString englishDialog = QStringLiteral("Enter your PIN");
    const QString englishBox = QStringLiteral("Attention!");
    QTest::newRow("LANG unset defaults to Russian") << QStringLiteral("<unset>") << russianDialog << russianBox << true;
    QTest::newRow("Russian LANG given") << QStringLiteral("ru_RU.UTF-8") << russianDialog << russianBox << true;
    QTest::newRow("English LANG given stays") << QStringLiteral("en_US.UTF-8") << englishDialog << englishBox << false;
    QTest::newRow("C LANG given stays") << QStringLiteral("C.UTF-8") << englishDialog << englishBox << false;
    // An empty LANG is set in the environment, which differs from the unset case: English is
    // expected, not the Russian default.
    QTest::newRow("empty LANG given stays") << QString() << englishDialog << englishBox << false;
}

void CodegateTest::language()
{
    QFETCH(QString, lang);
    QFETCH(QString, dialogTitle);
    QFETCH(QString, boxTitle);
    QFETCH(bool, translated);

    // Every row starts without any locale variable, so only the LANG given by the row can decide
    // the language.
    QProcessEnvironment environment = environmentWithoutLocale(m_russianRoot.path());
    if (lang != QLatin1String("<unset>"))
        environment.insert(QStringLiteral("LANG"), lang);
    CodegateRun run({ QStringLiteral("PIN1LABELTXT") }, environment);
    Titles titles;
    titles.dialog = dialogTitle;
    titles.box = boxTitle;
    // An empty answer is given first so that the box title is checked in the expected language as
    // well as the dialog title.
    runScenario(run, titles,
        { QStringLiteral("dialog"), QStringLiteral("key Return"), QStringLiteral("box"), QStringLiteral("key Return"),
            QStringLiteral("dialog"), QStringLiteral("type 4321"), QStringLiteral("key Return") });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.standardOutput(), QByteArray("4321"));
    // A translated run must load the program's catalogue, so the error about the app translator
    // appears exactly when no translation is expected.
    QCOMPARE(run.standardError().contains("codegate: can't load/install app translator\n"), !translated);
}

void CodegateTest::missingCataloguesAreReported()
{
    // The test environment has a C locale and an empty system root: neither catalogue exists.
    CodegateRun run({ QStringLiteral("PIN1LABELTXT") }, englishEnvironment());
    runScenario(run, Titles(), { QStringLiteral("dialog"), QStringLiteral("type 5"), QStringLiteral("key Return") });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.standardOutput(), QByteArray("5"));
    const QByteArray error = run.standardError();
    QVERIFY2(error.contains("codegate: can 't load/install qt translator\n"), error.constData());
    QVERIFY2(error.contains("codegate: can't load/install app translator\n"), error.constData());
}

void CodegateTest::unwritableOutputIsAnError()
{
    // A full device takes nothing: the caller must not see success without a PIN.
    CodegateRun run({ QStringLiteral("PIN1LABELTXT") }, englishEnvironment(), QStringLiteral("/dev/full"));
    runScenario(run, Titles(), { QStringLiteral("dialog"), QStringLiteral("type 5"), QStringLiteral("key Return") });
    if (QTest::currentTestFailed())
        return;
    // Exit code 1 with the message is how the caller learns that no PIN reached it.
    QCOMPARE(run.process().exitCode(), 1);
    QVERIFY(run.standardError().contains("codegate: can't write the PIN to standard output\n"));
}

// The test needs no GUI of its own, since it drives the program's windows through X11Driver.
QTEST_GUILESS_MAIN(CodegateTest)

#include "tst_codegate.moc"
