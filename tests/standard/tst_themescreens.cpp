// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The default theme composed by the standard plug-in must fit every common screen: each
// control that shows lies inside the screen and inside every widget that holds it.
#include "CatalogueInstaller.h"
#include "CommonWidget.h"
#include "GreeterRig.h"
#include "LoginWidget.h"
#include "ScopedSystemRoot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace
{

/// Every shown control whose part is cut off by the screen or by a widget that holds it.
QStringList clippedControls(QWidget* screen, const QSize& screenSize)
{
    QStringList clipped;
    const QList<QWidget*> widgets = screen->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
            || qobject_cast<QComboBox*>(widget) || (qobject_cast<QLabel*>(widget) && !widget->objectName().isEmpty());
        if (!control || !widget->isVisibleTo(screen) || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QRect visible = widget->rect();
        for (QWidget* holder = widget; holder != screen; holder = holder->parentWidget())
            visible = visible.translated(holder->pos()).intersected(holder->parentWidget()->rect());
        visible = visible.intersected(QRect(QPoint(0, 0), screenSize));
        const QRect whole(widget->mapTo(screen, QPoint(0, 0)), widget->size());
        if (visible != whole)
            clipped << QStringLiteral("%1 at %2,%3 %4x%5 shows only %6x%7")
                           .arg(widget->objectName().isEmpty() ? QLatin1String(widget->metaObject()->className())
                                                               : widget->objectName())
                           .arg(whole.x())
                           .arg(whole.y())
                           .arg(whole.width())
                           .arg(whole.height())
                           .arg(visible.width())
                           .arg(visible.height());
    }
    return clipped;
}

} // namespace

class TestThemeScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyControlFits_data();
    void everyControlFits();
    void nothingMoves();
};

void TestThemeScreens::everyControlFits_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("userCount");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("language");
    // Logical sizes; a run with QT_SCALE_FACTOR shows them with more device pixels.
    const QList<QSize> sizes { { 1024, 600 }, { 1024, 768 }, { 1280, 720 }, { 1366, 768 }, { 1920, 1080 },
        { 2560, 1440 }, { 3840, 2160 } };
    // The forms' texts follow the locale the process starts in (LANG=ru_RU.UTF-8 for Russian);
    // the longer Russian texts are checked on the screens where they wrap.
    const QString language = QLocale::system().name().section(QLatin1Char('_'), 0, 0);
    if (language == QLatin1String("ru")) {
        for (const QSize& size : { QSize(1024, 600), QSize(1366, 768) }) {
            const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(QByteArray(name + " short list").constData()) << size << 3 << false << language;
            QTest::newRow(QByteArray(name + " grid").constData()) << size << 40 << true << language;
        }
        return;
    }
    for (const QSize& size : sizes) {
        const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(QByteArray(name + " one user").constData()) << size << 1 << false << language;
        QTest::newRow(QByteArray(name + " short list").constData()) << size << 3 << false << language;
        QTest::newRow(QByteArray(name + " many users").constData()) << size << 40 << false << language;
        QTest::newRow(QByteArray(name + " grid").constData()) << size << 40 << true << language;
    }
}

void TestThemeScreens::everyControlFits()
{
    QFETCH(QSize, screen);
    QFETCH(int, userCount);
    QFETCH(bool, grid);
    QFETCH(QString, language);

    // The default wallpaper and logo as installed, so the screen is the one users see.
    if (screen.width() * qApp->devicePixelRatio() > 3840)
        QSKIP("no screen has that many pixels");
    ScopedSystemRoot root;
    root.makeDir(QStringLiteral("/usr/share"));
    QVERIFY(QFile::link(QStringLiteral(BUILD_SYSTEM_ROOT "/usr/share/wallpapers"),
        root.filePath(QStringLiteral("/usr/share/wallpapers"))));
    root.makeDir(QStringLiteral("/usr/share/nimb"));
    QVERIFY(QFile::link(QStringLiteral(CATALOGUE_DIR), root.filePath(QStringLiteral("/usr/share/nimb/translations"))));
    // The library looks for its catalogue as the application starts, in the root of then.
    static const bool catalogued = CatalogueInstaller::install(QStringLiteral("libvestibule_common"));
    Q_UNUSED(catalogued)
    GreeterOptions options;
    options.accounts.clear();
    for (int i = 0; i < userCount; ++i) {
        options.accounts << makeAccount(QStringLiteral("user%1").arg(i), 2000 + i,
            i % 3 ? QStringLiteral("A Rather Long Full Name Number %1").arg(i) : QStringLiteral("Ann %1").arg(i));
    }
    options.connection.switchDisplayAvailable = true;
    options.systemInfo.language = language;
    GreeterRig rig(options);
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(MODERN_THEME_DIR), QStringLiteral(STANDARD_THEME_PLUGIN));

    const qreal ratio = widget->devicePixelRatioF();
    const QSize logical = screen;
    widget->setGeometry(QRect(QPoint(0, 0), logical));
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));

    auto* login = widget->findChild<LoginWidget*>();
    auto* common = widget->findChild<CommonWidget*>();
    QVERIFY(login && common);
    login->setCurrentUser(QStringLiteral("user0"));
    if (grid)
        login->setCurrentCommonWidgetPage(LoginWidget::AllUsersPage);
    // The worst case: failure line and Caps Lock warning at once.
    common->enableLoginFailedWidget(true);
    login->enableCapsLock(true);
    // A window without a window manager grows while its content asks for more room on the
    // way; the screen is what counts, so the window is put back to its size.
    widget->setGeometry(QRect(QPoint(0, 0), logical));
    QTRY_COMPARE(widget->size(), logical);

    const QString shots = qEnvironmentVariable("VESTIBULE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        widget->grab().save(QStringLiteral("%1/%2x%3-%4%5@%6-%7.png")
                                .arg(shots)
                                .arg(screen.width())
                                .arg(screen.height())
                                .arg(userCount)
                                .arg(grid ? QStringLiteral("-grid") : QString())
                                .arg(ratio)
                                .arg(language));
    }
    QStringList clipped = clippedControls(widget, logical);
    // The failure line covers nothing else that shows.
    const auto* failure = widget->findChild<QLabel*>(QStringLiteral("loginFailedLabel"));
    const QRect line(failure->mapTo(widget, QPoint(0, 0)), failure->size());
    for (const auto* control : widget->findChildren<QAbstractButton*>()) {
        if (control->isVisibleTo(widget)
            && QRect(control->mapTo(widget, QPoint(0, 0)), control->size()).intersects(line))
            clipped << QStringLiteral("the failure line covers ") + control->objectName();
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

/**
 * Whoever is chosen and whatever line shows, the card and the button below it keep their
 * place, and the round login button keeps its size; a failure text too long for one line
 * wraps inside the card's width, in room kept for it, above the button below.
 */
void TestThemeScreens::nothingMoves()
{
    ScopedSystemRoot root;
    GreeterOptions options;
    options.accounts = { makeAccount(QStringLiteral("al"), 2000),
        makeAccount(QStringLiteral("bo"), 2001,
            QStringLiteral("Bo With A Full Name Long Enough To Need Wrapping Inside The Card")) };
    GreeterRig rig(options);
    BaseThemeWidget* widget = rig.createTheme(QStringLiteral(MODERN_THEME_DIR), QStringLiteral(STANDARD_THEME_PLUGIN));
    auto* failure = widget->findChild<QLabel*>(QStringLiteral("loginFailedLabel"));
    QVERIFY(failure);
    // A translation longer than one line, as the form comes in that language.
    failure->setText(QStringLiteral("Ошибка входа. Проверьте имя пользователя и пароль, затем снова."));
    widget->setGeometry(0, 0, 1366, 768);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    auto* login = widget->findChild<LoginWidget*>();
    auto* common = widget->findChild<CommonWidget*>();
    QVERIFY(login && common);
    const auto placeOf = [widget](const char* name) {
        const auto* part = widget->findChild<QWidget*>(QLatin1String(name));
        return part ? QRect(part->mapTo(widget, QPoint(0, 0)), part->size()) : QRect();
    };
    const auto places = [&placeOf] {
        return QList<QRect> { placeOf("loginCardFrame"), placeOf("changeUserToolButton"), placeOf("loginToolButton") };
    };
    login->setCurrentUser(QStringLiteral("al"));
    QTest::qWait(50);
    const QList<QRect> first = places();
    QCOMPARE(first.at(2).size(), QSize(44, 44));

    const QList<QPair<QString, std::function<void()>>> changes {
        { QStringLiteral("another user"), [login] { login->setCurrentUser(QStringLiteral("bo")); } },
        { QStringLiteral("Caps Lock"), [login] { login->enableCapsLock(true); } },
        { QStringLiteral("failure line"), [common] { common->enableLoginFailedWidget(true); } },
        { QStringLiteral("all gone"),
            [login, common] {
                common->enableLoginFailedWidget(false);
                login->enableCapsLock(false);
                login->setCurrentUser(QStringLiteral("al"));
            } },
    };
    for (const auto& [what, change] : changes) {
        change();
        QTest::qWait(50);
        QCOMPARE(places(), first);
        if (failure->isVisible()) {
            const QRect line = placeOf("loginFailedLabel");
            QVERIFY2(line.left() >= first.at(0).left() && line.right() <= first.at(0).right(),
                qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                               .arg(what)
                               .arg(line.x())
                               .arg(line.y())
                               .arg(line.width())
                               .arg(line.height())));
            QVERIFY2(line.top() > first.at(0).bottom() && line.bottom() < first.at(1).top(), qPrintable(what));
        }
    }
}

QTEST_MAIN(TestThemeScreens)
#include "tst_themescreens.moc"
