// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostCommandLine.h"

#include <QRegularExpression>

namespace
{

// Each name both defines its option and looks its value up, so the two cannot drift apart.
const QString themeOption = QStringLiteral("theme");
const QString pluginOption = QStringLiteral("plugin");
const QString geometryOption = QStringLiteral("geometry");
const QString helpOption = QStringLiteral("help");
const QString versionOption = QStringLiteral("version");

/// "-h, --help" or "--theme DIR", as the help text names an option.
QString synopsis(const QCommandLineOption& option)
{
    // A one-letter name gets one dash and longer names two: { "h", "help" } gives "-h, --help".
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QLatin1Char(' ') + option.valueName();
    return text;
}

} // namespace

HostCommandLine::HostCommandLine(const QString& program, const QString& summary, const QString& epilogue)
    : m_program(program)
    , m_summary(summary)
    , m_epilogue(epilogue)
{
    // With this mode "-theme DIR" is read as --theme DIR, not as the short options -t -h -e -m -e.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOption({ themeOption, QStringLiteral("the theme directory to show (default: the plug-in's default theme)"),
        QStringLiteral("DIR") });
    addOption({ pluginOption,
        QStringLiteral("standard-theme, generic-theme or a plug-in file (default: the one the theme names)"),
        QStringLiteral("NAME") });
    addOption({ geometryOption, QStringLiteral("a window of that size, for example 1366x768"), QStringLiteral("WxH") });
    // These end the help text, after the host's own.
    m_closing = { { { QStringLiteral("h"), helpOption }, QStringLiteral("this text") },
        { versionOption, QStringLiteral("the program's version") } };
    // These go to the parser only, not to m_options, so helpText() can put them after the host's
    // own options.
    for (const QCommandLineOption& option : qAsConst(m_closing))
        m_parser.addOption(option);
}

void HostCommandLine::addOption(const QCommandLineOption& option)
{
    m_parser.addOption(option);
    m_options << option;
}

bool HostCommandLine::parse(const QStringList& arguments)
{
    // QCommandLineParser takes the first element as the program's name and skips it, hence the
    // prepended name.
    return m_parser.parse(QStringList { m_program } + arguments);
}

QString HostCommandLine::errorText() const
{
    return m_parser.errorText();
}

QStringList HostCommandLine::unknownOptions() const
{
    return m_parser.unknownOptionNames();
}

bool HostCommandLine::isSet(const QString& name) const
{
    return m_parser.isSet(name);
}

QString HostCommandLine::value(const QString& name) const
{
    return m_parser.value(name);
}

QString HostCommandLine::themeDir() const
{
    return value(themeOption);
}

QString HostCommandLine::plugin() const
{
    return value(pluginOption);
}

QSize HostCommandLine::geometry(QString* problem) const
{
    if (!isSet(geometryOption))
        return QSize();
    // Anchored at both ends, with 3 to 5 digits per side: "1366x768" gives QSize(1366, 768), while
    // "80x60" or "1366x768+0" fail.
    static const QRegularExpression size(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
    const QString text = value(geometryOption);
    const QRegularExpressionMatch match = size.match(text);
    if (!match.hasMatch()) {
        *problem = QStringLiteral("--geometry wants WIDTHxHEIGHT, 100 to 99999 pixels each, not '%1'").arg(text);
        return QSize();
    }
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

bool HostCommandLine::helpAsked() const
{
    return isSet(helpOption);
}

bool HostCommandLine::versionAsked() const
{
    return isSet(versionOption);
}

QString HostCommandLine::helpText() const
{
    const QList<QCommandLineOption> options = m_options + m_closing;
    // The widest synopsis sets the column for every description; "--geometry WxH" is 14 characters
    // wide.
    int width = 0;
    for (const QCommandLineOption& option : options)
        width = std::max(width, int(synopsis(option).size()));
    QString text = QStringLiteral("Usage: %1 [options]\n%2\n\n").arg(m_program, m_summary);
    for (const QCommandLineOption& option : options) {
        // Descriptions of several lines keep their column.
        const QString indent = QStringLiteral("\n") + QString(width + 4, QLatin1Char(' '));
        text
            += QStringLiteral("  %1  %2\n")
                   .arg(synopsis(option).leftJustified(width), option.description().replace(QLatin1Char('\n'), indent));
    }
    if (!m_epilogue.isEmpty())
        text += QLatin1Char('\n') + m_epilogue + QLatin1Char('\n');
    return text;
}

QString HostCommandLine::versionText() const
{
    // VESTIBULE_VERSION must be defined at build time as a string literal.
    return QStringLiteral("%1 %2\n").arg(m_program, QStringLiteral(VESTIBULE_VERSION));
}
