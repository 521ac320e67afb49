// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The machine's own accounts, read from its passwd file without asking the user database.
#include "AccountDirectory.h"
#include "ScopedSystemRoot.h"
#include "TestFiles.h"

#include <QTest>

class AccountDirectoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void localAccounts_data();
    void localAccounts();
};

// The bounds passed in the test keep uid 1000 and 1002 and drop 0 and 65534, and names come out
// sorted. NIS lines, a comment, a line with six fields, a non-numeric uid and an empty line are
// dropped, leaving only uli. For a repeated name, the first entry wins.
void AccountDirectoryTest::localAccounts_data()
{
    QTest::addColumn<QByteArray>("passwd");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("people only, by name")
        << QByteArray("root:x:0:0:root:/root:/bin/bash\nzoe:x:1002:1002:Zoe,,,:/home/zoe:/bin/bash\n"
                      "anna:x:1000:1000:Anna:/home/anna:/bin/bash\nnobody:x:65534:65534::/:/usr/sbin/nologin\n")
        << QStringList { QStringLiteral("anna"), QStringLiteral("zoe") };
    QTest::newRow("NIS, comments and broken lines left out")
        << QByteArray("+@staff::::::\n-bob::::::\n# lea:x:1003:1003::/home/lea:/bin/sh\nkim:x:1001:1001::/home/kim\n"
                      "max:x:abc:1001::/home/max:/bin/sh\n\nuli:x:1004:1004::/home/uli:/bin/sh\n")
        << QStringList { QStringLiteral("uli") };
    QTest::newRow("a name twice: the first") << QByteArray("kim:x:1001:1001:A::/bin/sh\nkim:x:1005:1005:B::/bin/sh\n")
                                             << QStringList { QStringLiteral("kim") };
    QTest::newRow("no passwd file") << QByteArray() << QStringList();
}

void AccountDirectoryTest::localAccounts()
{
    QFETCH(QByteArray, passwd);
    QFETCH(QStringList, names);
    ScopedSystemRoot root;
    // An empty row writes no file, so localAccounts must cope with a missing /etc/passwd and
    // return nothing.
    if (!passwd.isEmpty())
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("/etc/passwd")), passwd));
    QStringList found;
    // Only the names are compared. Their order in found is the order localAccounts returns.
    for (const PasswdLine& account : AccountDirectory::localAccounts(1000, 60000))
        found << account.name;
    QCOMPARE(found, names);
}

QTEST_GUILESS_MAIN(AccountDirectoryTest)
#include "tst_accountdirectory.moc"
