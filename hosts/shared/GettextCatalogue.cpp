// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GettextCatalogue.h"

#include "SystemPaths.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace
{

constexpr quint32 magic = 0x950412de;
// Catalogues are a few hundred KiB at most; anything far larger is not one.
constexpr qint64 largestFile = 16 * 1024 * 1024;

} // namespace

GettextCatalogue::GettextCatalogue(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, or is larger than largestFile, leaves the catalogue empty.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return;
    m_data = file.readAll();
    // The first word is read little-endian. If it equals magic with its bytes swapped, the file is
    // in the other byte order and every later word() swaps. Any other value means no catalogue.
    const quint32 found = word(0);
    if (found == qbswap(magic))
        m_bigEndian = true;
    else if (found != magic)
        return;
    // Each descriptor is 8 bytes (length, then offset), so entry i is at its table's offset plus
    // 8*i; for example, entry 3 is 24 bytes in.
    const quint32 count = word(8);
    const quint32 sources = word(12);
    const quint32 translations = word(16);
    // The loop stops at the first read outside the data, because word() and string() clear
    // m_valid.
    for (quint32 i = 0; i < count && m_valid; ++i) {
        const QByteArray source = string(sources + 8 * i);
        const QByteArray translation = string(translations + 8 * i);
        // A plural entry is keyed by its singular.
        const int plural = source.indexOf('\0');
        // The translation may fail after the source was read, so m_valid is checked again before
        // inserting.
        if (m_valid)
            m_texts.insert(plural < 0 ? source : source.left(plural), translation);
    }
    // A malformed file keeps none of the entries read before the fault.
    if (!m_valid)
        m_texts.clear();
    m_data.clear();
}

QStringList GettextCatalogue::translate(const QByteArray& source) const
{
    QStringList texts;
    const auto found = m_texts.constFind(source);
    if (found == m_texts.constEnd())
        return texts;
    // Plural forms are joined by NUL bytes; empty pieces are dropped, so an empty translation
    // gives no forms.
    for (const QByteArray& form : found->split('\0')) {
        if (!form.isEmpty())
            texts << QString::fromUtf8(form);
    }
    return texts;
}

QString GettextCatalogue::text(const QString& locale, const QString& domain, const QByteArray& source)
{
    for (const QString& directory : localeDirectories(locale)) {
        const QStringList forms = GettextCatalogue(path(directory, domain)).translate(source);
        if (!forms.isEmpty())
            return forms.first();
    }
    return QString::fromUtf8(source);
}

QString GettextCatalogue::path(const QString& directory, const QString& domain)
{
    return SystemPaths::resolve(QStringLiteral("/usr/share/locale/%1/LC_MESSAGES/%2.mo").arg(directory, domain));
}

QStringList GettextCatalogue::localeDirectories(const QString& locale)
{
    // For "ru_RU.UTF-8@latin" this gives ru_RU.UTF-8@latin, ru_RU.UTF-8, ru_RU@latin, ru_RU,
    // ru@latin, ru.
    const QString name = locale.section(QLatin1Char('@'), 0, 0);
    const QString modifier = locale.contains(QLatin1Char('@')) ? locale.section(QLatin1Char('@'), 1) : QString();
    const QString country = name.section(QLatin1Char('.'), 0, 0);
    const QString language = country.section(QLatin1Char('_'), 0, 0);
    QStringList names;
    for (const QString& base : { name, country, language }) {
        if (!modifier.isEmpty())
            names << base + QLatin1Char('@') + modifier;
        names << base;
    }
    // For "ru", all three bases are equal and collapse into one entry.
    names.removeDuplicates();
    return names;
}

quint32 GettextCatalogue::word(quint32 offset)
{
    // The sum is 64-bit, so an offset near the top of quint32 cannot wrap past the check.
    if (quint64(offset) + 4 > quint64(m_data.size())) {
        m_valid = false;
        return 0;
    }
    quint32 value;
    // memcpy reads at any alignment.
    std::memcpy(&value, m_data.constData() + offset, 4);
    return m_bigEndian ? qFromBigEndian(value) : qFromLittleEndian(value);
}

QByteArray GettextCatalogue::string(quint32 descriptor)
{
    const quint32 length = word(descriptor);
    const quint32 offset = word(descriptor + 4);
    if (!m_valid || quint64(offset) + length > quint64(m_data.size())) {
        m_valid = false;
        return QByteArray();
    }
    // The int casts fit, because the file is at most largestFile.
    return m_data.mid(int(offset), int(length));
}
