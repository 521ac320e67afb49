// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// One conversation between PAM and the theme, whatever runs PAM: each row plays what PAM says
// and what the theme answers, and checks everything either side is told, in order. "early"
// starts a login when the screen shows a user, as where a fingerprint reader is.
#include "LocalAuthManager.h"
#include "PamConversation.h"

#include <QCoreApplication>
#include <QTest>

namespace
{

/// PAM as the conversation sees it: every call goes to the log; long answers cannot be carried.
class ScriptedPam : public PamConversation::Pam
{
public:
    // The log is shared by reference with the theme's handlers in the test. PAM calls and theme
    // signals therefore land in one list, in the order they happen.
    explicit ScriptedPam(QStringList& log)
        : m_log(log)
    {
    }
    // An empty return means no error. A call with an empty user logs a trailing space, as the
    // generic rows expect.
    QString authenticate(const QString& user) override
    {
        m_log << QStringLiteral("pam: authenticate ") + user;
        return QString();
    }
    void authenticateAutoLogin() override { m_log << QStringLiteral("pam: auto-login"); }
    // Answers over 12 characters are not logged and return an error text. For example,
    // far-too-long-to-carry (21 characters) gives theme: error too long, then failed.
    // Secret-Pass1, at exactly 12, still goes through.
    QString respond(const QString& answer) override
    {
        if (answer.size() > 12)
            return QStringLiteral("too long");
        m_log << QStringLiteral("pam: respond ") + answer;
        return QString();
    }
    // Cancelling leaves no trace in the log. When the user changes, a row shows only the next
    // authenticate.
    void cancel() override { }

private:
    QStringList& m_log;
};

// In the expired-password row this error is held back and shown in one message with the info that
// follows, joined by a newline, after the change dialog is asked for. When a failure follows it
// instead, it is shown as a plain error.
const QString announcement
    = QStringLiteral("You are required to change your password immediately (administrator enforced).");

} // namespace

class PamConversationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void conversation_data();
    void conversation();
};

void PamConversationTest::conversation_data()
{
    // A step splits at its first two spaces into who, verb and the rest; conversation shows how
    // each verb is played.
    QTest::addColumn<QStringList>("steps"); ///< "pam VERB TEXT" from PAM, "theme VERB ARGS" from the theme
    QTest::addColumn<QStringList>("told");

    const auto list = [](std::initializer_list<const char*> lines) {
        QStringList result;
        for (const char* line : lines)
            result << QString::fromUtf8(line);
        return result;
    };
    // The password given with the login answers PAM's Password: prompt without another question to
    // the theme.
    QTest::newRow("password, then the session")
        << list({ "theme login kim secret", "pam secret Password: ", "pam success" })
        << list({ "pam: authenticate kim", "pam: respond secret", "theme: success" });
    // No box before the dialog: PAM's reasons are told in it. A refused new password is told in
    // the dialog, which answers the prompts asked again.
    QTest::newRow("expired password, refused once")
        << (list({ "theme login kim secret", "pam secret Password: " })
               << QStringLiteral("pam error ") + announcement
               << list({ "pam info Changing password for kim.",
                      "pam secret Current password: ", "theme change - short short", "pam secret New password: ",
                      "pam secret Retype new password: ", "pam error BAD PASSWORD: it is too short",
                      "pam secret New password: ", "theme change - Fresh-Pass1 Fresh-Pass1",
                      "pam secret Retype new password: ", "pam success" }))
        << (list({ "pam: authenticate kim", "pam: respond secret", "theme: change asked, current password 1" })
               << QStringLiteral("theme: message ") + announcement + QStringLiteral("\nChanging password for kim.")
               << list({ "pam: respond secret", "pam: respond short", "pam: respond short",
                      "theme: error (change) BAD PASSWORD: it is too short", "pam: respond Fresh-Pass1",
                      "pam: respond Fresh-Pass1", "theme: success" }));
    // An unknown visible prompt becomes a question with echo on. The typed answer goes to PAM
    // whole, and a later info becomes a message.
    QTest::newRow("unknown prompt: a question answered as typed")
        << list({ "theme login kim secret", "pam secret Password: ", "pam visible One-time code:",
               "theme answer 123456", "pam info Last login: today", "pam success" })
        << list({ "pam: authenticate kim", "pam: respond secret", "theme: question One-time code: (echo 1)",
               "pam: respond 123456", "theme: message Last login: today", "theme: success" });
    // No change dialog follows the announcement, so it reaches the theme as an error before the
    // failure.
    QTest::newRow("a change announced, then refused")
        << (list({ "theme login kim secret", "pam secret Password: " })
               << QStringLiteral("pam error ") + announcement << QStringLiteral("pam failure"))
        << (list({ "pam: authenticate kim", "pam: respond secret" })
               << QStringLiteral("theme: error ") + announcement << QStringLiteral("theme: failed"));
    // respond's error text reaches the theme, and the login then fails without a respond being
    // logged.
    QTest::newRow("an answer PAM cannot carry ends the login")
        << list({ "theme login kim far-too-long-to-carry", "pam secret Password: " })
        << list({ "pam: authenticate kim", "theme: error too long", "theme: failed" });
    // A reader live before any Enter: a finger, or a password confirmed meanwhile, logs in; a
    // finger for an account the screen preselected waits for Enter.
    const char* place = "Place your finger on the fingerprint reader";
    // With the account chosen, PAM's success logs in at once. The empty line clears the reader's
    // text before success.
    QTest::newRow("fingerprint: a finger for the account chosen")
        << list({ "theme early kim chosen", "pam info Place your finger on the fingerprint reader", "pam success" })
        << list({ "pam: authenticate kim", "theme: line Place your finger on the fingerprint reader", "theme: line ",
               "theme: success" });
    // For a preselected account, success waits. The line asks for Enter, and the later login step
    // completes it without a respond to PAM.
    QTest::newRow("fingerprint: a finger for a preselected account waits for Enter")
        << list({ "theme early kim shown", "pam info Place your finger on the fingerprint reader", "pam success",
               "theme login kim -" })
        << (list({ "pam: authenticate kim" }) << QStringLiteral("theme: line ") + QLatin1String(place)
                                              << list({ "theme: line Fingerprint recognised. Press Enter to log in.",
                                                     "theme: line ", "theme: success" }));
    // The password confirmed during the reader's attempt is held and answers PAM's Password:
    // prompt as soon as it comes.
    QTest::newRow("fingerprint: the reader gives up, the password typed meanwhile goes at once")
        << list({ "theme early kim chosen", "pam info Place your finger on the fingerprint reader",
               "theme login kim secret", "pam error Failed to match fingerprint", "pam info Verification timed out",
               "pam secret Password: ", "pam success" })
        << list({ "pam: authenticate kim", "theme: line Place your finger on the fingerprint reader",
               "theme: line Failed to match fingerprint", "theme: line Verification timed out", "pam: respond secret",
               "theme: line ", "theme: success" });
    // A password prompt before any confirmation clears the line and is answered once the login
    // step arrives.
    QTest::newRow("fingerprint: PAM asks for the password before it is confirmed")
        << list({ "theme early kim chosen", "pam info Place your finger on the fingerprint reader",
               "pam secret Password: ", "theme login kim secret", "pam success" })
        << list({ "pam: authenticate kim", "theme: line Place your finger on the fingerprint reader", "theme: line ",
               "pam: respond secret", "theme: success" });
    // Moving to lea starts her authentication. The - user starts none, and no step reports a
    // failure.
    QTest::newRow("fingerprint: another user, or none, ends it without a failure")
        << list({ "theme early kim chosen", "pam info Place your finger on the fingerprint reader",
               "theme early lea chosen", "theme early - chosen" })
        << list({ "pam: authenticate kim", "theme: line Place your finger on the fingerprint reader", "theme: line ",
               "pam: authenticate lea" });
    // After the disconnect, the reader's text arrives as an ordinary message instead of a line.
    QTest::newRow("fingerprint: a theme without the line gets messages")
        << list({ "theme without-line", "theme login kim secret",
               "pam info Place your finger on the fingerprint reader", "pam secret Password: ", "pam success" })
        << list({ "pam: authenticate kim", "theme: message Place your finger on the fingerprint reader",
               "pam: respond secret", "theme: success" });
    // In generic mode authentication starts with an empty user and each prompt goes to the theme
    // with its echo flag. After the failure, answer 1 logs nothing and 0 starts again with an
    // empty user.
    QTest::newRow("generic: every prompt to the theme, \"0\" starts again")
        << list({ "theme generic", "pam visible login:", "theme generic-answer kim", "pam secret Password: ",
               "theme generic-answer wrong", "pam failure", "theme generic-answer 1", "theme generic-answer 0" })
        << list({ "pam: authenticate ", "theme: prompt login: (echo 1)", "pam: respond kim",
               "theme: prompt Password:  (echo 0)", "pam: respond wrong", "theme: failed", "pam: authenticate " });
    // Enter pressed again while PAM works, or while a note is read before the session, answers
    // nothing: PAM would refuse the login for an answer it did not ask for.
    QTest::newRow("generic: an answer PAM did not ask for goes nowhere")
        << list({ "theme generic", "pam visible login:", "theme generic-answer kim", "theme generic-answer kim",
               "pam secret Password: ", "theme generic-answer Secret-Pass1", "pam info Welcome back",
               "theme generic-answer ", "pam success" })
        << list({ "pam: authenticate ", "theme: prompt login: (echo 1)", "pam: respond kim",
               "theme: prompt Password:  (echo 0)", "pam: respond Secret-Pass1", "theme: message Welcome back",
               "theme: success" });
}

void PamConversationTest::conversation()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, told);

    QStringList log;
    ScriptedPam pam(log);
    LocalAuthManager auth(0, QString());
    // english is declared before the conversation, so the reference the lambda returns outlives
    // it.
    const PamTexts english;
    PamConversation conversation(pam, auth, [&english]() -> const PamTexts& { return english; });
    const auto theme = [&log](const QString& what) { log << QStringLiteral("theme: ") + what; };
    connect(&auth, &LocalAuthManager::successLogin, [&] { theme(QStringLiteral("success")); });
    connect(&auth, &LocalAuthManager::loginFailed, [&] { theme(QStringLiteral("failed")); });
    connect(&auth, &LocalAuthManager::passwordChangeRequested,
        [&](bool current) { theme(QStringLiteral("change asked, current password %1").arg(current)); });
    connect(&auth, &LocalAuthManager::messageReceived,
        [&](const QString& text) { theme(QStringLiteral("message ") + text); });
    connect(&auth, &LocalAuthManager::pamErrorReceived,
        [&](const QString& text, bool change) { theme(QLatin1String(change ? "error (change) " : "error ") + text); });
    connect(&auth, &LocalAuthManager::anotherRequestDialog,
        [&](const QString& text, bool echo) { theme(QStringLiteral("question %1 (echo %2)").arg(text).arg(echo)); });
    connect(&auth, &LocalAuthManager::fingerprintMessage,
        [&](const QString& text) { theme(QStringLiteral("line ") + text); });
    connect(&auth, &LocalAuthManager::requestReceived,
        [&](const QString& text, bool echo) { theme(QStringLiteral("prompt %1 (echo %2)").arg(text).arg(echo)); });

    // The rest keeps trailing spaces. For example, "pam secret Password: " gives the prompt
    // "Password: ", which shows as two spaces in "prompt Password:  (echo 0)".
    for (const QString& step : qAsConst(steps)) {
        const QString who = step.section(QLatin1Char(' '), 0, 0);
        const QString verb = step.section(QLatin1Char(' '), 1, 1);
        const QString rest = step.section(QLatin1Char(' '), 2);
        const QStringList words = rest.split(QLatin1Char(' '));
        if (who == QLatin1String("pam")) {
            // secret means a prompt with echo off; visible, echo on.
            if (verb == QLatin1String("secret") || verb == QLatin1String("visible"))
                conversation.prompt(rest, verb == QLatin1String("secret"));
            else if (verb == QLatin1String("info") || verb == QLatin1String("error"))
                conversation.message(rest, verb == QLatin1String("error"));
            else if (verb == QLatin1String("success"))
                conversation.authenticated([&conversation] { conversation.succeed(); });
            else
                conversation.fail();
        } else if (verb == QLatin1String("early")) {
            // A - user means no account is shown. The second word is chosen for an account the
            // user picked; anything else means preselected.
            conversation.startEarly(
                words.at(0) == QLatin1String("-") ? QString() : words.at(0), words.at(1) == QLatin1String("chosen"));
        } else if (verb == QLatin1String("without-line")) {
            // Removes every receiver of fingerprintMessage on auth, the test's handler included.
            QObject::disconnect(&auth, &LocalAuthManager::fingerprintMessage, nullptr, nullptr);
        } else if (verb == QLatin1String("login")) {
            // In the fingerprint rows the password may be -, since those logins are already
            // settled or still waiting.
            emit auth.loginRequest(AuthData { words.at(0), words.at(1) });
        } else if (verb == QLatin1String("change")) {
            // The first word is ignored, and user and old password go in empty. The told lists
            // show the conversation answering Current password: with the login's own password.
            emit auth.newPasswordInsertionCompleted(QString(), QString(), words.at(1), words.at(2));
        } else if (verb == QLatin1String("answer")) {
            emit auth.sendStringToPam(rest);
        } else if (verb == QLatin1String("generic")) {
            // Lets work posted to the event loop in reaction to the switch run before the next
            // step, so the log keeps its order.
            emit auth.enableGenericMode();
            QCoreApplication::processEvents();
        } else {
            // Every other theme verb is a generic answer. Its rest may be empty, as in "theme
            // generic-answer ", and is sent as such.
            emit auth.sendAnswerToPam(rest);
            QCoreApplication::processEvents();
        }
    }
    // The whole log is compared, so an extra or missing call on either side fails the row.
    QCOMPARE(log, told);
}

QTEST_GUILESS_MAIN(PamConversationTest)
#include "tst_pamconversation.moc"
