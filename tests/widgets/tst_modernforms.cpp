// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FormObjects.h"
#include "ThemeWidgetCreator.h"
#include "Utils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace
{

// MODERN_THEME_DIR comes from the build as a string literal; every form and picture path below is
// built from it.
const QString themeDir = QStringLiteral(MODERN_THEME_DIR);

// Builds a widget tree from a .ui file in the theme and returns ownership to the caller. A missing
// or broken form aborts the whole run through qFatal, so callers never check for null.
std::unique_ptr<QWidget> loadForm(const QString& file)
{
    std::unique_ptr<QWidget> form(ThemeWidgetCreator::create(themeDir + QLatin1Char('/') + file));
    if (!form)
        qFatal("%s is not a form", qPrintable(file));
    return form;
}

/// The next widget that Tab reaches after @p widget, skipping what takes no keyboard focus.
QWidget* nextTabStop(QWidget* widget)
{
    // Follows the focus chain from the widget until it wraps back to it. The first widget whose
    // policy includes Tab focus is returned, or null after a full circle.
    for (QWidget* next = widget->nextInFocusChain(); next != widget; next = next->nextInFocusChain()) {
        // A bit test, because StrongFocus and WheelFocus both include the TabFocus bit.
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    }
    return nullptr;
}

} // namespace

class ModernFormsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void formsHoldEveryNamedObject_data();
    void formsHoldEveryNamedObject();
    void pagesStandAtTheirIndices();
    void tablesKeepTheirDesignedMeasures_data();
    void tablesKeepTheirDesignedMeasures();
    void tablesShowOnlyTheirCells();

    void cellFormsHaveTheirLabels_data();
    void cellFormsHaveTheirLabels();
    void cellsFitTheirTableSections_data();
    void cellsFitTheirTableSections();
    void chosenUserPictureHasAFixedSize();

    void passwordsAreHiddenAndFieldsExplained_data();
    void passwordsAreHiddenAndFieldsExplained();
    void everyControlHasAnAccessibleName_data();
    void everyControlHasAnAccessibleName();
    void tabFollowsTheWayUsersType_data();
    void tabFollowsTheWayUsersType();

    void iconsLoad_data();
    void iconsLoad();
    void pageDotsTellCurrentFromOther();
    void relativePicturesResolveInTheTheme();

    void wallpaperShowsThroughTheLoginArea();
    void loginAreaFitsASmallScreen();

private:
    // Loaded once in initTestCase and shared by the tests that only read it; tests that change a
    // form or show it load their own copy.
    std::unique_ptr<QWidget> m_loginArea;
};

void ModernFormsTest::initTestCase()
{
    m_loginArea = loadForm(QStringLiteral("central_widget.ui"));
}

void ModernFormsTest::formsHoldEveryNamedObject_data()
{
    // One row per entry of FormObjects::objects(), named "object in file" and carrying the entry's
    // index.
    QTest::addColumn<int>("row");
    const QList<FormObjects::Object>& objects = FormObjects::objects();
    for (int row = 0; row < objects.size(); ++row) {
        const FormObjects::Object& object = objects.at(row);
        QTest::newRow(
            qPrintable(QStringLiteral("%1 in %2")
                           .arg(QLatin1String(object.name), QLatin1String(FormObjects::fileName(object.form)))))
            << row;
    }
}

/// Each object of the table once in the default theme's form, of its class; optional ones too.
void ModernFormsTest::formsHoldEveryNamedObject()
{
    QFETCH(int, row);
    const FormObjects::Object& object = FormObjects::objects().at(row);
    QStringList files;
    // User-item objects must exist in both cell forms, central objects in central_widget.ui, and
    // all others in common_widget.ui.
    if (object.form == FormObjects::Form::UserItem)
        files = QStringList { QStringLiteral("vertical_user_item.ui"), QStringLiteral("horizontal_user_item.ui") };
    else if (object.form == FormObjects::Form::Central)
        files = QStringList { QStringLiteral("central_widget.ui") };
    else
        files = QStringList { QStringLiteral("common_widget.ui") };
    for (const QString& file : qAsConst(files)) {
        const std::unique_ptr<QWidget> form = loadForm(file);
        QObject* root = form.get();
        // When within is set, the search starts below that named widget instead of the form's
        // root.
        if (object.within)
            root = Utils::findWidget<QWidget*>(QLatin1String(object.within), form.get());
        const QList<QObject*> found = root->findChildren<QObject*>(QLatin1String(object.name));
        // Exactly one match is required, so a duplicated name anywhere under the root fails as
        // surely as a missing one.
        QCOMPARE(found.size(), 1);
        // The check uses the meta-object, so subclasses pass; on failure the message shows the
        // class actually found.
        QVERIFY2(found.first()->metaObject()->inherits(object.type), found.first()->metaObject()->className());
    }
}

void ModernFormsTest::pagesStandAtTheirIndices()
{
    // Each listed page must sit at its stated index in its stack. A negative index only requires
    // that the page exists.
    for (const FormObjects::Page& page : FormObjects::pages()) {
        auto* stack = Utils::findWidget<QStackedWidget*>(QLatin1String(page.stack), m_loginArea.get());
        QWidget* found = Utils::findWidget<QWidget*>(QLatin1String(page.name), stack);
        if (page.index >= 0)
            QCOMPARE(stack->indexOf(found), page.index);
        // Each stack is expected to hold exactly two pages and to start on the first.
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->currentIndex(), 0);
    }
}

void ModernFormsTest::tablesKeepTheirDesignedMeasures_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<int>("rowHeight");

    // The short list is one row of five 140 × 144 cells. The grid is 3 × 4 with 224 × 96 sections,
    // and the page-dot strip has 20 × 20 sections and no columns until pages are known.
    QTest::newRow("short list") << QStringLiteral("shortUsersTableWidget") << 1 << 5 << 140 << 144;
    QTest::newRow("grid") << QStringLiteral("allUsersTableWidget") << 3 << 4 << 224 << 96;
    QTest::newRow("page dots") << QStringLiteral("userPagesTableWidget") << 1 << 0 << 20 << 20;
}

void ModernFormsTest::tablesKeepTheirDesignedMeasures()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, columnWidth);
    QFETCH(int, rowHeight);

    auto* widget = Utils::findWidget<QTableWidget*>(table, m_loginArea.get());
    QCOMPARE(widget->rowCount(), rows);
    QCOMPARE(widget->columnCount(), columns);
    QCOMPARE(widget->horizontalHeader()->defaultSectionSize(), columnWidth);
    QCOMPARE(widget->verticalHeader()->defaultSectionSize(), rowHeight);
}

void ModernFormsTest::tablesShowOnlyTheirCells()
{
    // Every table in the login area must look like a plain arrangement of cells: no headers, grid
    // lines, selection, editing, scroll bars or frame.
    for (auto* table : m_loginArea->findChildren<QTableWidget*>()) {
        // The Latin-1 name only labels the failure messages.
        const QByteArray name = table->objectName().toLatin1();
        QVERIFY2(table->horizontalHeader()->isHidden(), name);
        QVERIFY2(table->verticalHeader()->isHidden(), name);
        QVERIFY2(!table->showGrid(), name);
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(table->frameShape(), QFrame::NoFrame);
    }
}

void ModernFormsTest::cellFormsHaveTheirLabels_data()
{
    QTest::addColumn<QString>("form");

    QTest::newRow("short list cell") << QStringLiteral("vertical_user_item.ui");
    QTest::newRow("grid cell") << QStringLiteral("horizontal_user_item.ui");
}

void ModernFormsTest::cellFormsHaveTheirLabels()
{
    QFETCH(QString, form);

    const std::unique_ptr<QWidget> cell = loadForm(form);
    for (const char* name : { "iconLabel", "usernameLabel", "hostnameLabel", "isLoggedLabel" }) {
        auto* label = Utils::findWidget<QLabel*>(QString::fromLatin1(name), cell.get());
        // The class name is compared exactly, so a subclass of QLabel would fail here.
        QCOMPARE(QString::fromLatin1(label->metaObject()->className()), QStringLiteral("QLabel"));
    }
    // The round picture is rendered for the label's size and must not change it.
    auto* icon = Utils::findWidget<QLabel*>(QStringLiteral("iconLabel"), cell.get());
    // A non-empty fixed size with scaled contents means the label dictates the picture's size,
    // never the other way round.
    QVERIFY(!icon->minimumSize().isEmpty());
    QCOMPARE(icon->minimumSize(), icon->maximumSize());
    QVERIFY(icon->hasScaledContents());
}

void ModernFormsTest::cellsFitTheirTableSections_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");

    QTest::newRow("short list") << QStringLiteral("vertical_user_item.ui") << QStringLiteral("shortUsersTableWidget");
    QTest::newRow("grid") << QStringLiteral("horizontal_user_item.ui") << QStringLiteral("allUsersTableWidget");
}

void ModernFormsTest::cellsFitTheirTableSections()
{
    QFETCH(QString, form);
    QFETCH(QString, table);

    // A cell larger than its section makes the columns grow and the list spill off the card.
    const std::unique_ptr<QWidget> cell = loadForm(form);
    // Long names in both labels make this a worst-case cell.
    for (const char* name : { "usernameLabel", "hostnameLabel" }) {
        Utils::findWidget<QLabel*>(QString::fromLatin1(name), cell.get())
            ->setText(QStringLiteral("a-rather-long-user-name-from-a-directory"));
    }
    auto* widget = Utils::findWidget<QTableWidget*>(table, m_loginArea.get());
    // sizeHint can be smaller than the minimum size, so the larger of the two is what the table
    // would have to fit.
    const QSize hint = cell->sizeHint().expandedTo(cell->minimumSize());
    // Both limits are the table's default section sizes, checked in
    // tablesKeepTheirDesignedMeasures.
    QVERIFY2(hint.width() <= widget->horizontalHeader()->defaultSectionSize(), QByteArray::number(hint.width()));
    QVERIFY2(hint.height() <= widget->verticalHeader()->defaultSectionSize(), QByteArray::number(hint.height()));
}

void ModernFormsTest::chosenUserPictureHasAFixedSize()
{
    auto* picture = Utils::findWidget<QLabel*>(QStringLiteral("selectedUserIconLabel"), m_loginArea.get());
    // Minimum and maximum are both 96 × 96, which fixes the chosen user's picture at that size.
    QCOMPARE(picture->minimumSize(), QSize(96, 96));
    QCOMPARE(picture->maximumSize(), QSize(96, 96));
    QVERIFY(picture->hasScaledContents());
}

void ModernFormsTest::passwordsAreHiddenAndFieldsExplained_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("secret");

    // Both password fields must echo as Password; the name and filter fields show normally, and
    // each field has its placeholder text.
    QTest::newRow("password") << QStringLiteral("passwordLineEdit") << QStringLiteral("Password") << true;
    QTest::newRow("password after name") << QStringLiteral("passwordUsernameLineEdit") << QStringLiteral("Password")
                                         << true;
    QTest::newRow("user name") << QStringLiteral("usernameLineEdit") << QStringLiteral("User name") << false;
    QTest::newRow("filter") << QStringLiteral("usersFilterLineEdit") << QStringLiteral("Filter") << false;
}

void ModernFormsTest::passwordsAreHiddenAndFieldsExplained()
{
    QFETCH(QString, field);
    QFETCH(QString, placeholder);
    QFETCH(bool, secret);

    auto* edit = Utils::findWidget<QLineEdit*>(field, m_loginArea.get());
    QCOMPARE(edit->placeholderText(), placeholder);
    QCOMPARE(edit->echoMode(), secret ? QLineEdit::Password : QLineEdit::Normal);
}

void ModernFormsTest::everyControlHasAnAccessibleName_data()
{
    QTest::addColumn<QString>("form");

    QTest::newRow("login area") << QStringLiteral("central_widget.ui");
    QTest::newRow("short list cell") << QStringLiteral("vertical_user_item.ui");
    QTest::newRow("grid cell") << QStringLiteral("horizontal_user_item.ui");
}

void ModernFormsTest::everyControlHasAnAccessibleName()
{
    QFETCH(QString, form);

    const std::unique_ptr<QWidget> widget = loadForm(form);
    // findChildren searches recursively, so controls nested in pages and layouts are covered too.
    const auto widgets = widget->findChildren<QWidget*>();
    for (QWidget* child : widgets) {
        // Only line edits, tool buttons, combo boxes and tables count as controls here.
        const bool control = qobject_cast<QLineEdit*>(child) || qobject_cast<QToolButton*>(child)
            || qobject_cast<QComboBox*>(child) || qobject_cast<QTableWidget*>(child);
        // Qt's own parts of a control (a line edit's clear button) are named by Qt, not the theme.
        const QString name = child->objectName();
        // Unnamed children are skipped as well, along with the qt_ and _q_ prefixes.
        if (!control || name.isEmpty() || name.startsWith(QLatin1String("qt_"))
            || name.startsWith(QLatin1String("_q_")))
            continue;
        QVERIFY2(!child->accessibleName().isEmpty(), child->objectName().toLatin1());
    }
}

void ModernFormsTest::tabFollowsTheWayUsersType_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // Each row names a field and the widget Tab is expected to reach next, following the order in
    // which a user fills in the login.
    QTest::newRow("name to password") << QStringLiteral("usernameLineEdit")
                                      << QStringLiteral("passwordUsernameLineEdit");
    QTest::newRow("password to its button")
        << QStringLiteral("passwordUsernameLineEdit") << QStringLiteral("loginUsernameToolButton");
    QTest::newRow("button to host") << QStringLiteral("loginUsernameToolButton") << QStringLiteral("hostsComboBox");
    QTest::newRow("user's password to button")
        << QStringLiteral("passwordLineEdit") << QStringLiteral("loginToolButton");
    QTest::newRow("login to other users")
        << QStringLiteral("loginToolButton") << QStringLiteral("changeUserToolButton");
    QTest::newRow("filter to grid") << QStringLiteral("usersFilterLineEdit") << QStringLiteral("allUsersTableWidget");
}

void ModernFormsTest::tabFollowsTheWayUsersType()
{
    QFETCH(QString, from);
    QFETCH(QString, to);

    // nextTabStop skips widgets that take no Tab focus, such as labels, so only real stops are
    // compared.
    QWidget* next = nextTabStop(Utils::findWidget<QWidget*>(from, m_loginArea.get()));
    QVERIFY(next);
    QCOMPARE(next->objectName(), to);
}

void ModernFormsTest::iconsLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");

    // The two page-dot pictures are 16 × 16, and the token picture is 256 × 256.
    QTest::newRow("current page") << QStringLiteral("icon_white_circle.svg") << QSize(16, 16);
    QTest::newRow("other page") << QStringLiteral("icon_empty_white_circle.svg") << QSize(16, 16);
    QTest::newRow("token") << QStringLiteral("icon-token.png") << QSize(256, 256);
}

void ModernFormsTest::iconsLoad()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);

    const QString path = themeDir + QLatin1Char('/') + file;
    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    // The icon must render at the given size, and the file's own pixmap must have exactly that
    // size.
    QVERIFY(!icon.pixmap(size).isNull());
    QCOMPARE(QPixmap(path).size(), size);
}

void ModernFormsTest::pageDotsTellCurrentFromOther()
{
    // The dots are drawn at the strip's row height minus 4 pixels.
    auto* strip = Utils::findWidget<QTableWidget*>(QStringLiteral("userPagesTableWidget"), m_loginArea.get());
    // With the strip's designed row height of 20, the dots are 16 pixels square.
    const int side = strip->verticalHeader()->defaultSectionSize() - 4;
    const QImage current = QIcon(themeDir + QStringLiteral("/icon_white_circle.svg")).pixmap(side, side).toImage();
    const QImage other = QIcon(themeDir + QStringLiteral("/icon_empty_white_circle.svg")).pixmap(side, side).toImage();
    QCOMPARE(current.size(), QSize(side, side));
    QCOMPARE(other.size(), QSize(side, side));

    const QPoint centre(side / 2, side / 2);
    // The current-page dot is solid white at its centre, while the other-page dot is fully
    // transparent there.
    QCOMPARE(current.pixelColor(centre), QColor(Qt::white));
    QCOMPARE(other.pixelColor(centre).alpha(), 0);
    // Both are round: the corners stay clear.
    QCOMPARE(current.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(other.pixelColor(0, 0).alpha(), 0);
    // The ring shows on the left edge of the dot's circle.
    QVERIFY(other.pixelColor(1, side / 2).alpha() > 128);
}

void ModernFormsTest::relativePicturesResolveInTheTheme()
{
    auto* picture = Utils::findWidget<QLabel*>(QStringLiteral("genericUserIconLabel"), m_loginArea.get());
    // A non-null pixmap shows that the form's relative picture path was resolved against the theme
    // directory.
    QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
}

void ModernFormsTest::wallpaperShowsThroughTheLoginArea()
{
    // The wallpaper is painted behind the login area; the form must not cover it anywhere
    // outside its controls.
    QWidget backdrop;
    // A red auto-filled backdrop stands in for the wallpaper, so any pixel the form paints over
    // shows as not red.
    backdrop.setAutoFillBackground(true);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, Qt::red);
    backdrop.setPalette(palette);
    auto* layout = new QVBoxLayout(&backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ownership passes from the unique_ptr to the layout's parent, the backdrop, which deletes the
    // form at the end of the test.
    QWidget* form = loadForm(QStringLiteral("central_widget.ui")).release();
    layout->addWidget(form);
    // 1366 × 768 is the small screen size that loginAreaFitsASmallScreen checks against as well.
    backdrop.resize(1366, 768);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

    auto* common = Utils::findWidget<QStackedWidget*>(QStringLiteral("commonStackedWidget"), form);
    auto* usersStack = Utils::findWidget<QStackedWidget*>(QStringLiteral("usersStackedWidget"), form);
    // The users stack's second page is shown, and the short list's centre must then still be red.
    usersStack->setCurrentIndex(1);
    auto* shortList = Utils::findWidget<QTableWidget*>(QStringLiteral("shortUsersTableWidget"), form);
    QImage image = backdrop.grab().toImage();
    // The corner pixel checks the form's own margin area.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(shortList->mapTo(&backdrop, shortList->rect().center())), QColor(Qt::red));

    // The common stack's second page holds the grid, whose centre and the far corner must also
    // stay red.
    common->setCurrentIndex(1);
    auto* grid = Utils::findWidget<QTableWidget*>(QStringLiteral("allUsersTableWidget"), form);
    image = backdrop.grab().toImage();
    QCOMPARE(image.pixelColor(grid->mapTo(&backdrop, grid->rect().center())), QColor(Qt::red));
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::red));
}

void ModernFormsTest::loginAreaFitsASmallScreen()
{
    // At 1366 × 768 the bars of the common controls take some of the height; the login
    // area with its tallest page must fit in what is left.
    const QSize least = m_loginArea->minimumSizeHint();
    QVERIFY2(least.width() <= 1366, QByteArray::number(least.width()));
    QVERIFY2(least.height() <= 620, QByteArray::number(least.height()));
}

QTEST_MAIN(ModernFormsTest)
#include "tst_modernforms.moc"
