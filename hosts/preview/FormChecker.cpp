// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FormChecker.h"

#include "Exceptions.h"
#include "FormObjects.h"
#include "FormSource.h"
#include "ThemeWidgetCreator.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

const QString commonForm = QStringLiteral("common_widget.ui");
const QString centralForm = QStringLiteral("central_widget.ui");
const QString itemForms[] = { QStringLiteral("vertical_user_item.ui"), QStringLiteral("horizontal_user_item.ui") };

using FormObjects::Form;

/// Where a picture a form names is read from: the form's directory, or the program's resources.
QString resolved(const QDir& dir, const QString& picture)
{
    return picture.startsWith(QLatin1Char(':')) ? picture : dir.absoluteFilePath(picture);
}

/**
 * What is said while one form loads. The form loader's lines come back from the library
 * naming the form by its path; they are held for the check to turn into its own. A picture
 * of the form that cannot be opened is the picture check's to say. Anything else is passed
 * on as it came: it is not the form's.
 */
class LoaderMessages
{
public:
    LoaderMessages(const QString& path, const QSet<QString>& pictures)
        : m_path(path)
        , m_pictures(pictures)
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

    /// The loader's lines, each without the form's path (": text" or ":LINE:COLUMN: text").
    QStringList lines() const { return m_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        LoaderMessages* self = s_current;
        if (!self)
            return;
        if (text.startsWith(self->m_path + QLatin1Char(':'))) {
            self->m_lines << text.mid(self->m_path.size());
            return;
        }
        static const QRegularExpression unopened(QStringLiteral("^Cannot open file '(.*)', because: "));
        if (const QRegularExpressionMatch file = unopened.match(text);
            file.hasMatch() && self->m_pictures.contains(file.captured(1)))
            return;
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    static inline LoaderMessages* s_current = nullptr;
    const QString m_path;
    const QSet<QString> m_pictures;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

struct LoadedForm {
    QString file;
    FormSource source;
    std::unique_ptr<QWidget> root; ///< null when the form did not load
    QStringList said; ///< the form loader's lines, as LoaderMessages::lines()
    QSet<QString> missing; ///< names the check found nowhere in this form
    QSet<QString> otherClass; ///< names the check found on an object of another class
};

/// "FILE:LINE: ", or "FILE: " without a line.
QString at(const QString& file, int line)
{
    return line > 0 ? QStringLiteral("%1:%2: ").arg(file).arg(line) : file + QStringLiteral(": ");
}

int lineOf(const LoadedForm& form, const QString& name)
{
    const FormSource::Element* element = form.source.element(name);
    return element ? element->line : 0;
}

/// The form @p fileName loaded through the library; without a root, and with a line, when it can't be used.
std::unique_ptr<LoadedForm> load(const QDir& dir, const QString& fileName, QStringList& problems)
{
    const QString path = dir.filePath(fileName);
    auto form = std::make_unique<LoadedForm>(LoadedForm { fileName, FormSource(path), nullptr, {}, {}, {} });
    if (!QFileInfo::exists(path)) {
        problems << fileName + QStringLiteral(": the form is missing");
        return form;
    }
    QSet<QString> pictures;
    for (const FormSource::Picture& picture : form->source.pictures())
        pictures.insert(resolved(dir, picture.path));
    std::unique_ptr<QWidget> widget;
    {
        LoaderMessages messages(path, pictures);
        try {
            widget.reset(ThemeWidgetCreator::create(path));
        } catch (const DetailsException& error) {
            problems << QStringLiteral("%1: %2").arg(fileName, error.fullDetails());
            return form;
        }
        form->said = messages.lines();
    }
    if (!widget) {
        // The library names the form by its path; here it is named as the theme directory names it.
        const QString reason = ThemeWidgetCreator::formError();
        problems << (reason.isEmpty() ? fileName + QStringLiteral(": not a Designer form")
                                      : (reason.startsWith(path) ? fileName + reason.mid(path.size()) : reason)
                    + QStringLiteral(" (not a Designer form)"));
        return form;
    }
    // The screen forms are placed inside the library's widgets, so their root counts as well.
    form->root = std::make_unique<QWidget>();
    widget.release()->setParent(form->root.get());
    return form;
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

bool isKnownName(const QString& name)
{
    const auto named = [&name](const char* known) { return name == QLatin1String(known); };
    return std::any_of(FormObjects::objects().cbegin(), FormObjects::objects().cend(),
               [&named](const FormObjects::Object& object) { return named(object.name); })
        || std::any_of(FormObjects::pages().cbegin(), FormObjects::pages().cend(),
            [&named](const FormObjects::Page& page) { return named(page.name); });
}

/// A name typed for @p wanted: the same but for case, or for a few letters.
bool isMisspelling(const QString& name, const QString& wanted)
{
    if (name.compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    std::vector<int> previous(wanted.size() + 1);
    std::vector<int> current(wanted.size() + 1);
    for (int j = 0; j <= wanted.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= name.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= wanted.size(); ++j) {
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1,
                previous[j - 1] + (name.at(i - 1) == wanted.at(j - 1) ? 0 : 1) });
        }
        std::swap(previous, current);
    }
    return previous[wanted.size()] <= std::max(2, int(wanted.size()) / 4);
}

/// Where in @p form the missing @p entry was likely meant to be, and the words that say so.
std::pair<int, QString> hint(const FormObjects::Object& entry, const LoadedForm& form)
{
    const QString name = QLatin1String(entry.name);
    if (entry.within && lineOf(form, name) > 0)
        return { lineOf(form, name), QStringLiteral("; the one here is not inside it") };
    for (const FormSource::Element& element : form.source.elements()) {
        if (element.name == name || isKnownName(element.name) || !isMisspelling(element.name, name))
            continue;
        QObject* object = form.root->findChild<QObject*>(element.name);
        if (object && entry.type->cast(object))
            return { element.line, QStringLiteral("; is '%1' here meant to be it?").arg(element.name) };
    }
    if (const int line = form.source.tabStopLine(name))
        return { line, QStringLiteral("; the tab order names it here") };
    return { 0, QString() };
}

void checkNamedObject(const FormObjects::Object& entry, const std::vector<LoadedForm*>& forms, QStringList& problems)
{
    // Where the object is looked up: the forms, or the first widget named entry.within in them.
    std::vector<std::pair<LoadedForm*, const QObject*>> roots;
    for (LoadedForm* form : forms) {
        if (!entry.within) {
            roots.emplace_back(form, form->root.get());
            continue;
        }
        QString ignored;
        if (const QObject* container
            = lookUp(form->root.get(), QLatin1String(entry.within), &QWidget::staticMetaObject, ignored)) {
            roots.emplace_back(form, container);
            break;
        }
    }
    if (roots.empty())
        return; // the widget to look in is missing, which is a line of its own

    const QString name = QLatin1String(entry.name);
    const QString type = QLatin1String(entry.type->className());
    std::vector<LoadedForm*> searched;
    for (const auto& [form, root] : roots) {
        QString otherClass;
        if (lookUp(root, name, entry.type, otherClass))
            return;
        if (!otherClass.isEmpty()) {
            form->otherClass.insert(name);
            problems << at(form->file, lineOf(*form, name))
                    + QStringLiteral("'%1' is a %2, not a %3").arg(name, otherClass, type)
                    + (entry.optional ? QStringLiteral("; it is passed over") : QString());
            return;
        }
        searched.push_back(form);
    }
    for (LoadedForm* form : searched)
        form->missing.insert(name);
    if (entry.optional)
        return;
    const QString place = entry.within ? QStringLiteral(" inside '%1'").arg(QLatin1String(entry.within))
        : searched.size() > 1          ? QStringLiteral(" in either form")
                                       : QString();
    const QString what
        = QStringLiteral("no %1 named '%2'%3 (%4)").arg(type, name, place, QString::fromUtf8(entry.purpose));
    QStringList files;
    for (const LoadedForm* form : searched) {
        if (const auto [line, words] = hint(entry, *form); line > 0) {
            problems << at(form->file, line) + what + words;
            return;
        }
        files << form->file;
    }
    problems << files.join(QStringLiteral(", ")) + QStringLiteral(": ") + what;
}

void checkStackPages(const LoadedForm& central, QStringList& problems)
{
    for (const FormObjects::Page& entry : FormObjects::pages()) {
        const QString stackName = QLatin1String(entry.stack);
        const QString name = QLatin1String(entry.name);
        QString otherClass;
        auto* stack = qobject_cast<QStackedWidget*>(
            lookUp(central.root.get(), stackName, &QStackedWidget::staticMetaObject, otherClass));
        if (!stack)
            continue; // reported with the names
        int index = -1;
        for (int i = 0; i < stack->count() && index < 0; ++i) {
            if (stack->widget(i)->objectName() == name)
                index = i;
        }
        if (index < 0) {
            problems << at(central.file, lineOf(central, stackName))
                    + QStringLiteral("'%1' has no page named '%2'").arg(stackName, name);
        } else if (entry.index >= 0 && index != entry.index) {
            problems << at(central.file, lineOf(central, name))
                    + QStringLiteral("'%2' is page %3 of '%1', not page %4; its field does not get the keyboard focus")
                          .arg(stackName, name)
                          .arg(index + 1)
                          .arg(entry.index + 1);
        }
    }
    // A grid without a row or a column shows no user at all.
    const QString gridName = QLatin1String(FormObjects::allUsersTableWidget);
    QString otherClass;
    if (auto* grid = qobject_cast<QTableWidget*>(
            lookUp(central.root.get(), gridName, &QTableWidget::staticMetaObject, otherClass));
        grid && (grid->rowCount() < 1 || grid->columnCount() < 1)) {
        problems << at(central.file, lineOf(central, gridName))
                + QStringLiteral("'%1' has %2 rows and %3 columns; it needs at least one of each")
                      .arg(gridName)
                      .arg(grid->rowCount())
                      .arg(grid->columnCount());
    }
}

void checkPictures(const QDir& dir, const LoadedForm& form, QStringList& problems)
{
    for (const FormSource::Picture& picture : form.source.pictures()) {
        const QString path = resolved(dir, picture.path);
        const QString whose = picture.owner.isEmpty() ? QString() : QStringLiteral(" of '%1'").arg(picture.owner);
        if (!QFileInfo(path).isFile()) {
            problems << at(form.file, picture.line)
                    + QStringLiteral("the picture '%1'%2 is missing").arg(picture.path, whose);
            continue;
        }
        QImageReader reader(path);
        if (reader.read().isNull()) {
            problems << at(form.file, picture.line)
                    + QStringLiteral("'%1'%2 is not a picture: %3").arg(picture.path, whose, reader.errorString());
        }
    }
}

/**
 * The lines for Qt's "property could not be read" about @p property: the objects that have it
 * in the form although their class has no such property. None for an object already said to be
 * of the wrong class; false when the message fits no object, to be said as it came.
 */
bool explainProperty(const LoadedForm& form, const QString& property, QStringList& problems)
{
    bool explained = false;
    for (const FormSource::Property& set : form.source.properties()) {
        if (set.name != property)
            continue;
        const QObject* object = form.root->findChild<QObject*>(set.owner);
        if (!object || object->metaObject()->indexOfProperty(property.toLatin1().constData()) >= 0)
            continue;
        explained = true;
        if (!form.otherClass.contains(set.owner)) {
            problems << at(form.file, set.line)
                    + QStringLiteral("'%1' is a %2, which has no property '%3'; it is passed over")
                          .arg(set.owner, QLatin1String(object->metaObject()->className()), property);
        }
    }
    return explained;
}

/// What the form loader said about @p form, as lines of the check; each mistake once.
void explainLoader(const LoadedForm& form, QStringList& problems)
{
    static const QRegularExpression tabStop(
        QStringLiteral("^: While applying tab stops: The widget '(.+)' could not be found\\.$"));
    static const QRegularExpression unreadProperty(
        QStringLiteral("^: The (?:enumeration|set)-type property (.+) could not be read\\.$"));
    QSet<QString> explained;
    for (const QString& said : form.said) {
        if (const QRegularExpressionMatch stop = tabStop.match(said); stop.hasMatch()) {
            const QString name = stop.captured(1);
            // A missing object the table names has its line already.
            if (!form.missing.contains(name)) {
                problems << at(form.file, form.source.tabStopLine(name))
                        + QStringLiteral("the tab order names '%1', which is not in the form").arg(name);
            }
            continue;
        }
        if (const QRegularExpressionMatch property = unreadProperty.match(said); property.hasMatch()) {
            if (explained.contains(property.captured(1)))
                continue;
            if (explainProperty(form, property.captured(1), problems)) {
                explained.insert(property.captured(1));
                continue;
            }
        }
        problems << form.file + said;
    }
}

} // namespace

void FormChecker::check(const QDir& dir, bool userItems, QStringList& problems)
{
    const std::unique_ptr<LoadedForm> common = load(dir, commonForm, problems);
    const std::unique_ptr<LoadedForm> central = load(dir, centralForm, problems);
    // The generic mode binds the same names in the same two screen forms, but opens neither
    // the user item forms nor the login widget's icons: it shows no user list.
    std::vector<std::unique_ptr<LoadedForm>> items;
    if (userItems) {
        for (const QString& file : itemForms)
            items.push_back(load(dir, file, problems));
    }

    for (const FormObjects::Object& entry : FormObjects::objects()) {
        // A form that did not load has its one line; the names in it are not listed as well.
        if (entry.form == Form::UserItem) {
            for (const std::unique_ptr<LoadedForm>& item : items) {
                if (item->root)
                    checkNamedObject(entry, { item.get() }, problems);
            }
            continue;
        }
        std::vector<LoadedForm*> forms;
        if (entry.form != Form::Central)
            forms.push_back(common.get());
        if (entry.form != Form::Common)
            forms.push_back(central.get());
        if (std::all_of(forms.begin(), forms.end(), [](const LoadedForm* form) { return form->root != nullptr; }))
            checkNamedObject(entry, forms, problems);
    }
    if (central->root)
        checkStackPages(*central, problems);

    std::vector<const LoadedForm*> all { common.get(), central.get() };
    for (const std::unique_ptr<LoadedForm>& item : items)
        all.push_back(item.get());
    for (const LoadedForm* form : all) {
        if (!form->root)
            continue;
        checkPictures(dir, *form, problems);
        explainLoader(*form, problems);
    }
}
