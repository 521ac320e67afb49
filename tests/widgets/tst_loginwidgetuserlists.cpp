// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LoginWidgetFixture.h"
#include "UserCellWidget.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace
{

// Walks the table row by row, left to right, and collects the user name of each cell that holds a
// UserCellWidget, so the result keeps the order in which the cells are laid out.
QStringList cellNames(const QTableWidget* table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            // Empty cells give a null cellWidget, and null or any other widget class fails the
            // qobject_cast, so those positions are skipped rather than counted.
            if (auto* cell = qobject_cast<UserCellWidget*>(table->cellWidget(row, column)))
                names << cell->userData().username;
        }
    }
    return names;
}

/// The users on the grid as the user sees them: the grid gets its cells once it is in sight.
QStringList gridNames(LoginWidgetFixture& f)
{
    // The page must be switched and the widget shown before the cells are read; reading first
    // would find the grid still without cells, as gridCellsComeAfterTheFirstFrame expects.
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    f.widget.show();
    return cellNames(f.child<QTableWidget>("allUsersTableWidget"));
}

} // namespace

class LoginWidgetUserListsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortListOrGrid_data();
    void shortListOrGrid();
    void gridCellsComeAfterTheFirstFrame();
    void gridOutOfSightFollowsPageAndFilter();
    void emptyListsHideOrShowTheTokenMessage();
    void pages_data();
    void pages();
    void pagesDoNotWrap();
    void filterKeepsMatchingNamesCaseSensitively();
    void gridCellClickShowsTheUser();
    void shortListCellClickShowsTheUser();
    void updateUsersSelectsAndReturnsToTheLoginPage();
    void lateUsersLeaveTheLoginAlone();
    void swipeTurnsPages();
    void completerOffersTheNames();
    void gridWithoutRowsHoldsEveryoneOnOnePage();
    void defaultThemeForms();
};

// Each row gives a user count, the short list's expected column count, the number of users
// expected on the grid's first page, the expected users page, and whether the selection widget
// should be visible.
void LoginWidgetUserListsTest::shortListOrGrid_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shortColumns");
    QTest::addColumn<int>("gridUsers");
    QTest::addColumn<int>("usersPage");
    QTest::addColumn<bool>("selectionVisible");
    // With a single user the test expects no selection widget to be visible at all.
    QTest::newRow("1 user") << 1 << 1 << 0 << int(LoginWidget::ShortUsersPage) << false;
    QTest::newRow("3 users: short list at once") << 3 << 3 << 0 << int(LoginWidget::ShortUsersPage) << true;
    // Three users open the short list directly; from four on, the change-user button page is shown
    // instead.
    QTest::newRow("4 users: change-user button") << 4 << 4 << 0 << int(LoginWidget::ChangeUserButtonPage) << true;
    QTest::newRow("5 users fill the short list") << 5 << 5 << 0 << int(LoginWidget::ChangeUserButtonPage) << true;
    // Six users exceed the short list: it gets zero columns and the users go to the grid, whose
    // first page holds four on the test theme's 2 × 2 grid.
    QTest::newRow("6 users go to the grid") << 6 << 0 << 4 << int(LoginWidget::ChangeUserButtonPage) << true;
}

void LoginWidgetUserListsTest::shortListOrGrid()
{
    QFETCH(int, count);
    QFETCH(int, shortColumns);
    QFETCH(int, gridUsers);
    QFETCH(int, usersPage);
    QFETCH(bool, selectionVisible);
    LoginWidgetFixture f;
    f.widget.setUsers(numberedUsers(count), false);
    QCOMPARE(f.child<QTableWidget>("shortUsersTableWidget")->columnCount(), shortColumns);
    // Each short-list column is expected to hold exactly one user cell, so the filled cells must
    // equal the column count.
    QCOMPARE(cellNames(f.child<QTableWidget>("shortUsersTableWidget")).size(), shortColumns);
    QCOMPARE(int(f.widget.currentUsersWidgetPage()), usersPage);
    QCOMPARE(f.child<QWidget>("userSelectionWidget")->isVisibleTo(&f.widget), selectionVisible);

    // The button page is forced even for rows that started on the short list, so the button's
    // click path is tested for every count.
    f.widget.setCurrentUsersWidgetPage(LoginWidget::ChangeUserButtonPage);
    f.child<QToolButton>("changeUserToolButton")->click();
    // With no short-list columns the button is expected to open the full grid; otherwise it
    // reveals the short list.
    if (shortColumns == 0)
        QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::AllUsersPage);
    else
        QCOMPARE(f.widget.currentUsersWidgetPage(), LoginWidget::ShortUsersPage);
    // Rows with five or fewer users expect zero grid cells, because those users stay in the short
    // list.
    QCOMPARE(gridNames(f).size(), gridUsers);
}

void LoginWidgetUserListsTest::gridCellsComeAfterTheFirstFrame()
{
    // Out of sight the grid's cells are not made before the screen is first drawn, but then.
    LoginWidgetFixture f;
    // Six users go to the grid, but the widget has not been shown yet.
    f.widget.setUsers(numberedUsers(6), false);
    auto* grid = f.child<QTableWidget>("allUsersTableWidget");
    QVERIFY(cellNames(grid).isEmpty());
    // The rows already exist before any cell does: six users on a two-column grid need two rows.
    QCOMPARE(grid->rowCount(), 2);
    f.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    // The cells come only after the first frame, so QTRY_COMPARE polls the event loop until four
    // appear.
    QTRY_COMPARE(cellNames(grid).size(), 4);
    // Making the cells must not move the widget away from the login page.
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::LoginPage);
}

void LoginWidgetUserListsTest::gridOutOfSightFollowsPageAndFilter()
{
    // The grid is made while the login page shows; its page and its filter change out of sight.
    LoginWidgetFixture f;
    // Ten users on a 2 × 2 grid split into pages of 4, 4 and 2, so page index 2 holds user08 and
    // user09.
    f.widget.setUsers(numberedUsers(10), false);
    f.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    auto* grid = f.child<QTableWidget>("allUsersTableWidget");
    QTRY_COMPARE(cellNames(grid).size(), 4);
    // The page is changed while the login page is showing, so the grid is off screen.
    f.widget.setUsersPage(2);
    QCOMPARE(gridNames(f), (QStringList { QStringLiteral("user08"), QStringLiteral("user09") }));
    f.widget.setCurrentCommonWidgetPage(LoginWidget::LoginPage);
    // The grid is switched back to page 1 out of sight; it is expected to begin at user04, the
    // fifth user.
    f.widget.setUsersPage(1);
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // Here cellNames reads the grid without gridNames, because the widget is already shown once
    // the page switches.
    QCOMPARE(cellNames(grid).size(), 4);
    QCOMPARE(cellNames(grid).constFirst(), QStringLiteral("user04"));
    f.widget.setCurrentCommonWidgetPage(LoginWidget::LoginPage);
    // The filter is applied out of sight. Among user00 to user09 only user09 contains "09", so one
    // cell is expected.
    f.widget.filterChanged(QStringLiteral("09"));
    QCOMPARE(gridNames(f), QStringList { QStringLiteral("user09") });
}

void LoginWidgetUserListsTest::emptyListsHideOrShowTheTokenMessage()
{
    LoginWidgetFixture f;
    // With an empty list and false as the second argument, both the selection widget and the name
    // label stay empty.
    f.widget.setUsers(UsersData(), false);
    QVERIFY(!f.child<QWidget>("userSelectionWidget")->isVisibleTo(&f.widget));
    QVERIFY(f.child<QLabel>("usernameLabel")->text().isEmpty());

    // With true, the same empty list shows the token message and hides the password field.
    f.widget.setUsers(UsersData(), true);
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("Please, insert token"));
    QVERIFY(f.child<QWidget>("passwordLineEdit")->isHidden());

    // A token user arrives: the message goes, the user is chosen.
    f.widget.updateUsers(makeUsers({ "*anna" }));
    QVERIFY(!f.child<QWidget>("passwordLineEdit")->isHidden());
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("anna"));
    // Emptying the list again hides the password field once more.
    f.widget.updateUsers(UsersData());
    QVERIFY(f.child<QWidget>("passwordLineEdit")->isHidden());
}

void LoginWidgetUserListsTest::pages_data()
{
    // Each row gives a user count, the expected number of pages, and the users on the last page,
    // for four users per page.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageUsers");
    QTest::newRow("8 users on a 2x2 grid") << 8 << 2 << 4;
    // Nine users make two full pages and a third page with one user.
    QTest::newRow("9 users") << 9 << 3 << 1;
    // Zero users still give one page, so the last page exists and has size zero.
    QTest::newRow("no users: one empty page") << 0 << 1 << 0;
}

void LoginWidgetUserListsTest::pages()
{
    QFETCH(int, count);
    QFETCH(int, pages);
    QFETCH(int, lastPageUsers);
    LoginWidgetFixture f;
    // splitUsersIntoPages is called directly, apart from any view, to check the split arithmetic.
    const QList<UsersData> split = f.widget.splitUsersIntoPages(numberedUsers(count));
    QCOMPARE(split.size(), pages);
    QCOMPARE(split.last().size(), lastPageUsers);

    // setAllListUsers fills the grid and builds one page dot per page in the strip table.
    f.widget.setAllListUsers(numberedUsers(count));
    auto* dots = f.child<QTableWidget>("userPagesTableWidget");
    QCOMPARE(dots->columnCount(), pages);
    // The strip's width is capped at one section per page; for example, three pages use three
    // default section widths.
    QCOMPARE(dots->maximumWidth(), pages * dots->horizontalHeader()->defaultSectionSize());
    for (int column = 0; column < pages; ++column) {
        auto* dot = qobject_cast<QLabel*>(dots->cellWidget(0, column));
        QVERIFY(dot);
        // Each dot's picture is expected to be square, four pixels smaller than the strip's row
        // height.
        const int side = dots->verticalHeader()->defaultSectionSize() - 4;
        QCOMPARE(dot->pixmap(Qt::ReturnByValue).size(), QSize(side, side));
    }
    auto* grid = f.child<QTableWidget>("allUsersTableWidget");
    QCOMPARE(gridNames(f).size(), std::min(count, 4));
    // More than two users need a second row on the two-column grid; zero to two users use one row.
    QCOMPARE(grid->rowCount(), count > 2 ? 2 : 1);
    f.widget.setUsersPage(pages - 1);
    QCOMPARE(cellNames(grid).size(), lastPageUsers);
    QCOMPARE(f.widget.currentUsersPageIndex(), pages - 1);
    // A page past the end empties the grid, yet the page index is expected to stay on the last
    // valid page.
    f.widget.setUsersPage(pages + 3);
    QVERIFY(cellNames(grid).isEmpty());
    QCOMPARE(f.widget.currentUsersPageIndex(), pages - 1);
}

void LoginWidgetUserListsTest::pagesDoNotWrap()
{
    LoginWidgetFixture f;
    // Nine users give three pages, at indices 0, 1 and 2.
    f.widget.setAllListUsers(numberedUsers(9));
    gridNames(f);
    auto* grid = f.child<QTableWidget>("allUsersTableWidget");
    // Going back from the first page is expected to leave the index at 0, not wrap to the last
    // page.
    f.widget.setPreviosUsersPage();
    QCOMPARE(f.widget.currentUsersPageIndex(), 0);
    // The dots outlive a turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(qobject_cast<QLabel*>(f.child<QTableWidget>("userPagesTableWidget")->cellWidget(0, 2)));
    f.widget.setNextUsersPage();
    // Two steps forward reach page 2, whose only user is user08.
    f.widget.setNextUsersPage();
    QCOMPARE(cellNames(grid), QStringList { QStringLiteral("user08") });
    // A further step from the last page is expected to stay on it rather than wrap.
    f.widget.setNextUsersPage();
    QCOMPARE(f.widget.currentUsersPageIndex(), 2);
    // Pressing the dot in column 1 jumps to page 1, which begins with user04.
    f.widget.userPagesWidgetPressed(0, 1);
    QCOMPARE(cellNames(grid).first(), QStringLiteral("user04"));
}

void LoginWidgetUserListsTest::filterKeepsMatchingNamesCaseSensitively()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "Andrew", "dan", "boris", "clara", "eva" }), false);
    // The grid is given twelve numbered users after setUsers, and page 2 is selected before
    // filtering.
    f.widget.setAllListUsers(numberedUsers(12));
    f.widget.setUsersPage(2);
    // keyClicks types one character at a time, so the filter runs on "a" and then on "an".
    QTest::keyClicks(f.child<QLineEdit>("usersFilterLineEdit"), QStringLiteral("an"));
    // The matches come from the names given to setUsers. "Andrew" fails because of its capital A,
    // and no userNN name contains "an".
    QCOMPARE(gridNames(f), (QStringList { QStringLiteral("anna"), QStringLiteral("dan") }));
    // Filtering is expected to reset the view to the first page.
    QCOMPARE(f.widget.currentUsersPageIndex(), 0);
    // The short list and the full list are untouched.
    f.child<QLineEdit>("usersFilterLineEdit")->clear();
    // An empty filter is expected to bring back a full first page of four cells.
    f.widget.filterChanged(QString());
    QCOMPARE(cellNames(f.child<QTableWidget>("allUsersTableWidget")).size(), 4);
}

void LoginWidgetUserListsTest::gridCellClickShowsTheUser()
{
    LoginWidgetFixture f;
    // Six users on the 2 × 2 grid: page 0 holds anna, boris, clara and dmitri.
    f.widget.setUsers(makeUsers({ "anna", "boris", "clara", "dmitri", "eva", "felix" }), false);
    gridNames(f);
    QSignalSpy spy(&f.widget, &LoginWidget::currentUserChanged);
    // Cell (1, 1) on page 0 is index 1 × 2 + 1 = 3, which is dmitri.
    f.widget.allUsersTableWidgetPressed(1, 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("dmitri"));
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::LoginPage);
    // The login page stays as it was: the user-name page keeps showing.
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::EnterUsernamePage);

    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // Page 1 holds only eva and felix, both in row 0, so cell (1, 1) is empty.
    f.widget.setUsersPage(1);
    spy.clear();
    f.widget.allUsersTableWidgetPressed(1, 1);
    // Pressing an empty cell must emit nothing and leave the grid showing.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::AllUsersPage);
}

void LoginWidgetUserListsTest::shortListCellClickShowsTheUser()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris", "clara", "dmitri" }), false);
    f.widget.setCurrentUsersWidgetPage(LoginWidget::ShortUsersPage);
    f.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    auto* table = f.child<QTableWidget>("shortUsersTableWidget");
    // Column 2 of the short list is the third user, clara.
    const QRect cell = table->visualRect(table->model()->index(0, 2));
    // Press and release are sent to the viewport at the cell's centre, so the table's own mouse
    // handling picks the cell.
    QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("clara"));
    // After the choice the widget goes back to the change-user button page.
    QCOMPARE(f.widget.currentUsersWidgetPage(), LoginWidget::ChangeUserButtonPage);
}

void LoginWidgetUserListsTest::updateUsersSelectsAndReturnsToTheLoginPage()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    f.widget.setCurrentUsersWidgetPage(LoginWidget::ShortUsersPage);
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // The text is set directly to show that updateUsers clears a filter left from earlier.
    f.child<QLineEdit>("usersFilterLineEdit")->setText(QStringLiteral("zz"));
    // Four users with clara starred: clara is expected to become chosen, and four users bring the
    // button page.
    f.widget.updateUsers(makeUsers({ "anna", "boris", "*clara", "dmitri" }));
    QVERIFY(f.child<QLineEdit>("usersFilterLineEdit")->text().isEmpty());
    QCOMPARE(f.widget.currentUsersWidgetPage(), LoginWidget::ChangeUserButtonPage);
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::LoginPage);
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("clara"));
    QVERIFY(f.child<QWidget>("userSelectionWidget")->isVisibleTo(&f.widget));
}

/// Users of a slow directory and faces read late arrive while someone is typing.
void LoginWidgetUserListsTest::lateUsersLeaveTheLoginAlone()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    // These steps build the state of someone mid-login: boris chosen, the user info page shown, a
    // filter typed, and a half-typed password.
    f.widget.setCurrentUser(QStringLiteral("boris"));
    f.widget.setCurrentAuthPage(LoginWidget::UserInfoPage, false);
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    QTest::keyClicks(f.child<QLineEdit>("usersFilterLineEdit"), QStringLiteral("d"));
    QTest::keyClicks(f.child<QLineEdit>("passwordLineEdit"), QStringLiteral("half-typ"));

    UsersData later = makeUsers({ "anna", "boris", "dmitri", "dora", "eva", "felix" });
    QImage face(32, 32, QImage::Format_RGB32);
    face.fill(Qt::magenta);
    // Index 1 is boris, the chosen user, who now gets a solid magenta face.
    later[1].icon = QIcon(QPixmap::fromImage(face));
    // The picture is captured before the update so a change can be detected afterwards.
    const QImage before = f.child<QLabel>("selectedUserIconLabel")->pixmap(Qt::ReturnByValue).toImage();
    f.widget.updateUsers(later);

    QCOMPARE(f.child<QLineEdit>("usersFilterLineEdit")->text(), QStringLiteral("d"));
    QCOMPARE(f.widget.currentCommonWidgetPage(), LoginWidget::AllUsersPage);
    // The kept filter "d" matches only dmitri and dora among the six later names.
    QCOMPARE(gridNames(f), (QStringList { QStringLiteral("dmitri"), QStringLiteral("dora") }));
    QCOMPARE(f.child<QLabel>("usernameLabel")->text(), QStringLiteral("boris"));
    QCOMPARE(f.child<QLineEdit>("passwordLineEdit")->text(), QStringLiteral("half-typ"));
    // The chosen user's face, read late, shows at once.
    QVERIFY(f.child<QLabel>("selectedUserIconLabel")->pixmap(Qt::ReturnByValue).toImage() != before);
}

void LoginWidgetUserListsTest::swipeTurnsPages()
{
    LoginWidgetFixture f;
    f.widget.setAllListUsers(numberedUsers(9));
    f.widget.setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // A fixed size gives the grid enough room for the drags below.
    f.widget.resize(600, 400);
    f.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.widget));
    auto* grid = f.child<QTableWidget>("allUsersTableWidget");

    auto swipe = [grid](int dx, int dy) {
        // Every drag starts 20 pixels right of the grid's centre and ends at start + (dx, dy).
        const QPoint start(grid->width() / 2 + 20, grid->height() / 2);
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, dy));
        // Pending events are delivered before the caller checks the page.
        QCoreApplication::processEvents();
    };
    // A 60-pixel drag to the left turns to the next page; QTRY waits for the change.
    swipe(-60, 10);
    QTRY_COMPARE(f.widget.currentUsersPageIndex(), 1);
    // A 40-pixel drag is expected to stay below the swipe threshold and leave the page unchanged.
    swipe(-40, 0);
    QCOMPARE(f.widget.currentUsersPageIndex(), 1);
    swipe(60, 0);
    QTRY_COMPARE(f.widget.currentUsersPageIndex(), 0);
    // Swiping right from the first page is expected not to wrap.
    swipe(60, 0);
    QCOMPARE(f.widget.currentUsersPageIndex(), 0);
}

void LoginWidgetUserListsTest::completerOffersTheNames()
{
    LoginWidgetFixture f;
    f.widget.setUsers(makeUsers({ "anna", "boris" }), false);
    // Enabling the completer gives the name field an inline completer whose model lists the user
    // names in list order.
    f.widget.enableUsernameCompleter(true);
    QCompleter* completer = f.child<QLineEdit>("usernameLineEdit")->completer();
    QVERIFY(completer);
    QCOMPARE(completer->completionMode(), QCompleter::InlineCompletion);
    auto* model = qobject_cast<QStringListModel*>(completer->model());
    QVERIFY(model);
    QCOMPARE(model->stringList(), (QStringList { QStringLiteral("anna"), QStringLiteral("boris") }));
    // Later lists do not refresh the names on their own.
    f.widget.setUsers(makeUsers({ "clara" }), false);
    // The model is read again through the completer, and it still holds the two earlier names.
    QCOMPARE(qobject_cast<QStringListModel*>(completer->model())->stringList().size(), 2);
    f.widget.enableUsernameCompleter(false);
    // Turning the completer off is expected to remove it from the field entirely.
    QVERIFY(!f.child<QLineEdit>("usernameLineEdit")->completer());
}

void LoginWidgetUserListsTest::gridWithoutRowsHoldsEveryoneOnOnePage()
{
    LoginWidgetFixture f(false,
        [](QWidget* form) { form->findChild<QTableWidget*>(QStringLiteral("allUsersTableWidget"))->setRowCount(0); });
    const QList<UsersData> pages = f.widget.splitUsersIntoPages(numberedUsers(7));
    // With no rows there is no page size to split by, so all seven users land on one page.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().size(), 7);
    // No check follows; the call only has to return with a grid that has no rows.
    f.widget.setUsers(numberedUsers(7), false);
}

void LoginWidgetUserListsTest::defaultThemeForms()
{
    // The default theme: a short list of 5 and a 3 × 4 grid.
    LoginWidgetFixture f(false, {}, QStringLiteral(MODERN_THEME_DIR));
    f.widget.setUsers(numberedUsers(5), false);
    QCOMPARE(cellNames(f.child<QTableWidget>("shortUsersTableWidget")).size(), 5);
    // Thirteen users fill a 12-user first page and leave user12 alone on page 2, which gives two
    // page dots.
    f.widget.setUsers(numberedUsers(13), false);
    QCOMPARE(gridNames(f).size(), 12);
    QCOMPARE(f.child<QTableWidget>("userPagesTableWidget")->columnCount(), 2);
    f.widget.setNextUsersPage();
    QCOMPARE(cellNames(f.child<QTableWidget>("allUsersTableWidget")), QStringList { QStringLiteral("user12") });
    // Choosing a user is expected to switch to the user info page.
    f.widget.setCurrentUser(QStringLiteral("user03"));
    QCOMPARE(f.widget.currentAuthPage(), LoginWidget::UserInfoPage);
}

QTEST_MAIN(LoginWidgetUserListsTest)
#include "tst_loginwidgetuserlists.moc"
