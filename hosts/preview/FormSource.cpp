// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FormSource.h"

#include <QFile>
#include <QXmlStreamReader>

namespace
{

// Widgets, layouts and actions are the objects whose name attribute owns the properties and
// pictures written inside them.
bool isObject(const QStringRef& tag)
{
    return tag == QLatin1String("widget") || tag == QLatin1String("layout") || tag == QLatin1String("action");
}

/// The states an icon set gives a file for (normaloff, disabledon, ...).
bool isIconState(const QStringRef& tag)
{
    // A tag matches as a state followed by exactly "on" or "off": "normaloff" and "selectedon"
    // match, while a bare "normal" leaves an empty rest and does not.
    static const char* const states[] = { "normal", "disabled", "active", "selected" };
    for (const char* state : states) {
        const QLatin1String prefix(state);
        if (tag.startsWith(prefix)
            && (tag.mid(prefix.size()) == QLatin1String("on") || tag.mid(prefix.size()) == QLatin1String("off")))
            return true;
    }
    return false;
}

} // namespace

FormSource::FormSource(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened leaves every list empty, so element() gives null and
    // tabStopLine() gives 0.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    QStringList tags;
    QStringList owners;
    QStringList iconSet; // the files of the icon set being read
    // The owner is the innermost open object, or an empty string outside any, since value(-1)
    // gives a default; blank text adds nothing.
    const auto addPicture = [this, &owners](const QString& written, int line) {
        const QString picture = written.trimmed();
        if (!picture.isEmpty())
            m_pictures.append({ owners.value(owners.size() - 1), picture, line });
    };
    // An icon set names its file once per state and once more as its text: each file once.
    const auto addToIconSet = [&iconSet, &addPicture](const QString& written, int line) {
        if (!iconSet.contains(written.trimmed())) {
            iconSet << written.trimmed();
            addPicture(written, line);
        }
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const int line = int(xml.lineNumber());
        // Text directly inside an iconset is the set's own file name, checked against the state
        // files already read.
        if (token == QXmlStreamReader::Characters && !tags.isEmpty() && tags.last() == QLatin1String("iconset")) {
            addToIconSet(xml.text().toString(), line);
        } else if (token == QXmlStreamReader::EndElement) {
            if (isObject(xml.name()))
                owners.removeLast();
            // Elements read whole with readElementText() never reach here, because they `continue`
            // before being pushed; pushes and pops therefore stay paired.
            tags.removeLast();
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringRef tag = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString name = attributes.value(QLatin1String("name")).toString();
            if (tag == QLatin1String("tabstop")) {
                // A tab stop is kept as an element without a class, so that tabStopLine() can
                // search it by name.
                m_tabStops.append({ QString(), xml.readElementText().trimmed(), line });
                continue; // its end is read with its text
            }
            if (tag == QLatin1String("pixmap")) {
                addPicture(xml.readElementText(), line);
                continue;
            }
            if (isIconState(tag) && !tags.isEmpty() && tags.last() == QLatin1String("iconset")) {
                addToIconSet(xml.readElementText(), line);
                continue;
            }
            // The list restarts for each icon set, so a file is deduplicated only within one set.
            if (tag == QLatin1String("iconset"))
                iconSet.clear();
            // Only a property that is a direct child of an object is recorded.
            if (tag == QLatin1String("property") && !tags.isEmpty() && isObject(QStringRef(&tags.last())))
                m_properties.append({ owners.value(owners.size() - 1), name, line });
            if (isObject(tag)) {
                m_elements.append({ attributes.value(QLatin1String("class")).toString(), name, line });
                owners << name;
            }
            tags << tag.toString();
        }
    }
}

const FormSource::Element* FormSource::element(const QString& name) const
{
    // The first element with the name wins when a form repeats one.
    for (const Element& element : m_elements) {
        if (element.name == name)
            return &element;
    }
    return nullptr;
}

int FormSource::tabStopLine(const QString& name) const
{
    for (const Element& stop : m_tabStops) {
        if (stop.name == name)
            return stop.line;
    }
    // 0 means no line, which at() prints as "FILE: ".
    return 0;
}
