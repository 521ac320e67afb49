// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreetdSessions.h"

#include "Exceptions.h"
#include "SessionReader.h"
#include "SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

namespace
{

// A session's desktop entry is a few lines; anything larger is not one.
constexpr qint64 mostEntryBytes = 64 * 1024;

/// Where a wrapper named without a path is looked for: the places of a login shell's PATH.
const char* const programDirs[] = { "/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin" };

// An absolute path is checked where it is; a bare name is searched in programDirs; any other path
// with a slash is refused. For example, "startx" is found as /usr/bin/startx when installed there.
bool isInstalled(const QString& program)
{
    if (program.startsWith(QLatin1Char('/')))
        return QFileInfo(SystemPaths::resolve(program)).isExecutable();
    if (program.isEmpty() || program.contains(QLatin1Char('/')))
        return false;
    for (const char* dir : programDirs) {
        const QFileInfo file(SystemPaths::resolve(QLatin1String(dir) + QLatin1Char('/') + program));
        // A directory with the execute bit would also pass isExecutable, so a regular file is
        // required.
        if (file.isFile() && file.isExecutable())
            return true;
    }
    return false;
}

/// A desktop entry value's escapes (\s \n \t \r \\) undone.
QString unescaped(const QString& value)
{
    // For example, "a\sb" becomes "a b", an unknown escape such as "\q" stays "\q", and a lone
    // trailing backslash is kept.
    QString result;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        const char* from = "sntr\\";
        const char* to = " \n\t\r\\";
        // Non-ASCII characters skip the lookup; "*found" excludes the match strchr returns for a
        // NUL character, which is the string's terminator.
        const char* found = next.unicode() < 128 ? std::strchr(from, next.toLatin1()) : nullptr;
        if (found && *found)
            result += QLatin1Char(to[found - from]);
        else
            result += QLatin1Char('\\') + QString(next);
    }
    return result;
}

} // namespace

GreetdSessions::GreetdSessions(const QString& waylandDir, const QString& xDir, const QString& wrapper)
{
    // Wayland sessions are read first, so their names claim m_kinds and an X session of the same
    // name is skipped.
    bool ok = false;
    m_wrapper = execWords(wrapper, &ok);
    read(waylandDir, true);
    // An empty or malformed wrapper leaves the X directory unread, with the reason kept in the
    // notice.
    if (!ok || m_wrapper.isEmpty()) {
        m_notice = QStringLiteral("the X sessions are left out: the wrapper \"%1\" is not a command line").arg(wrapper);
    } else if (!isInstalled(m_wrapper.constFirst())) {
        m_notice = QStringLiteral("the X sessions are left out: %1 is not installed").arg(m_wrapper.constFirst());
    } else {
        read(xDir, false);
    }
}

void GreetdSessions::read(const QString& dir, bool wayland)
{
    // As the session reader lists them: one name before ".desktop", the file system's order.
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        // completeSuffix takes everything after the first dot: "plasma.desktop" passes, while
        // "a.b.desktop" gives "b.desktop" and is skipped.
        if (file.completeSuffix() != QLatin1String("desktop"))
            continue;
        try {
            const SessionDescription session = SessionReader::create(file.absoluteFilePath());
            // Sessions without a name, and later ones reusing a name already taken, are skipped.
            if (session.type.isEmpty() || m_kinds.contains(session.type))
                continue;
            // No display manager filters them for greetd: a hidden session, or one whose
            // program is not installed, would only fail when chosen.
            if (session.hidden || (!session.tryExec.isEmpty() && !isInstalled(session.tryExec)))
                continue;
            m_kinds.insert(session.type, Kind { wayland, file.absoluteFilePath() });
            m_sessions << session;
        } catch (const FileNotExistsException&) {
            // Removed while being read (a package upgrade): the session is gone.
        }
    }
}

QString GreetdSessions::defaultSession() const
{
    return m_sessions.isEmpty() ? QString() : m_sessions.constFirst().type;
}

GreetdSessions::Launch GreetdSessions::launch(const QString& type) const
{
    Launch launch;
    const auto kind = m_kinds.constFind(type);
    if (kind == m_kinds.constEnd()) {
        launch.problem = QStringLiteral("no such session is installed");
        return launch;
    }
    QFile file(kind->file);
    QByteArray entry;
    // An unreadable or oversized file leaves the entry empty, so the missing Exec line reports the
    // problem below.
    if (file.open(QIODevice::ReadOnly) && file.size() <= mostEntryBytes)
        entry = file.read(mostEntryBytes);
    bool ok = false;
    const QStringList words = execWords(entryValue(entry, QStringLiteral("Exec")), &ok);
    if (!ok || words.isEmpty()) {
        launch.problem = QStringLiteral("its Exec line cannot be read");
        return launch;
    }
    // X sessions get the wrapper's words first: with "startx /usr/bin/env" and Exec
    // "startplasma-x11" the command becomes startx /usr/bin/env startplasma-x11.
    for (const QString& word : (kind->wayland ? QStringList() : m_wrapper) + words)
        launch.command << shellWord(word);
    // DesktopNames is a list, each entry ended by ';'.
    QStringList desktops = entryValue(entry, QStringLiteral("DesktopNames")).split(QLatin1Char(';'));
    desktops.removeAll(QString());
    launch.environment << QStringLiteral("XDG_SESSION_TYPE=") + QLatin1String(kind->wayland ? "wayland" : "x11")
                       << QStringLiteral("XDG_SESSION_DESKTOP=") + (desktops.isEmpty() ? type : desktops.constFirst());
    if (!desktops.isEmpty())
        launch.environment << QStringLiteral("XDG_CURRENT_DESKTOP=") + desktops.join(QLatin1Char(':'));
    return launch;
}

QString GreetdSessions::entryValue(const QByteArray& entry, const QString& key)
{
    bool inGroup = false;
    QString value;
    // Lines before any group header or in other groups are ignored, as are comments; a repeated
    // key keeps its last value, and section(..., 1) keeps any further '=' in the value.
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && !line.startsWith(QLatin1Char('#')) && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            value = line.section(QLatin1Char('='), 1).trimmed();
    }
    return unescaped(value);
}

QStringList GreetdSessions::execWords(const QString& exec, bool* ok)
{
    // The desktop entry rules: words split at spaces, a word in double quotes taken whole with
    // \" \` \$ \\ inside, and each field code (a file or URL to open) dropped, "%%" being '%'.
    *ok = false;
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    bool fieldCode = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                word += exec.at(++i);
            } else {
                word += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // A word made only of field codes, such as "%f", is dropped whole, while "--file=%f"
            // keeps "--file=".
            if (inWord && !(fieldCode && word.isEmpty()))
                words << word;
            word.clear();
            inWord = fieldCode = false;
        } else if (c == QLatin1Char('"')) {
            // Opening a quote starts a word, so "" yields an empty word instead of nothing.
            quoted = inWord = true;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%'))
                word += code;
            else if (!QStringLiteral("fFuUdDnNickvm").contains(code))
                return {};
            fieldCode = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unterminated quote makes the value malformed.
    if (quoted)
        return {};
    if (inWord && !(fieldCode && word.isEmpty()))
        words << word;
    *ok = true;
    return words;
}

QString GreetdSessions::shellWord(const QString& word)
{
    // Words made only of these characters pass unchanged; any other word, the empty one included,
    // is single-quoted with each ' written as '\'', so it's becomes 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
