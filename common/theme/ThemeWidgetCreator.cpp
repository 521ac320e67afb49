// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeWidgetCreator.h"

#include "AbstractPluginThemeLoader.h"
#include "BaseThemeWidget.h"
#include "Exceptions.h"
#include "SystemInfo.h"
#include "ThemeInfo.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QRegularExpression>
#include <QUiLoader>

#include <memory>

namespace
{

/**
 * One form loader for the application, which belongs to the application object. Themes are
 * built from Qt's own widgets: the Designer plug-ins a machine has installed (KDE's, Qt's own)
 * add nothing to them, and a loader set up with them would load every one of them first
 * (tens of milliseconds and MiB at start-up). It is set up without.
 */
QUiLoader& sharedLoader()
{
    static QPointer<QUiLoader> loader;
    if (!loader) {
        const QStringList pluginPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths(QStringList());
        loader = new QUiLoader(QCoreApplication::instance());
        QCoreApplication::setLibraryPaths(pluginPaths);
    }
    return *loader;
}

/**
 * What the form loader says while it reads one form, held back and said again naming the
 * file, as "FILE:LINE:COLUMN: text" where the loader gives a position and "FILE: text"
 * otherwise, without Qt's "Designer: " prefix. Other messages pass on as they are.
 */
class FormMessages
{
public:
    explicit FormMessages(const QString& file)
        : m_file(file)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&hold);
    }
    ~FormMessages()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    FormMessages(const FormMessages&) = delete;
    FormMessages& operator=(const FormMessages&) = delete;

    QStringList lines() const { return m_lines; }

private:
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (!s_current || !text.startsWith(QLatin1String("Designer: "))) {
            if (QtMessageHandler previous = s_current ? s_current->m_previous : nullptr)
                previous(type, context, text);
            return;
        }
        static const QRegularExpression position(
            QStringLiteral("^An error has occurred while reading the UI file at line (\\d+), column (\\d+): (.*)$"));
        const QString said = text.mid(10);
        const QRegularExpressionMatch at = position.match(said);
        s_current->m_lines << (at.hasMatch()
                ? QStringLiteral("%1:%2:%3: %4").arg(s_current->m_file, at.captured(1), at.captured(2), at.captured(3))
                : QStringLiteral("%1: %2").arg(s_current->m_file, said));
    }

    static inline FormMessages* s_current = nullptr;
    const QString m_file;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

/// Why the last form read was not a form, in the words of FormMessages.
QString& lastFormError()
{
    static QString error;
    return error;
}

QWidget* loadForm(QFile* file)
{
    QUiLoader& loader = sharedLoader();
    loader.setWorkingDirectory(QFileInfo(*file).absoluteDir());
    QStringList said;
    QWidget* form = nullptr;
    {
        FormMessages messages(file->fileName());
        form = loader.load(file, nullptr);
        said = messages.lines();
    }
    // A form with problems the loader passed over is shown; each is said once, naming the file.
    lastFormError() = form ? QString() : said.join(QStringLiteral("; "));
    if (form) {
        for (const QString& line : qAsConst(said))
            qWarning().noquote() << line;
    }
    return form;
}

CommonException pluginFailure(const QString& plugin, const ThemeInfo& info, const QString& reason)
{
    return CommonException(
        ThemeWidgetCreator::tr("'%1' greeter plugine not supported '%2' theme. %3").arg(plugin, info.name(), reason));
}

} // namespace

BaseThemeWidget* ThemeWidgetCreator::create(
    const ThemeInfo& info, const SystemInfo& systemInfo, GreeterManagers* managers)
{
    if (systemInfo.loginPlugins.isEmpty())
        throw CommonException(tr("Login plugins is empty"));

    const QString plugin = systemInfo.loginPlugins.first();
    QPluginLoader loader(SystemInfo::fullPluginPath(plugin));
    loader.setLoadHints(loader.loadHints() | QLibrary::PreventUnloadHint);
    if (!loader.load())
        throw pluginFailure(plugin, info, loader.errorString());

    // A library that loads but is not a theme plug-in must not be used as one.
    QObject* root = loader.instance();
    if (!root)
        throw pluginFailure(plugin, info, tr("The plugin has no root instance. %1").arg(loader.errorString()));
    auto* themeLoader = qobject_cast<AbstractPluginThemeLoader*>(root);
    if (!themeLoader) {
        throw pluginFailure(plugin, info,
            tr("The plugin does not implement the interface '%1'.").arg(QLatin1String(AbstractPluginThemeLoader_iid)));
    }

    std::unique_ptr<BaseThemeWidget> widget(themeLoader->createThemeWidget());
    if (!widget)
        throw pluginFailure(plugin, info, tr("The plugin created no theme widget."));
    widget->setup(info.description(), managers, systemInfo);
    return widget.release();
}

QWidget* ThemeWidgetCreator::create(const QString& path)
{
    std::unique_ptr<QFile> file(Utils::openFile(path));
    QWidget* widget = loadForm(file.get());
    file->close();
    return widget;
}

QWidget* ThemeWidgetCreator::create(QFile* file)
{
    file->seek(0);
    return loadForm(file);
}

QString ThemeWidgetCreator::formError()
{
    return lastFormError();
}
