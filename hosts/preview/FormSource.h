// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QList>
#include <QString>

/**
 * Where things stand in a Designer form's file: the line of each named object, tab stop,
 * property and picture. The widgets a form loads into know none of this; the checker reads
 * it from the file itself to say where each mistake is.
 */
class FormSource
{
public:
    struct Element {
        QString className;
        QString name;
        int line = 0;
    };
    struct Property {
        QString owner; ///< the object it is set on
        QString name;
        int line = 0;
    };
    struct Picture {
        QString owner; ///< the object that shows it
        QString path; ///< as written
        int line = 0;
    };

    /// Reads the form at @p path; a file that is no XML leaves the lists short.
    explicit FormSource(const QString& path);

    /// The first widget, layout or action named @p name; null when there is none.
    const Element* element(const QString& name) const;
    /// The line of the tab stop naming @p name; 0 when there is none.
    int tabStopLine(const QString& name) const;
    const QList<Element>& elements() const { return m_elements; }
    const QList<Property>& properties() const { return m_properties; }
    const QList<Picture>& pictures() const { return m_pictures; }

private:
    QList<Element> m_elements;
    QList<Element> m_tabStops;
    QList<Property> m_properties;
    QList<Picture> m_pictures;
};
