// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MetaSignatures.h"
#include "NssDatabase.h"
#include "ScopedSystemRoot.h"
#include "SystemPaths.h"
#include "TestFiles.h"
#include "TestUserDatabase.h"
#include "UserData.h"
#include "UserInfo.h"
#include "UsersManager.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{

// Only the name is set, so every other passwd field is left at its default.
QList<PasswdLine> accounts(std::initializer_list<const char*> names)
{
    QList<PasswdLine> lines;
    for (const char* name : names) {
        PasswdLine line;
        line.name = QString::fromUtf8(name);
        lines << line;
    }
    return lines;
}

// The list's own order is kept, so comparisons check the order as well as the names.
QStringList namesOf(const UsersData& users)
{
    QStringList names;
    for (const UserData& user : users)
        names << user.username;
    return names;
}

// Each call makes a new QIcon with its own cache key, which lets tests tell the icons apart.
QIcon colouredIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

struct Options {
    bool tokenUsersOnly = false;
    bool userListEnabled = true;
    bool showUserList = true;
};

// Only three settings vary; the default user "boris", PreselDefault, completion on and
// EnterUsernameScreen are fixed, in the constructor's argument order that
// settingsAreStoredUnchanged confirms.
std::unique_ptr<UsersManager> makeManager(
    const QList<PasswdLine>& lines, const Options& options, const QMap<QString, QIcon>& faces = {})
{
    return std::make_unique<UsersManager>(lines, faces, options.tokenUsersOnly, options.userListEnabled,
        QStringLiteral("boris"), UsersManager::PreselDefault, true, UsersManager::EnterUsernameScreen,
        options.showUserList);
}

} // namespace

class UsersManagerTest : public QObject
{
    Q_OBJECT
public:
    // The database is not needed here; initTestCase instead checks that it is in effect.
    explicit UsersManagerTest(const NssDatabase&) { }

private Q_SLOTS:
    void initTestCase();
    void init();

    void userDataBoolAndClear();
    void constructionBuildsUsersWithFacesAndHost();
    void settingsAreStoredUnchanged();
    void userListDisabledStillKnowsTokens();
    void tokenUsersOnlyFollowsTheTokenFile();
    void showUserListReemitsAllUsers();
    void usersArrivingLaterJoinInOrder();
    void withoutListSelectsTheSingleTokenUser();
    void tokenNamesAreCaseSensitive();
    void domainLookupsUseTheSystemDatabase();
    void userInSystem();
    void signalsInDeclarationOrder();
    void hostnameIsNeverEmpty();

private:
    // A failing QVERIFY returns only from this helper, so the failure is recorded but the calling
    // test carries on.
    void writeToken(const QByteArray& content) { QVERIFY(TestFiles::write(SystemPaths::tokenFile(), content)); }

    // Held by pointer so it is built in initTestCase, after the database check, and lives for
    // every test.
    std::unique_ptr<ScopedSystemRoot> m_root;
};

void UsersManagerTest::initTestCase()
{
    // kirill comes from the test user database and is in no manager's list, so finding him proves
    // the system lookups go through that database.
    QVERIFY2(UserInfo::getUser(QStringLiteral("kirill")).isValid(), "the test user database is not active");
    m_root = std::make_unique<ScopedSystemRoot>();
    m_root->makeDir(QStringLiteral("/etc/X11/nimb-dm"));
}

void UsersManagerTest::init()
{
    // Each test starts without a token file; removing a missing file does nothing.
    QFile::remove(SystemPaths::tokenFile());
    // Runs pending events once, so those left by the previous test or by this removal are handled
    // before a new manager exists.
    QTest::qWait(0);
}

void UsersManagerTest::userDataBoolAndClear()
{
    UserData user;
    // A default UserData converts to false, which is how the lookups below report "no user".
    QVERIFY(!user);
    user.username = QStringLiteral("anna");
    user.fullName = QStringLiteral("Anna Petrova");
    user.hostname = QStringLiteral("host");
    user.icon = colouredIcon(Qt::red);
    user.logged = true;
    user.hasToken = true;
    QVERIFY(bool(user));
    // clear resets the strings to null and the flags to false, but leaves the icon in place.
    user.clear();
    QVERIFY(!user);
    QVERIFY(user.username.isNull());
    QVERIFY(user.fullName.isNull());
    QVERIFY(user.hostname.isNull());
    QVERIFY(!user.logged);
    QVERIFY(!user.hasToken);
    QVERIFY(!user.icon.isNull());

    // Both names must resolve to registered types for the signal arguments to travel in QVariants
    // and queued connections.
    QCOMPARE(QMetaType::type("UsersData"), qMetaTypeId<UsersData>());
    QCOMPARE(QMetaType::type("UserData"), qMetaTypeId<UserData>());
}

void UsersManagerTest::constructionBuildsUsersWithFacesAndHost()
{
    writeToken("boris\n");
    // The "stranger" face has no account and is never used; the empty key is the default face.
    QMap<QString, QIcon> faces { { QString(), colouredIcon(Qt::gray) },
        { QStringLiteral("anna"), colouredIcon(Qt::red) }, { QStringLiteral("stranger"), colouredIcon(Qt::blue) } };
    QList<PasswdLine> lines = accounts({ "anna", "boris", "clara" });
    // The full name is the trimmed first comma field: " Anna Petrova ,Room 4,," gives "Anna
    // Petrova", and ",Room 5" gives an empty name.
    lines[0].gecos = QStringLiteral(" Anna Petrova ,Room 4,,");
    lines[2].gecos = QStringLiteral(",Room 5");
    auto manager = makeManager(lines, Options(), faces);

    const UsersData users = manager->users();
    QCOMPARE(
        namesOf(users), (QStringList { QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("clara") }));
    // The full name is the first field of the comment as chfn writes it; none gives none.
    QCOMPARE((QStringList { users.at(0).fullName, users.at(1).fullName, users.at(2).fullName }),
        (QStringList { QStringLiteral("Anna Petrova"), QString(), QString() }));
    // An equal cache key shows anna got that very icon from the map rather than a newly made one.
    QCOMPARE(users.at(0).icon.cacheKey(), faces.value(QStringLiteral("anna")).cacheKey());
    // Boris has no face of his own, so he gets the default one.
    QCOMPARE(users.at(1).icon.cacheKey(), faces.value(QString()).cacheKey());
    for (const UserData& user : users) {
        QCOMPARE(user.hostname, UsersManager::getHostname());
        QVERIFY(!user.logged);
    }
    QVERIFY(!users.at(0).hasToken);
    // Only boris is named in the token file written above.
    QVERIFY(users.at(1).hasToken);
    QCOMPARE(namesOf(manager->tokenUsers()), QStringList { QStringLiteral("boris") });

    // Without a default face, users without their own face get a null icon.
    auto bare = makeManager(accounts({ "clara" }), Options(), { { QStringLiteral("anna"), colouredIcon(Qt::red) } });
    QVERIFY(bare->users().at(0).icon.isNull());
}

void UsersManagerTest::settingsAreStoredUnchanged()
{
    // Every setting differs from makeManager's, so each getter is shown to return its own
    // argument.
    UsersManager manager(accounts({ "anna" }), {}, false, true, QStringLiteral("eva"), UsersManager::PreselPrevious,
        false, UsersManager::AutoScreen, true);
    QCOMPARE(manager.id(), QStringLiteral("users"));
    QCOMPARE(manager.defaultUser(), QStringLiteral("eva"));
    QCOMPARE(manager.preselUser(), UsersManager::PreselPrevious);
    QVERIFY(!manager.userCompletion());
    QCOMPARE(manager.firstScreen(), UsersManager::AutoScreen);
    // A non-null cast shows the class derives from one whose meta-object is named "Manager".
    QVERIFY(manager.qt_metacast("Manager"));
    // These pin the enums' numeric values, so reordering either enum fails here.
    QCOMPARE(int(UsersManager::PreselDefault), 2);
    QCOMPARE(int(UsersManager::EnterUsernameScreen), 2);
}

void UsersManagerTest::userListDisabledStillKnowsTokens()
{
    writeToken("clara\n");
    Options options;
    options.userListEnabled = false;
    options.tokenUsersOnly = true;
    auto manager = makeManager(accounts({ "anna", "clara" }), options);
    // With the list disabled no users are listed, yet the token file is still read and its users
    // are found.
    QVERIFY(manager->users().isEmpty());
    QCOMPARE(namesOf(manager->tokenUsers()), QStringList { QStringLiteral("clara") });
    QCOMPARE(manager->tokenUser(QStringLiteral("clara")).username, QStringLiteral("clara"));
    QVERIFY(manager->tokenUser(QStringLiteral("clara")).hasToken);
    // anna exists but has no token, so the lookup returns a false UserData.
    QVERIFY(!manager->tokenUser(QStringLiteral("anna")));
}

void UsersManagerTest::tokenUsersOnlyFollowsTheTokenFile()
{
    // An empty token file with tokenUsersOnly leaves nothing to list.
    writeToken(QByteArray());
    Options options;
    options.tokenUsersOnly = true;
    auto manager = makeManager(accounts({ "anna", "boris", "clara" }), options);
    QVERIFY(manager->users().isEmpty());

    QSignalSpy spy(manager.get(), &UsersManager::usersChanged);
    // The manager notices the rewrite asynchronously, so the checks wait with QTRY and look at the
    // latest emission.
    writeToken("boris\n");
    QTRY_VERIFY(
        !spy.isEmpty() && namesOf(spy.last().at(0).value<UsersData>()) == QStringList { QStringLiteral("boris") });
    QVERIFY(spy.last().at(0).value<UsersData>().at(0).hasToken);
    QCOMPARE(namesOf(manager->users()), QStringList { QStringLiteral("boris") });

    // A list handed out earlier keeps its flags: it is a copy.
    const UsersData before = manager->users();
    // Only emissions caused by the removal are kept, so the wait sees the list after it.
    spy.clear();
    QVERIFY(QFile::remove(SystemPaths::tokenFile()));
    QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).value<UsersData>().isEmpty());
    QVERIFY(manager->users().isEmpty());
    // The copy taken earlier still has boris flagged after the manager's own list has emptied.
    QVERIFY(before.at(0).hasToken);
}

void UsersManagerTest::showUserListReemitsAllUsers()
{
    auto manager = makeManager(accounts({ "anna", "boris", "clara" }), Options());
    QSignalSpy spy(manager.get(), &UsersManager::usersChanged);
    QSignalSpy single(manager.get(), &UsersManager::selectedSingleTokenUser);
    // The empty middle line is skipped, so only anna and clara get tokens.
    writeToken("anna\n\nclara\n");
    // The wait is for clara's flag, at index 2, because an earlier emission may not carry it yet.
    QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).value<UsersData>().at(2).hasToken);
    const UsersData users = spy.last().at(0).value<UsersData>();
    QCOMPARE(
        namesOf(users), (QStringList { QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("clara") }));
    QVERIFY(users.at(0).hasToken);
    QVERIFY(!users.at(1).hasToken);
    // With the list shown, a token change re-emits the full list and never selects a single user.
    QCOMPARE(single.count(), 0);
}

/// Users a slow directory brings after the screen is built: merged by name, never twice, and told.
void UsersManagerTest::usersArrivingLaterJoinInOrder()
{
    // dora is named in the token file before she is known, and is flagged once she arrives.
    writeToken("dora\n");
    Options options;
    auto manager = makeManager(accounts({ "anna", "clara" }), options);
    QSignalSpy spy(manager.get(), &UsersManager::usersChanged);
    const QMap<QString, QIcon> faces { { QString(), colouredIcon(Qt::gray) },
        { QStringLiteral("dora"), colouredIcon(Qt::red) } };
    // The duplicate anna and the empty name are dropped, the rest are merged in name order, and
    // one signal reports the result.
    manager->addUsers(accounts({ "dora", "boris", "anna", "" }), faces);
    QCOMPARE(spy.count(), 1);
    const UsersData users = spy.last().at(0).value<UsersData>();
    QCOMPARE(namesOf(users),
        (QStringList {
            QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("clara"), QStringLiteral("dora") }));
    QVERIFY(users.at(3).hasToken);
    QCOMPARE(users.at(3).icon.pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::red));
    // boris has no face of his own, so he gets the grey default from the faces passed with him.
    QCOMPARE(users.at(1).icon.pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::gray));
    // Nothing new: nothing told.
    manager->addUsers(accounts({ "boris" }), faces);
    QCOMPARE(spy.count(), 1);

    // A host that stands for another machine names it with every user, those to come too.
    manager->setHostname(QStringLiteral("workstation"));
    // Setting the same host twice emits only once, as the count going from 1 to 2 shows.
    manager->setHostname(QStringLiteral("workstation"));
    QCOMPARE(spy.count(), 2);
    manager->addUsers(accounts({ "eva" }), faces);
    // eva, added after the change, also carries the new host.
    for (const UserData& user : manager->users())
        QCOMPARE(user.hostname, QStringLiteral("workstation"));
}

void UsersManagerTest::withoutListSelectsTheSingleTokenUser()
{
    Options options;
    // Without a shown list, token changes select a single user instead of re-emitting the list.
    options.showUserList = false;
    auto manager = makeManager(accounts({ "anna", "boris", "clara" }), options);
    QSignalSpy spy(manager.get(), &UsersManager::selectedSingleTokenUser);
    QSignalSpy listSpy(manager.get(), &UsersManager::usersChanged);

    writeToken("boris\n");
    QTRY_VERIFY(!spy.isEmpty() && spy.last().at(0).value<UserData>().username == QLatin1String("boris"));
    QVERIFY(spy.last().at(0).value<UserData>().hasToken);
    QCOMPARE(manager->singleTokenUser().username, QStringLiteral("boris"));

    // Two token users give no single one: the selection is cleared and an empty UserData is
    // emitted.
    writeToken("boris\nclara\n");
    QTRY_VERIFY(!manager->singleTokenUser());
    QTRY_VERIFY(!spy.last().at(0).value<UserData>());
    // No usersChanged is emitted at any point while the list is hidden.
    QCOMPARE(listSpy.count(), 0);
}

void UsersManagerTest::tokenNamesAreCaseSensitive()
{
    // The uppercase name in the token file matches no account named "anna".
    writeToken("ANNA\n");
    auto manager = makeManager(accounts({ "anna" }), Options());
    QVERIFY(manager->tokenUsers().isEmpty());
    QVERIFY(!manager->tokenUser(QStringLiteral("anna")));
    QVERIFY(!manager->tokenUser(QStringLiteral("ANNA")));
}

void UsersManagerTest::domainLookupsUseTheSystemDatabase()
{
    // kirill is an account of the system but not in the manager's list, like a domain account.
    writeToken("nosuchuser\nkirill\n");
    auto manager = makeManager(accounts({ "anna" }), Options());
    // Outside a domain, token names missing from the manager's list are ignored, so there is no
    // single token user.
    QVERIFY(!manager->singleTokenUser());
    QVERIFY(!manager->tokenUser(QStringLiteral("kirill")));

    // In a domain, token names are looked up in the system database: nosuchuser is unknown, which
    // leaves kirill as the only token user, with no face since the manager was given none.
    manager->setInDomain(true);
    const UserData single = manager->singleTokenUser();
    QCOMPARE(single.username, QStringLiteral("kirill"));
    QVERIFY(single.hasToken);
    QVERIFY(single.icon.isNull());
    QCOMPARE(manager->tokenUser(QStringLiteral("kirill")).username, QStringLiteral("kirill"));
    QVERIFY(!manager->tokenUser(QStringLiteral("nosuchuser")));
    QVERIFY(!manager->tokenUser(QStringLiteral("anna")));

    // These two names give no single user, and an empty list gives none either.
    QVERIFY(!manager->singleTokenUserSystemFromList({ QStringLiteral("kirill"), QStringLiteral("ivan") }));
    QVERIFY(!manager->singleTokenUserSystemFromList({}));
}

void UsersManagerTest::userInSystem()
{
    // With no accounts in its list, the manager can only answer from the system database, which
    // also supplies julia's full name.
    auto manager = makeManager(accounts({}), Options());
    const UserData julia = manager->userInSystem(QStringLiteral("julia"));
    QCOMPARE(julia.username, QStringLiteral("julia"));
    QCOMPARE(julia.fullName, QStringLiteral("Julia"));
    QCOMPARE(julia.hostname, UsersManager::getHostname());
    QVERIFY(!julia.hasToken);
    QVERIFY(!manager->userInSystem(QStringLiteral("nosuchuser")));
}

void UsersManagerTest::signalsInDeclarationOrder()
{
    const QStringList expected { QStringLiteral("usersChanged(UsersData)"),
        QStringLiteral("askPamForLastUserSession(QString)"), QStringLiteral("updateLastUserSession(QString)"),
        QStringLiteral("selectedSingleTokenUser(UserData)") };
    // A renamed, retyped or reordered signal makes this comparison fail.
    QCOMPARE(MetaSignatures::ownSignals(UsersManager::staticMetaObject), expected);
}

void UsersManagerTest::hostnameIsNeverEmpty()
{
    // The real system name is asked for here, not one from the test database.
    QVERIFY(!UsersManager::getHostname().isEmpty());
}

// Unlike the icon test, the test accounts' uids are used unchanged.
VESTIBULE_NSS_TEST_MAIN(UsersManagerTest, TestUserDatabase::passwd(), TestUserDatabase::group())
#include "tst_usersmanager.moc"
