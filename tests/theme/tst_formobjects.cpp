// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The theme authors' reference against the table of form objects it is written from: a row
// that the table gains, loses or changes fails here until the reference says the same.
#include "FormObjects.h"

#include <QFile>
#include <QMetaObject>
#include <QTest>

namespace
{

const QString reference = QStringLiteral(THEME_REFERENCE);

/// The table rows as the reference writes them, objects first, then the pages.
QStringList expectedRows()
{
    QStringList rows;
    for (const FormObjects::Object& object : FormObjects::objects()) {
        QString type = QLatin1String(object.type->className());
        if (object.within)
            type += QStringLiteral(", inside `%1`").arg(QLatin1String(object.within));
        rows << QStringLiteral("| %1 | `%2` | %3 | %4 | %5 |")
                    .arg(QLatin1String(FormObjects::fileName(object.form)), QLatin1String(object.name), type,
                        object.optional ? QStringLiteral("optional") : QStringLiteral("required"),
                        QLatin1String(object.purpose));
    }
    for (const FormObjects::Page& page : FormObjects::pages()) {
        const QString position = page.index == 0 ? QStringLiteral("first")
            : page.index == 1                    ? QStringLiteral("second")
                                                 : QStringLiteral("any");
        rows << QStringLiteral("| `%1` | `%2` | %3 | %4 |")
                    .arg(QLatin1String(page.stack), QLatin1String(page.name), position, QLatin1String(page.purpose));
    }
    return rows;
}

} // namespace

class FormObjectsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void referenceWritesTheTable();
};

void FormObjectsTest::referenceWritesTheTable()
{
    QFile file(reference);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.errorString()));
    QStringList rows;
    bool inside = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("<!-- form-objects:")))
            inside = !line.contains(QLatin1String("end"));
        // Table rows, without the header rows and their rules.
        else if (inside && line.startsWith(QLatin1Char('|')) && !line.startsWith(QLatin1String("|---"))
            && !line.startsWith(QLatin1String("| Form |")) && !line.startsWith(QLatin1String("| Stack |")))
            rows << line;
    }
    const QStringList expected = expectedRows();
    for (int i = 0; i < std::max(rows.size(), expected.size()); ++i)
        QCOMPARE(rows.value(i), expected.value(i));
}

QTEST_GUILESS_MAIN(FormObjectsTest)
#include "tst_formobjects.moc"
