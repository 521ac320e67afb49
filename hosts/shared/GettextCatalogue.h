// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

/**
 * A compiled gettext catalogue (a .mo file) read directly, so that another program's texts can
 * be known in a language whose locale this machine has not generated.
 */
class GettextCatalogue
{
public:
    /// Reads @p path; a missing or malformed file gives an empty catalogue.
    explicit GettextCatalogue(const QString& path);

    /// The translations of @p source, one a plural form; none when the catalogue lacks it.
    QStringList translate(const QByteArray& source) const;
    bool isEmpty() const { return m_texts.isEmpty(); }

    /**
     * @p source of @p domain as a program running in @p locale says it: the first form of its
     * translation, or @p source itself where no catalogue has it.
     */
    static QString text(const QString& locale, const QString& domain, const QByteArray& source);
    /// The catalogue of @p domain for the locale directory @p directory ("ru"), under the system root.
    static QString path(const QString& directory, const QString& domain);
    /// The directories gettext tries for @p locale, most specific first: "ru_RU.UTF-8", "ru_RU", "ru".
    static QStringList localeDirectories(const QString& locale);

private:
    quint32 word(quint32 offset);
    QByteArray string(quint32 descriptor);

    QByteArray m_data;
    bool m_bigEndian = false;
    bool m_valid = true;
    QHash<QByteArray, QByteArray> m_texts;
};
