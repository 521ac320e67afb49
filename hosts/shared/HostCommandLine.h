// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

/**
 * A host's command line on QCommandLineParser. The options every host takes are defined here
 * once: --theme DIR, --plugin NAME, --geometry WxH, --help (-h) and --version; each host adds
 * its own. Hosts read their command line before the application object exists (Qt's
 * environment is set from it), so the help text is made here rather than by Qt, which needs
 * that object.
 */
class HostCommandLine
{
public:
    /// @p program and @p summary head the help text; @p epilogue ends it.
    HostCommandLine(const QString& program, const QString& summary, const QString& epilogue = QString());

    /// Adds an option of the host's own, shown in the help text in the order added.
    void addOption(const QCommandLineOption& option);
    /// Reads @p arguments (without the program's name); false with errorText() set when an
    /// option is unknown or lacks its value. The options read before the mistake are kept.
    bool parse(const QStringList& arguments);
    QString errorText() const;
    /// The options given that this host does not know.
    QStringList unknownOptions() const;

    bool isSet(const QString& name) const;
    QString value(const QString& name) const;
    QString themeDir() const;
    QString plugin() const;
    /**
     * --geometry: an invalid size when not given; else WIDTHxHEIGHT with 3 to 5 digits each,
     * or an invalid size and @p problem set.
     */
    QSize geometry(QString* problem) const;
    bool helpAsked() const;
    bool versionAsked() const;

    QString helpText() const;
    /// "PROGRAM VERSION", for --version.
    QString versionText() const;

private:
    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options; ///< in the order of the help text
    QList<QCommandLineOption> m_closing; ///< --help and --version, which end it
    QString m_program;
    QString m_summary;
    QString m_epilogue;
};
