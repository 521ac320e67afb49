// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Scenario.h"

#include <QFile>

#include <yaml-cpp/yaml.h>

#include <functional>
#include <map>

namespace
{

/// Reads one scenario document, turning every mistake into a ScenarioError with its place.
class ScenarioReader
{
public:
    // Keeps only the file name, which is put before the line and column of every error so that a
    // message points into the scenario file being read.
    explicit ScenarioReader(const QString& fileName)
        : m_fileName(fileName)
    {
    }

    // Reads the whole document into a Scenario, or throws a ScenarioError at the first mistake; an
    // empty document gives a default Scenario.
    Scenario read(const YAML::Node& root);

private:
    using Handler = std::function<void(const YAML::Node&)>;

    [[noreturn]] void fail(const YAML::Node& node, const QString& reason) const
    {
        const YAML::Mark mark = node.Mark();
        throw ScenarioError(m_fileName, mark.line + 1, mark.column + 1, reason);
    }

    /// Runs the handler of each key of the map @p node; an unknown key is an error.
    void readMap(const YAML::Node& node, const char* what, const std::map<std::string, Handler>& handlers) const
    {
        // A scalar or list where a map belongs is refused before any key is looked at, so no
        // handler ever sees anything but a map entry.
        if (!node.IsMap())
            fail(node, QStringLiteral("%1 must be a map of keys").arg(QLatin1String(what)));
        for (const auto& entry : node) {
            // A key that is not a plain scalar throws a YAML::Exception here, which parse()
            // catches and turns into a ScenarioError with that exception's mark.
            const std::string key = entry.first.as<std::string>();
            const auto handler = handlers.find(key);
            // Keys are matched exactly, with no case folding, so a misspelt or wrongly cased key
            // fails at the key itself instead of being ignored.
            if (handler == handlers.end())
                fail(entry.first,
                    QStringLiteral("unknown key '%1' in %2").arg(QString::fromStdString(key), QLatin1String(what)));
            // Handlers run in the order the keys appear in the document; checks that need several
            // keys are made after readMap returns.
            handler->second(entry.second);
        }
    }

    // Reads a scalar as T; @p kind names what was expected, for the message. fail() never returns,
    // so neither branch falls off the end of the function.
    template<typename T>
    T value(const YAML::Node& node, const char* kind) const
    {
        if (!node.IsScalar())
            fail(node, QStringLiteral("expected %1").arg(QLatin1String(kind)));
        // A scalar that yaml-cpp cannot convert, such as "1.5" read as a number, becomes a message
        // that quotes the text found.
        try {
            return node.as<T>();
        } catch (const YAML::Exception&) {
            fail(node,
                QStringLiteral("expected %1, not '%2'")
                    .arg(QLatin1String(kind), QString::fromStdString(node.Scalar())));
        }
    }

    // These three give each kind of value its own wording in messages, so the same
    // text/flag/number rules hold for every key that uses them.
    QString text(const YAML::Node& node) const { return QString::fromStdString(value<std::string>(node, "a text")); }
    bool flag(const YAML::Node& node) const { return value<bool>(node, "true or false"); }
    int number(const YAML::Node& node) const { return value<int>(node, "a whole number"); }

    // A list of plain texts; any item that is a map or a list fails at that item.
    QStringList texts(const YAML::Node& node) const
    {
        if (!node.IsSequence())
            fail(node, QStringLiteral("expected a list"));
        QStringList result;
        for (const YAML::Node& item : node)
            result << text(item);
        return result;
    }

    // A list whose items are read by @p readItem, which does its own checks and may fail at the
    // item's own place.
    template<typename Item>
    QList<Item> list(const YAML::Node& node, const std::function<Item(const YAML::Node&)>& readItem) const
    {
        if (!node.IsSequence())
            fail(node, QStringLiteral("expected a list"));
        QList<Item> result;
        for (const YAML::Node& item : node)
            result << readItem(item);
        return result;
    }

    // Maps a fixed word to a value. The choices are held in a std::map, so the message lists them
    // in sorted order: an unknown numlock word gives "is not one of: keep, off, on".
    template<typename Enum>
    Enum choice(const YAML::Node& node, const std::map<QString, Enum>& choices) const
    {
        const QString word = text(node);
        const auto found = choices.find(word);
        if (found == choices.end()) {
            QStringList names;
            for (const auto& entry : choices)
                names << entry.first;
            fail(node, QStringLiteral("'%1' is not one of: %2").arg(word, names.join(QStringLiteral(", "))));
        }
        return found->second;
    }

    // Each of these reads one map into one item and checks its own rules before the item is
    // returned.
    ScenarioAccount account(const YAML::Node& node) const;
    ConversationStep step(const YAML::Node& node) const;
    SessionDescription session(const YAML::Node& node) const;
    ScenarioDisplay display(const YAML::Node& node) const;

    /// A map of languages, each a map of texts to their translations.
    QHash<QString, QHash<QString, QString>> translations(const YAML::Node& node) const
    {
        // The outer map's keys are languages, such as "de"; each maps an untranslated text to its
        // translation, the way translated() looks them up.
        QHash<QString, QHash<QString, QString>> result;
        if (!node.IsMap())
            fail(node, QStringLiteral("translations must map languages to texts"));
        for (const auto& language : node) {
            if (!language.second.IsMap())
                fail(language.second, QStringLiteral("a language's translations must map texts to texts"));
            // operator[] creates the language on first use, so a language given twice merges into
            // one table, and a text repeated within a language keeps its last translation.
            QHash<QString, QString>& texts = result[text(language.first)];
            for (const auto& entry : language.second)
                texts.insert(text(entry.first), text(entry.second));
        }
        return result;
    }

    // The name put at the front of every ScenarioError this reader throws.
    QString m_fileName;
};

// Builds one account from its map; every field left out keeps the value ScenarioAccount is
// constructed with.
ScenarioAccount ScenarioReader::account(const YAML::Node& node) const
{
    ScenarioAccount account;
    readMap(node, "an account",
        {
            { "login", [&](const YAML::Node& n) { account.login = text(n); } },
            { "name", [&](const YAML::Node& n) { account.realName = text(n); } },
            { "password", [&](const YAML::Node& n) { account.password = text(n); } },
            { "face", [&](const YAML::Node& n) { account.face = text(n); } },
            { "last_session", [&](const YAML::Node& n) { account.lastSession = text(n); } },
            { "token", [&](const YAML::Node& n) { account.token = flag(n); } },
            { "no_password", [&](const YAML::Node& n) { account.noPassword = flag(n); } },
            { "message", [&](const YAML::Node& n) { account.message = text(n); } },
            { "locked", [&](const YAML::Node& n) { account.lockedMessage = text(n); } },
            { "expired",
                [&](const YAML::Node& n) {
                    // "expired" may be a plain true or false, or a map; a map means expired with
                    // options.
                    if (n.IsScalar()) {
                        account.expired = flag(n);
                        return;
                    }
                    // Set before the map is read, so even an empty map marks the account expired.
                    account.expired = true;
                    readMap(
                        n, "expired", { { "ask_old", [&](const YAML::Node& v) { account.expiredAskOld = flag(v); } } });
                } },
            { "extra_prompt",
                [&](const YAML::Node& n) {
                    readMap(n, "extra_prompt",
                        { { "text", [&](const YAML::Node& v) { account.extraPrompt = text(v); } },
                            { "echo", [&](const YAML::Node& v) { account.extraPromptEcho = flag(v); } },
                            { "answer", [&](const YAML::Node& v) { account.extraAnswer = text(v); } } });
                } },
            { "conversation",
                [&](const YAML::Node& n) {
                    account.conversation
                        = list<ConversationStep>(n, [this](const YAML::Node& item) { return step(item); });
                } },
            { "fingerprint",
                [&](const YAML::Node& n) {
                    // Naming a fingerprint at all gives the account a reader that matches at the
                    // first scan unless matches_at says another.
                    account.fingerprintMatchesAt = 1;
                    readMap(n, "fingerprint",
                        { { "matches_at", [&](const YAML::Node& v) { account.fingerprintMatchesAt = number(v); } },
                            { "times_out", [&](const YAML::Node& v) { account.fingerprintTimesOut = flag(v); } },
                            { "swipe", [&](const YAML::Node& v) { account.fingerprintSwipe = flag(v); } } });
                    // The range is checked after the map is read, so both a matches_at of 0 and
                    // one of 6 fail here at the fingerprint map.
                    if (account.fingerprintMatchesAt < 1 || account.fingerprintMatchesAt > 5)
                        fail(n, QStringLiteral("matches_at is the scan that matches, from 1 to 5"));
                } },
        });
    // Checked after all keys are read, since login may come after the other keys in the map.
    if (account.login.isEmpty())
        fail(node, QStringLiteral("an account needs a login"));
    // The two are refused together because each adds its own step after the password.
    if (account.expired && !account.extraPrompt.isEmpty())
        fail(node, QStringLiteral("an account cannot be both expired and asked an extra prompt"));
    return account;
}

// A step is one prompt, message or error, with echo and expect as optional extras.
ConversationStep ScenarioReader::step(const YAML::Node& node) const
{
    ConversationStep step;
    // Counts the kind keys seen: none or two of them both leave a count other than one, and the
    // step is refused.
    int kinds = 0;
    readMap(node, "a conversation step",
        {
            { "prompt",
                [&](const YAML::Node& n) {
                    step.kind = ConversationStep::Kind::Prompt;
                    step.text = text(n);
                    ++kinds;
                } },
            { "message",
                [&](const YAML::Node& n) {
                    step.kind = ConversationStep::Kind::Message;
                    step.text = text(n);
                    ++kinds;
                } },
            { "error",
                [&](const YAML::Node& n) {
                    step.kind = ConversationStep::Kind::Error;
                    step.text = text(n);
                    ++kinds;
                } },
            { "echo", [&](const YAML::Node& n) { step.echo = flag(n); } },
            { "expect", [&](const YAML::Node& n) { step.expect = text(n); } },
        });
    // A step with both prompt and error would otherwise keep only the kind read last, so the count
    // is checked.
    if (kinds != 1)
        fail(node, QStringLiteral("a conversation step is exactly one of prompt, message or error"));
    return step;
}

// A session needs a type; its names map languages to titles, with the empty language as the
// default.
SessionDescription ScenarioReader::session(const YAML::Node& node) const
{
    SessionDescription session;
    readMap(node, "a session",
        {
            { "type", [&](const YAML::Node& n) { session.type = text(n); } },
            { "name", [&](const YAML::Node& n) { session.names.insert(QString(), text(n)); } },
            { "names",
                [&](const YAML::Node& n) {
                    if (!n.IsMap())
                        fail(n, QStringLiteral("names must map languages to names"));
                    for (const auto& entry : n)
                        session.names.insert(text(entry.first), text(entry.second));
                } },
        });
    // Checked after the map, since type may come after the names.
    if (session.type.isEmpty())
        fail(node, QStringLiteral("a session needs a type"));
    // With no name and no default entry in names, the type itself becomes the default name, so a
    // type "plasma" is shown as "plasma".
    if (!session.names.contains(QString()))
        session.names.insert(QString(), session.type);
    // The command is derived from the type: type "plasma" gives "/usr/bin/start-plasma".
    session.exec = QStringLiteral("/usr/bin/start-") + session.type;
    return session;
}

// A display takes only the keys it has; the others keep ScenarioDisplay's defaults.
ScenarioDisplay ScenarioReader::display(const YAML::Node& node) const
{
    ScenarioDisplay display;
    readMap(node, "a display",
        {
            { "caption", [&](const YAML::Node& n) { display.caption = text(n); } },
            { "detail", [&](const YAML::Node& n) { display.detail = text(n); } },
            { "vt", [&](const YAML::Node& n) { display.vt = number(n); } },
            { "current", [&](const YAML::Node& n) { display.current = flag(n); } },
        });
    return display;
}

// Reads the top-level keys, then checks the rules that span several of them.
Scenario ScenarioReader::read(const YAML::Node& root)
{
    Scenario scenario;
    // An empty file or one holding only comments loads as a null node, and gives the default
    // scenario with no error.
    if (root.IsNull())
        return scenario;
    // Each top-level key may appear in any order; a key given twice is handled each time it is
    // met, in document order.
    readMap(root, "the scenario",
        {
            { "host", [&](const YAML::Node& n) { scenario.hostname = text(n); } },
            { "greeting", [&](const YAML::Node& n) { scenario.greeting = text(n); } },
            { "accounts",
                [&](const YAML::Node& n) {
                    scenario.accounts
                        = list<ScenarioAccount>(n, [this](const YAML::Node& item) { return account(item); });
                } },
            { "sessions",
                [&](const YAML::Node& n) {
                    scenario.sessions
                        = list<SessionDescription>(n, [this](const YAML::Node& item) { return session(item); });
                } },
            { "default_session", [&](const YAML::Node& n) { scenario.defaultSession = text(n); } },
            { "keyboard_layouts", [&](const YAML::Node& n) { scenario.layouts = texts(n); } },
            { "numlock",
                [&](const YAML::Node& n) {
                    scenario.numLock = choice<HostKeyboard::NumLock>(n,
                        { { QStringLiteral("keep"), HostKeyboard::NumLock::Keep },
                            { QStringLiteral("on"), HostKeyboard::NumLock::On },
                            { QStringLiteral("off"), HostKeyboard::NumLock::Off } });
                } },
            { "domains",
                [&](const YAML::Node& n) {
                    readMap(n, "domains",
                        { { "configured", [&](const YAML::Node& v) { scenario.domains = texts(v); } },
                            { "script", [&](const YAML::Node& v) { scenario.scriptDomains = texts(v); } },
                            { "separator", [&](const YAML::Node& v) { scenario.separator = text(v); } },
                            { "prefix", [&](const YAML::Node& v) { scenario.prefixDomain = flag(v); } } });
                } },
            { "auto_login",
                [&](const YAML::Node& n) {
                    readMap(n, "auto_login",
                        { { "user", [&](const YAML::Node& v) { scenario.autoLoginUser = text(v); } },
                            { "delay", [&](const YAML::Node& v) { scenario.autoLoginDelay = number(v); } } });
                } },
            { "shutdown_allowed", [&](const YAML::Node& n) { scenario.shutdownAllowed = flag(n); } },
            { "open_sessions", [&](const YAML::Node& n) { scenario.openSessions = number(n); } },
            { "console", [&](const YAML::Node& n) { scenario.console = flag(n); } },
            { "display_manager",
                [&](const YAML::Node& n) {
                    // The display-manager word is mapped to a flag: "greetd" sets it, "lightdm"
                    // clears it.
                    scenario.greetd
                        = choice<bool>(n, { { QStringLiteral("lightdm"), false }, { QStringLiteral("greetd"), true } });
                } },
            { "connection",
                [&](const YAML::Node& n) {
                    ConnectionManager::ConnectionData& data = scenario.connection;
                    readMap(n, "connection",
                        { { "exit", [&](const YAML::Node& v) { data.exitAllowed = flag(v); } },
                            { "abort_session", [&](const YAML::Node& v) { data.abortSession = flag(v); } },
                            { "switch_display", [&](const YAML::Node& v) { data.switchDisplayAvailable = flag(v); } },
                            { "chooser", [&](const YAML::Node& v) { data.chooserDialogAvailable = flag(v); } } });
                } },
            { "displays",
                [&](const YAML::Node& n) {
                    scenario.displays
                        = list<ScenarioDisplay>(n, [this](const YAML::Node& item) { return display(item); });
                } },
            { "security_level", [&](const YAML::Node& n) { scenario.securityLevel = number(n); } },
            { "user_list", [&](const YAML::Node& n) { scenario.listUsers = flag(n); } },
            { "token_users_only", [&](const YAML::Node& n) { scenario.tokenUsersOnly = flag(n); } },
            { "user_completion", [&](const YAML::Node& n) { scenario.userCompletion = flag(n); } },
            { "first_screen",
                [&](const YAML::Node& n) {
                    scenario.firstScreen = choice<UsersManager::FirstScreen>(n,
                        { { QStringLiteral("auto"), UsersManager::AutoScreen },
                            { QStringLiteral("user"), UsersManager::UserInfoScreen },
                            { QStringLiteral("username"), UsersManager::EnterUsernameScreen } });
                } },
            { "preselect",
                [&](const YAML::Node& n) {
                    scenario.preselUser = choice<UsersManager::PreselUser>(n,
                        { { QStringLiteral("none"), UsersManager::PreselNone },
                            { QStringLiteral("previous"), UsersManager::PreselPrevious },
                            { QStringLiteral("default"), UsersManager::PreselDefault } });
                } },
            { "default_user", [&](const YAML::Node& n) { scenario.defaultUser = text(n); } },
            { "virtual_keyboard", [&](const YAML::Node& n) { scenario.virtualKeyboard = text(n); } },
            { "translations", [&](const YAML::Node& n) { scenario.translations = translations(n); } },
        });

    // Duplicates can only be found once all accounts are read, so this runs after readMap.
    QStringList logins;
    for (const ScenarioAccount& account : qAsConst(scenario.accounts)) {
        // The error points at the accounts list as a whole, not at the second account with that
        // login.
        if (logins.contains(account.login))
            fail(root["accounts"], QStringLiteral("the login '%1' appears twice").arg(account.login));
        logins << account.login;
    }
    // The auto-login user must be one of the accounts just read.
    if (!scenario.autoLoginUser.isEmpty() && !logins.contains(scenario.autoLoginUser))
        fail(root["auto_login"], QStringLiteral("the auto-login user '%1' has no account").arg(scenario.autoLoginUser));
    return scenario;
}

} // namespace

// what() carries only the reason; text() carries the reason with its place, such as "a.yaml:3:5:
// an account needs a login".
ScenarioError::ScenarioError(const QString& file, int line, int column, const QString& reason)
    : std::runtime_error(reason.toStdString())
    , m_text(QStringLiteral("%1:%2:%3: %4").arg(file).arg(line).arg(column).arg(reason))
{
}

// Holds the file, line and column ahead of the reason, as built in the constructor.
QString ScenarioError::text() const
{
    return m_text;
}

Scenario Scenario::load(const QString& path)
{
    QFile file(path);
    // Opened read-only; an open that fails gives a ScenarioError before any parsing.
    if (!file.open(QIODevice::ReadOnly))
        throw ScenarioError(path, 0, 0, QStringLiteral("cannot be read: %1").arg(file.errorString()));
    return parse(file.readAll(), path);
}

// Parses @p text, with @p fileName used only in messages; any failure comes out as a
// ScenarioError.
Scenario Scenario::parse(const QByteArray& text, const QString& fileName)
{
    YAML::Node root;
    // Syntax errors are caught here, with the mark of the place yaml-cpp stopped at.
    try {
        root = YAML::Load(text.toStdString());
    } catch (const YAML::Exception& error) {
        throw ScenarioError(fileName, error.mark.line + 1, error.mark.column + 1, QString::fromStdString(error.msg));
    }
    // Conversion errors raised while reading, such as a key that is not a scalar, arrive here as
    // YAML::Exception; ScenarioErrors thrown by the reader pass through unchanged.
    try {
        return ScenarioReader(fileName).read(root);
    } catch (const YAML::Exception& error) {
        throw ScenarioError(fileName, error.mark.line + 1, error.mark.column + 1, QString::fromStdString(error.msg));
    }
}

// The demo is read from the application's Qt resources and parsed by the same rules as a file
// given on the command line.
Scenario Scenario::demo()
{
    QFile file(QStringLiteral(":/preview/demo.yaml"));
    file.open(QIODevice::ReadOnly);
    return parse(file.readAll(), QStringLiteral("built-in demo scenario"));
}

// Returns a pointer into accounts, which stays valid only as long as that list is not changed;
// nullptr when no account has @p login.
const ScenarioAccount* Scenario::account(const QString& login) const
{
    for (const ScenarioAccount& candidate : accounts) {
        if (candidate.login == login)
            return &candidate;
    }
    return nullptr;
}

// Returns @p text unchanged when the language or the text has no translation.
QString Scenario::translated(const QString& text, const QString& locale) const
{
    // Only the language part of the locale is looked up: "de_DE.UTF-8" becomes "de" and "C.UTF-8"
    // becomes "C".
    const auto language
        = translations.constFind(locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0));
    // value() with @p text as its fallback keeps an untranslated text as it is.
    return language == translations.constEnd() ? text : language->value(text, text);
}
