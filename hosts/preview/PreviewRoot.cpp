// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PreviewRoot.h"

#include "Scenario.h"
#include "SystemPaths.h"
#include "ToolkitPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

// GreetString and Domains are written only when set, while Separator and IsPrefixDomain are always
// written; domains A and B give "Domains=A:B".
QByteArray displayManagerConfig(const Scenario& scenario)
{
    QByteArray config = "[X-*-Greeter]\n";
    if (!scenario.greeting.isEmpty())
        config += "GreetString=" + scenario.greeting.toUtf8() + "\n";
    if (!scenario.domains.isEmpty())
        config += "Domains=" + scenario.domains.join(QLatin1Char(':')).toUtf8() + "\n";
    config += "Separator=" + scenario.separator.toUtf8() + "\n";
    config += QByteArray("IsPrefixDomain=") + (scenario.prefixDomain ? "true" : "false") + "\n";

    // The second section is written only when at least one account has noPassword; it lists those
    // logins separated by commas.
    QStringList passwordless;
    for (const ScenarioAccount& account : scenario.accounts) {
        if (account.noPassword)
            passwordless << account.login;
    }
    if (!passwordless.isEmpty())
        config
            += "\n[X-:*-Core]\nNoPassEnable=true\nNoPassUsers=" + passwordless.join(QLatin1Char(',')).toUtf8() + "\n";
    return config;
}

QByteArray shellQuoted(const QString& text)
{
    // Wraps the text in single quotes for sh; each ' inside becomes '\'' (close the quote, add an
    // escaped quote, reopen it), so it's becomes 'it'\''s'.
    return "'" + text.toUtf8().replace('\'', "'\\''") + "'";
}

/// A domain script that lists the scenario's domains and joins a user name with one of them.
QByteArray domainScript(const Scenario& scenario)
{
    // Called with -l, the script prints $2, the separator and $3, with $3 first for a prefix
    // domain: separator "@" and "-l bob CORP" print bob@CORP. Otherwise it echoes each script
    // domain on a line of its own.
    QByteArray script = "#!/bin/sh\n# Written by vestibule-preview for its scenario.\n"
                        "if [ \"$1\" = \"-l\" ]; then\n";
    const QByteArray separator = shellQuoted(scenario.separator);
    script += scenario.prefixDomain ? "    printf '%s%s%s\\n' \"$3\" " + separator + " \"$2\"\n"
                                    : "    printf '%s%s%s\\n' \"$2\" " + separator + " \"$3\"\n";
    script += "    exit 0\nfi\n";
    for (const QString& domain : scenario.scriptDomains)
        script += "echo " + shellQuoted(domain) + "\n";
    return script;
}

} // namespace

PreviewRoot::PreviewRoot(const Scenario& scenario, bool machinePeople)
    : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vestibule-preview-XXXXXX")))
{
    // On failure m_path stays empty, so the destructor does not touch the global root.
    if (!m_dir->isValid()) {
        m_error = m_dir->errorString();
        return;
    }
    m_path = m_dir->path();
    // The old root is kept so the destructor can put it back.
    m_previousRoot = SystemPaths::root();
    // The machine's message catalogues, in which its PAM modules speak every language, and
    // with --system its people.
    QStringList machinePaths { QStringLiteral("/usr/share/locale") };
    if (machinePeople) {
        machinePaths += { QStringLiteral("/etc/passwd"), QStringLiteral("/var/lib/AccountsService/icons"),
            QStringLiteral("/usr/share/xsessions") };
    }
    // The machine's paths are resolved before setRoot, against the old root, and then linked at
    // the same paths under the new root. Resolving them afterwards would make each link point at
    // itself.
    QStringList machineFiles;
    for (const QString& path : qAsConst(machinePaths))
        machineFiles << SystemPaths::resolve(path);
    SystemPaths::setRoot(m_path);
    for (int i = 0; i < machinePaths.size(); ++i)
        link(machineFiles.at(i), SystemPaths::resolve(machinePaths.at(i)));

    QStringList tokens;
    for (const ScenarioAccount& account : scenario.accounts) {
        if (account.token)
            tokens << account.login;
    }
    // Token logins are written one per line with a trailing newline; when there are none, the file
    // holds just "\n".
    write(SystemPaths::tokenFile(), tokens.join(QLatin1Char('\n')).toUtf8() + "\n");
    write(SystemPaths::nimbDmConfigFile(), displayManagerConfig(scenario));
    if (!scenario.scriptDomains.isEmpty())
        write(SystemPaths::domainScriptsDir() + QStringLiteral("preview-domains"), domainScript(scenario), true);
    // A negative security level writes no file.
    if (scenario.securityLevel >= 0)
        write(SystemPaths::securityLevelFile(), QByteArray::number(scenario.securityLevel) + "\n");
    // Creates the directory that show() places prev-user.ini in.
    QDir().mkpath(filePath(QStringLiteral("/var/lib/nimb-dm")));
    // The installed pictures, one directory at a time: a lookup that finds a directory
    // missing creates it, and that must happen here, not on the machine.
    const QString wallpapers = ToolkitPaths::installed(QStringLiteral("system-root/usr/share/wallpapers"),
        QStringLiteral("share/wallpapers"), QStringLiteral("/usr/share/wallpapers"));
    // Each wallpaper subdirectory is linked only when the installed tree has it.
    for (const QString& part : { QStringLiteral("/nimb-dm"), QStringLiteral("/logo") }) {
        if (QFileInfo::exists(wallpapers + part))
            link(wallpapers + part, SystemPaths::wallpapersDir() + part);
    }
    link(ToolkitPaths::installed(QStringLiteral("translations"), QStringLiteral(INSTALL_TRANSLATIONS_DIR),
             QStringLiteral("/usr/share/nimb/translations")),
        SystemPaths::translationsDir());
}

// Takes over the given directory as it is; no temporary directory is made, so m_dir stays null and
// nothing is removed on destruction.
PreviewRoot::PreviewRoot(const QString& existingRoot)
    : m_path(QDir(existingRoot).absolutePath())
{
    if (!QFileInfo(m_path).isDir()) {
        m_error = QStringLiteral("'%1' is not a directory").arg(existingRoot);
        return;
    }
    m_previousRoot = SystemPaths::root();
    SystemPaths::setRoot(m_path);
}

PreviewRoot::~PreviewRoot()
{
    // An empty m_path marks a fresh root whose directory could not be made, in which case setRoot
    // was never called.
    if (!m_path.isEmpty())
        SystemPaths::setRoot(m_previousRoot);
}

QString PreviewRoot::path() const
{
    return m_path;
}

QString PreviewRoot::filePath(const QString& absolutePath) const
{
    return m_path + absolutePath;
}

bool PreviewRoot::isValid() const
{
    return m_error.isEmpty();
}

QString PreviewRoot::errorString() const
{
    return m_error;
}

// A failing write sets m_error, which makes isValid() false; later writes are still tried, and the
// last failure's message is the one kept.
void PreviewRoot::write(const QString& path, const QByteArray& content, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        m_error = QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
        return;
    }
    file.close();
    // The execute bits are added to the permissions the file already has, after it is closed.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

void PreviewRoot::link(const QString& target, const QString& path)
{
    // Parent directories are made first, since the link is created at a path inside them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::link(target, path);
}
