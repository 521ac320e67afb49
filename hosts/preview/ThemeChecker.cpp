// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeChecker.h"

#include "Exceptions.h"
#include "FormObjects.h"
#include "ThemeDescription.h"
#include "ThemeSettingsChecker.h"
#include "ThemeWidgetCreator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace
{

const QString descriptionFile = QStringLiteral("RezGreeterTheme.desktop");
const QString settingsFile = QStringLiteral("settings.yaml");
const QString commonForm = QStringLiteral("common_widget.ui");
const QString centralForm = QStringLiteral("central_widget.ui");
const QString itemForms[] = { QStringLiteral("vertical_user_item.ui"), QStringLiteral("horizontal_user_item.ui") };
// LoginWidget::load: the page dots under the user grid and the picture of token mode.
const QString loginIcons[] = { QStringLiteral("icon_white_circle.svg"), QStringLiteral("icon_empty_white_circle.svg"),
    QStringLiteral("icon-token.png") };

enum class Plugin { Standard, Generic, Other };
using FormObjects::Form;

QString cause(const std::exception& error)
{
    if (const auto* details = dynamic_cast<const DetailsException*>(&error))
        return details->fullDetails();
    return QString::fromLocal8Bit(error.what());
}

/// Runs one part of the check; whatever it throws becomes a line about @p file.
void guarded(const QString& file, QStringList& problems, const std::function<void()>& part)
{
    try {
        part();
    } catch (const std::exception& error) {
        problems << QStringLiteral("%1: check stopped by an unexpected error: %2").arg(file, cause(error));
    } catch (...) {
        problems << QStringLiteral("%1: check stopped by an unexpected error").arg(file);
    }
}

/// Holds what the library warns about while it loads a form: each a problem of the theme.
class LoaderMessages
{
public:
    LoaderMessages()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&record);
    }
    ~LoaderMessages()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LoaderMessages(const LoaderMessages&) = delete;
    LoaderMessages& operator=(const LoaderMessages&) = delete;

    QStringList lines() const { return m_lines; }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_current)
            s_current->m_lines << text;
    }

    static inline LoaderMessages* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// ---- The description ---------------------------------------------------------------------

Plugin checkDescription(const QDir& dir, QStringList& problems)
{
    const QString path = dir.filePath(descriptionFile);
    const QFileInfo info(path);
    if (!info.exists()) {
        problems << descriptionFile + QStringLiteral(": the file is missing");
        return Plugin::Other;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("%1: cannot be read: %2")
                        .arg(descriptionFile, info.isFile() ? file.errorString() : QStringLiteral("not a file"));
        return Plugin::Other;
    }
    file.close();
    if (!QSettings(path, QSettings::IniFormat).childGroups().contains(QStringLiteral("RezGreeterTheme"))) {
        problems << descriptionFile + QStringLiteral(": no [RezGreeterTheme] group");
        return Plugin::Other;
    }

    ThemeDescription description(path);
    description.read();
    const std::pair<const char*, bool> entries[] = { { "Greeter", description.greeter().isEmpty() },
        { "Plugin", description.plugin().isEmpty() }, { "Widgets", description.widgets().isEmpty() } };
    for (const auto& [key, missing] : entries) {
        if (missing)
            problems
                << QStringLiteral("%1: [RezGreeterTheme] has no %2 entry").arg(descriptionFile, QLatin1String(key));
    }

    const QString plugin = description.plugin();
    if (plugin == QLatin1String("standard-theme"))
        return Plugin::Standard;
    if (plugin == QLatin1String("generic-theme"))
        return Plugin::Generic;
    if (plugin.startsWith(QLatin1Char('/'))) {
        if (!QFileInfo(plugin).isFile())
            problems << QStringLiteral("%1: the plug-in file '%2' does not exist").arg(descriptionFile, plugin);
    } else if (!plugin.isEmpty()) {
        problems << QStringLiteral("%1: unknown plug-in '%2' (expected standard-theme, generic-theme or the absolute "
                                   "path of a plug-in file)")
                        .arg(descriptionFile, plugin);
    }
    return Plugin::Other;
}

// ---- Forms and the objects in them -------------------------------------------------------

/// The form @p fileName loaded through the library, or null with a line when it can't be used.
std::unique_ptr<QWidget> loadForm(const QDir& dir, const QString& fileName, QStringList& problems)
{
    const QString path = dir.filePath(fileName);
    if (!QFileInfo::exists(path)) {
        problems << fileName + QStringLiteral(": the form is missing");
        return nullptr;
    }
    LoaderMessages loader;
    std::unique_ptr<QWidget> form;
    try {
        form.reset(ThemeWidgetCreator::create(path));
    } catch (const DetailsException& error) {
        problems << QStringLiteral("%1: %2").arg(fileName, error.fullDetails());
        return nullptr;
    }
    // The library says each problem naming the form by its path; here it is named as the
    // theme directory names it.
    const auto relative
        = [&path, &fileName](QString line) { return line.startsWith(path) ? fileName + line.mid(path.size()) : line; };
    if (form) {
        for (const QString& line : loader.lines())
            problems << relative(line);
    } else {
        const QString reason = ThemeWidgetCreator::formError();
        problems << (reason.isEmpty() ? fileName + QStringLiteral(": not a Designer form")
                                      : relative(reason) + QStringLiteral(" (not a Designer form)"));
    }
    return form;
}

/// The screen forms are placed inside the library's widgets, so their root counts as well.
std::unique_ptr<QWidget> placed(std::unique_ptr<QWidget> form)
{
    if (!form)
        return nullptr;
    auto holder = std::make_unique<QWidget>();
    form.release()->setParent(holder.get());
    return holder;
}

/// What Utils::findWidget finds: the first object under @p root named @p name that is a @p type.
/// When only objects of other classes have the name, @p otherClass gets the first one's class.
QObject* lookUp(const QObject* root, const QString& name, const QMetaObject* type, QString& otherClass)
{
    const QList<QObject*> objects = root->findChildren<QObject*>(name);
    for (QObject* object : objects) {
        if (type->cast(object))
            return object;
    }
    if (!objects.isEmpty())
        otherClass = QLatin1String(objects.first()->metaObject()->className());
    return nullptr;
}

struct LoadedForm {
    QString file;
    std::unique_ptr<QWidget> root;
};

void checkNamedObject(
    const FormObjects::Object& entry, const std::vector<const LoadedForm*>& forms, QStringList& problems)
{
    // Where the object is looked up: the forms, or the first widget named entry.within in them.
    std::vector<std::pair<QString, const QObject*>> roots;
    for (const LoadedForm* form : forms) {
        if (!entry.within) {
            roots.emplace_back(form->file, form->root.get());
            continue;
        }
        QString ignored;
        if (const QObject* container
            = lookUp(form->root.get(), QLatin1String(entry.within), &QWidget::staticMetaObject, ignored)) {
            roots.emplace_back(form->file, container);
            break;
        }
    }
    if (roots.empty())
        return; // the widget to look in is missing, which is a line of its own

    const QString name = QLatin1String(entry.name);
    const QString type = QLatin1String(entry.type->className());
    QStringList files;
    for (const auto& [file, root] : roots) {
        QString otherClass;
        if (lookUp(root, name, entry.type, otherClass))
            return;
        if (!otherClass.isEmpty()) {
            problems << QStringLiteral("%1: '%2' is a %3, not a %4").arg(file, name, otherClass, type)
                    + (entry.optional ? QStringLiteral("; it is passed over") : QString());
            return;
        }
        files << file;
    }
    if (entry.optional)
        return;
    const QString place = entry.within ? QStringLiteral(" inside '%1'").arg(QLatin1String(entry.within))
        : files.size() > 1             ? QStringLiteral(" in either form")
                                       : QString();
    problems << QStringLiteral("%1: no %2 named '%3'%4").arg(files.join(QStringLiteral(", ")), type, name, place);
}

void checkStackPages(const LoadedForm& central, QStringList& problems)
{
    for (const FormObjects::Page& entry : FormObjects::pages()) {
        QString otherClass;
        auto* stack = qobject_cast<QStackedWidget*>(
            lookUp(central.root.get(), QLatin1String(entry.stack), &QStackedWidget::staticMetaObject, otherClass));
        if (!stack)
            continue; // reported with the names
        int index = -1;
        for (int i = 0; i < stack->count() && index < 0; ++i) {
            if (stack->widget(i)->objectName() == QLatin1String(entry.name))
                index = i;
        }
        if (index < 0) {
            problems << QStringLiteral("%1: '%2' has no page named '%3'")
                            .arg(central.file, QLatin1String(entry.stack), QLatin1String(entry.name));
        } else if (entry.index >= 0 && index != entry.index) {
            problems << QStringLiteral(
                "%1: '%3' is page %4 of '%2', not page %5; its field does not get the keyboard focus")
                            .arg(central.file, QLatin1String(entry.stack), QLatin1String(entry.name))
                            .arg(index + 1)
                            .arg(entry.index + 1);
        }
    }
    // A grid without a row or a column shows no user at all.
    QString otherClass;
    if (auto* grid = qobject_cast<QTableWidget*>(lookUp(central.root.get(),
            QLatin1String(FormObjects::allUsersTableWidget), &QTableWidget::staticMetaObject, otherClass));
        grid && (grid->rowCount() < 1 || grid->columnCount() < 1)) {
        problems << QStringLiteral("%1: '%2' has %3 rows and %4 columns; it needs at least one of each")
                        .arg(central.file, QLatin1String(FormObjects::allUsersTableWidget))
                        .arg(grid->rowCount())
                        .arg(grid->columnCount());
    }
}

void checkForms(const QDir& dir, Plugin plugin, QStringList& problems)
{
    LoadedForm common { commonForm, placed(loadForm(dir, commonForm, problems)) };
    LoadedForm central { centralForm, placed(loadForm(dir, centralForm, problems)) };
    // The generic mode binds the same names in the same two screen forms, but opens neither
    // the user item forms nor the login widget's icons: it shows no user list.
    std::vector<LoadedForm> items;
    if (plugin != Plugin::Generic) {
        for (const QString& file : itemForms)
            items.push_back({ file, loadForm(dir, file, problems) });
    }

    for (const FormObjects::Object& entry : FormObjects::objects()) {
        // A form that did not load has its one line; the names in it are not listed as well.
        if (entry.form == Form::UserItem) {
            for (const LoadedForm& item : items) {
                if (item.root)
                    checkNamedObject(entry, std::vector<const LoadedForm*>(1, &item), problems);
            }
            continue;
        }
        std::vector<const LoadedForm*> forms;
        if (entry.form != Form::Central)
            forms.push_back(&common);
        if (entry.form != Form::Common)
            forms.push_back(&central);
        if (std::all_of(forms.begin(), forms.end(), [](const LoadedForm* form) { return form->root != nullptr; }))
            checkNamedObject(entry, forms, problems);
    }
    if (central.root)
        checkStackPages(central, problems);
}

void checkIcons(const QDir& dir, QStringList& problems)
{
    for (const QString& file : loginIcons) {
        const QString path = dir.filePath(file);
        if (!QFileInfo::exists(path)) {
            problems << file + QStringLiteral(": the icon is missing");
            continue;
        }
        QImageReader reader(path);
        if (reader.read().isNull())
            problems << QStringLiteral("%1: not a picture: %2").arg(file, reader.errorString());
    }
}

} // namespace

QStringList ThemeChecker::check(const QString& themeDir)
{
    const QFileInfo info(themeDir);
    if (!info.isDir()) {
        return { QStringLiteral("%1: %2").arg(
            themeDir, info.exists() ? QStringLiteral("not a directory") : QStringLiteral("no such directory")) };
    }
    const QDir dir(info.absoluteFilePath());

    QStringList problems;
    // Without a description the plug-in is unknown; the theme is then held to all the
    // standard plug-in needs.
    Plugin plugin = Plugin::Other;
    guarded(descriptionFile, problems, [&] { plugin = checkDescription(dir, problems); });
    guarded(settingsFile, problems, [&] { ThemeSettingsChecker::check(dir, problems); });
    guarded(QStringLiteral("*.ui"), problems, [&] { checkForms(dir, plugin, problems); });
    if (plugin != Plugin::Generic)
        guarded(QStringLiteral("icons"), problems, [&] { checkIcons(dir, problems); });
    return problems;
}
