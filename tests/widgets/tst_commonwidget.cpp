// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommonWidget.h"
#include "Exceptions.h"
#include "MetaSignatures.h"
#include "ThemeWidgetCreator.h"
#include "Utils.h"
#include "WidgetMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace
{

const QString formPath = QStringLiteral(MODERN_THEME_DIR "/common_widget.ui");

// Builds a description whose default name sits under the empty locale key. The Russian name is
// added only when one is given, so a session without it keeps a single name entry. The alias is
// stored as passed and is empty by default.
SessionDescription session(
    const QString& type, const QString& name, const QString& russianName = QString(), const QString& alias = QString())
{
    SessionDescription description;
    description.type = type;
    description.names.insert(QString(), name);
    if (!russianName.isEmpty())
        description.names.insert(QStringLiteral("ru"), russianName);
    description.alias = alias;
    return description;
}

// Keys the descriptions by type. QMap keeps its keys sorted, so the session tests expect the menu
// in type order (for example "gnome", "plasma", "xfce") whatever order the list had. If two
// descriptions share a type, the later one replaces the earlier.
QMap<QString, SessionDescription> sessions(const QList<SessionDescription>& list)
{
    QMap<QString, SessionDescription> map;
    for (const SessionDescription& description : list)
        map.insert(description.type, description);
    return map;
}

/// The common widget on the default theme's form, shown in a window of its own beside a password field.
struct Bar {
    // The window is the parent of the layout, the common widget and the password field, so all of
    // them are destroyed when a Bar goes out of scope.
    QWidget window;
    CommonWidget* widget = nullptr;
    // Sits in the form's central grid, so the focus, shortcut and outside-click tests have a
    // widget in the login area to start from and return to.
    QLineEdit* password = nullptr;

    // Order matters: load must run before centralGridLayout is looked up, because that grid
    // belongs to the loaded form. The fixed window size gives menuToggledByItsButton a known area
    // to check the menu's position against.
    Bar()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new CommonWidget(&window);
        // Per missingControlThrows, load throws CommonException when the form lacks any control it
        // needs. A broken theme form therefore fails while a Bar is being built.
        widget->load(ThemeWidgetCreator::create(formPath));
        layout->addWidget(widget);
        password = new QLineEdit(&window);
        password->setObjectName(QStringLiteral("passwordLineEdit"));
        // The field goes into the form's own grid rather than the outer layout. It therefore lies
        // inside the common widget, where tab order and outside clicks are measured.
        Utils::findWidget<QGridLayout*>(QStringLiteral("centralGridLayout"), widget)->addWidget(password);
        window.resize(1024, 640);
    }

    // Looks a child up by object name under the common widget. T defaults to QToolButton* because
    // most lookups in these tests are of the bar's buttons.
    template<typename T = QToolButton*>
    T find(const char* name) const
    {
        return Utils::findWidget<T>(QString::fromLatin1(name), widget);
    }

    // Both menus are reached through their buttons' menu(), the menu each button opens when
    // clicked.
    QMenu* sessionsMenu() const { return find("sessionsToolButton")->menu(); }
    QMenu* actionsMenu() const { return find("actionsToolButton")->menu(); }

    // Tests that click, press keys or check visibility show the window first and wait until it is
    // active. The result goes into QVERIFY, so a failed activation stops the test at that point
    // instead of in a later check.
    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Returns the texts in menu order. An entry for a session with no name gives an empty string,
    // which sessionMenuFollowsTypeOrderAndLocale expects in first place.
    QStringList sessionTexts() const
    {
        QStringList texts;
        const QList<QAction*> actions = sessionsMenu()->actions();
        for (const QAction* action : actions)
            texts << action->text();
        return texts;
    }

    // Each session entry carries its type in data(). The first entry whose data equals the type is
    // returned, or nullptr when none matches.
    QAction* sessionAction(const QString& type) const
    {
        const QList<QAction*> actions = sessionsMenu()->actions();
        for (QAction* action : actions) {
            if (action->data().toString() == type)
                return action;
        }
        return nullptr;
    }

    /// Clicks the entry of an open menu the way a user does.
    static void clickEntry(QMenu* menu, QAction* action)
    {
        // Clicks the centre of the entry's rectangle inside the menu. Press and release then go
        // through the menu's own mouse handling, unlike calling QAction::trigger.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    }
};

// The expected menu texts depend on the system locale, because the entries show the "ru" name when
// the short locale is "ru".
bool russian()
{
    return Utils::shortSystemLocale() == QLatin1String("ru");
}

} // namespace

// QtTest runs the private slots in declaration order. A slot ending in _data supplies the rows for
// the slot of the same name without the suffix, which then runs once per row.
class CommonWidgetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formOfTheDefaultThemeLoads();
    void missingControlThrows_data();
    void missingControlThrows();
    void declarationOrder();
    void buttonsEmitTheirRequests_data();
    void buttonsEmitTheirRequests();
    void visibilityAndLocking();
    void layoutText_data();
    void layoutText();
    void layoutShownWhereItCannotBeSwitched();
    void sessionMenuFollowsTypeOrderAndLocale();
    void noSessionsHideTheButton();
    void previousSessionIsMarkedAndPreselected();
    void sameUserSessionTwiceTriggersOnce();
    void buttonShowsAliasOrDefaultText();
    void menuToggledByItsButton();
    void outsideClicksCloseMenusButNotSubmenuClicks();
    void actionsMenuTakesSubmenusAndActions();
    void menuKeysHideOrEnter_data();
    void menuKeysHideOrEnter();
    void shortcutsOpenAndTrigger();
    void tabChainRunsThroughTheLoginArea();
    void russianCatalogueReachesFormAndMarker();
};

// Uses the default theme's form and checks the state right after load and show. The actions and
// sessions buttons stay hidden until entries are given to them, while the shutdown button shows at
// once.
void CommonWidgetTest::formOfTheDefaultThemeLoads()
{
    Bar bar;
    QCOMPARE(bar.widget->mainWidgetName(), QStringLiteral("commonWidgetForm"));
    QVERIFY(bar.widget->layout());
    QCOMPARE(bar.widget->layout()->contentsMargins(), QMargins());
    // The theme plug-ins look these up in the same form.
    QVERIFY(bar.find<QWidget*>("dateTimeWidget")->findChild<QLabel*>(QStringLiteral("dateLabel")));
    QVERIFY(bar.find<QWidget*>("dateTimeWidget")->findChild<QLabel*>(QStringLiteral("timeLabel")));

    QVERIFY(bar.showActive());
    QVERIFY(!bar.find<QLabel*>("loginFailedLabel")->isVisible());
    QVERIFY(!bar.find("actionsToolButton")->isVisible());
    QVERIFY(!bar.find("sessionsToolButton")->isVisible());
    QVERIFY(bar.find("shutdownToolButton")->isVisible());

    QVERIFY(qobject_cast<WidgetMenu*>(bar.actionsMenu()));
    QVERIFY(qobject_cast<WidgetMenu*>(bar.sessionsMenu()));
    // The sessions menu is a child of the common widget, not a top-level window, so it is drawn
    // inside the login window; menuToggledByItsButton checks where.
    QVERIFY(!bar.sessionsMenu()->isWindow());
    QCOMPARE(bar.sessionsMenu()->parentWidget(), bar.widget);
    // The menu carries the same style sheet as the form so it is drawn like the rest of the bar.
    QCOMPARE(bar.sessionsMenu()->styleSheet(), bar.find<QWidget*>("commonWidgetForm")->styleSheet());

    const QList<QToolButton*> buttons = bar.widget->findChildren<QToolButton*>();
    // Pins the number of tool buttons in the form. Adding or removing a button in the theme form
    // means changing this count.
    QCOMPARE(buttons.size(), 7);
    for (const QToolButton* button : buttons) {
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
    }
    for (const char* name :
        { "virtualKeyboardToolButton", "suspendToolButton", "rebootToolButton", "shutdownToolButton" })
        QVERIFY2(!bar.find(name)->icon().pixmap(24).isNull(), name);
}

void CommonWidgetTest::missingControlThrows_data()
{
    // One row per control that load needs; each row renames that one control and expects load to
    // fail.
    QTest::addColumn<QString>("missing");
    for (const char* name :
        { "loginFailedLabel", "modeLabel", "menusWidget", "virtualKeyboardToolButton", "suspendToolButton",
            "rebootToolButton", "shutdownToolButton", "layoutToolButton", "actionsToolButton", "sessionsToolButton" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void CommonWidgetTest::missingControlThrows()
{
    QFETCH(QString, missing);
    // The unique_ptr frees the form if a check fails before load; release hands the pointer over
    // at the call.
    std::unique_ptr<QWidget> form(ThemeWidgetCreator::create(formPath));
    QWidget* doomed = form->findChild<QWidget*>(missing);
    QVERIFY(doomed);
    // Renaming instead of deleting leaves the form's layout as it is, so only the lookup by name
    // fails.
    doomed->setObjectName(QStringLiteral("renamed"));

    CommonWidget widget;
    // The name becomes the 'bar' in the expected message, which shows that the lookup is reported
    // against the common widget.
    widget.setObjectName(QStringLiteral("bar"));
    try {
        widget.load(form.release());
        // Reached only if load returns normally.
        QFAIL("load accepted a form without every control");
    } catch (const CommonException& error) {
        // For the "modeLabel" row the expected text is "Widget 'modeLabel' not found in parent
        // 'bar'".
        QCOMPARE(error.fullDetails(), QStringLiteral("Widget '%1' not found in parent 'bar'").arg(missing));
    }
}

void CommonWidgetTest::declarationOrder()
{
    // Pins the names, argument types and declaration order of the widget's own signals. Renaming,
    // reordering or retyping any of them in the header changes this list and fails the test.
    QCOMPARE(MetaSignatures::ownSignals(CommonWidget::staticMetaObject),
        (QStringList { QStringLiteral("openVirtualKeyboardRequest()"), QStringLiteral("suspendRequest()"),
            QStringLiteral("rebootRequest()"), QStringLiteral("shutdownRequest()"),
            QStringLiteral("changeLayoutRequest()"), QStringLiteral("currentSessionTypeChanged(QString)"),
            QStringLiteral("aboutToShowAvailibleSessionsMenu()") }));
    const QStringList methods = MetaSignatures::ownMethods(CommonWidget::staticMetaObject);
    // mid(7) compares from the eighth own method on, so only the last three, all named here, are
    // pinned.
    QCOMPARE(methods.mid(7),
        (QStringList { QStringLiteral("changeLayout(QString)"), QStringLiteral("updateLastUserSession(QString)"),
            QStringLiteral("sessionsMenuActionTriggered(QAction*)") }));
    // WidgetMenu must declare exactly these two methods, in this order.
    QCOMPARE(MetaSignatures::ownMethods(WidgetMenu::staticMetaObject),
        (QStringList { QStringLiteral("toolButtonPressed()"), QStringLiteral("performAboutToHide()") }));
}

void CommonWidgetTest::buttonsEmitTheirRequests_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("signal");
    // Each row pairs a button with the one signal its click must emit. SIGNAL() gives the string
    // form that QSignalSpy's string constructor accepts.
    QTest::newRow("on-screen keyboard") << QStringLiteral("virtualKeyboardToolButton")
                                        << QByteArray(SIGNAL(openVirtualKeyboardRequest()));
    QTest::newRow("suspend") << QStringLiteral("suspendToolButton") << QByteArray(SIGNAL(suspendRequest()));
    QTest::newRow("reboot") << QStringLiteral("rebootToolButton") << QByteArray(SIGNAL(rebootRequest()));
    QTest::newRow("shutdown") << QStringLiteral("shutdownToolButton") << QByteArray(SIGNAL(shutdownRequest()));
    QTest::newRow("layout") << QStringLiteral("layoutToolButton") << QByteArray(SIGNAL(changeLayoutRequest()));
}

void CommonWidgetTest::buttonsEmitTheirRequests()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    Bar bar;
    QVERIFY(bar.showActive());
    QSignalSpy requested(bar.widget, signal.constData());
    // Checks that a button click does not also change the session type.
    QSignalSpy anyOther(bar.widget, SIGNAL(currentSessionTypeChanged(QString)));
    QTest::mouseClick(Utils::findWidget<QToolButton*>(button, bar.widget), Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(anyOther.count(), 0);

    // Locked controls ask for nothing.
    bar.widget->lockAllControls(true);
    QTest::mouseClick(Utils::findWidget<QToolButton*>(button, bar.widget), Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
}

void CommonWidgetTest::visibilityAndLocking()
{
    Bar bar;
    QVERIFY(bar.showActive());
    // Sessions and actions are set so both menu buttons are shown. The all-buttons-disabled check
    // after locking then covers them too.
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("plasma"), QStringLiteral("Plasma")) }));
    QAction reboot(QStringLiteral("Reboot"));
    bar.widget->setActions({ &reboot }, {});

    bar.widget->enableLoginFailedWidget(true);
    QVERIFY(bar.find<QLabel*>("loginFailedLabel")->isVisible());
    // enableShutdownWidgets hides reboot and shutdown but leaves suspend, which only
    // enableSleepWidgets controls.
    bar.widget->enableShutdownWidgets(false);
    QVERIFY(!bar.find("rebootToolButton")->isVisible());
    QVERIFY(!bar.find("shutdownToolButton")->isVisible());
    QVERIFY(bar.find("suspendToolButton")->isVisible());
    bar.widget->enableSleepWidgets(false);
    QVERIFY(!bar.find("suspendToolButton")->isVisible());
    bar.widget->enableShutdownWidgets(true);
    QVERIFY(bar.find("shutdownToolButton")->isVisible());
    // setPelioModeText puts the given text into modeLabel unchanged.
    bar.widget->setPelioModeText(QStringLiteral("Enhanced security level"));
    QCOMPARE(bar.find<QLabel*>("modeLabel")->text(), QStringLiteral("Enhanced security level"));

    bar.widget->showActionsMenu(true);
    QVERIFY(bar.actionsMenu()->isVisible());
    // Locking disables every tool button and closes the open actions menu. The menusWidget
    // container that holds the menu buttons stays enabled.
    bar.widget->lockAllControls(true);
    const QList<QToolButton*> buttons = bar.widget->findChildren<QToolButton*>();
    for (const QToolButton* button : buttons)
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(bar.find<QWidget*>("menusWidget")->isEnabled());
    QVERIFY(!bar.actionsMenu()->isVisible());
    // Unlocking enables every button again, including the two menu buttons.
    bar.widget->lockAllControls(false);
    for (const QToolButton* button : buttons)
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));

    bar.widget->showActionsMenu(true);
    QVERIFY(bar.actionsMenu()->isVisible());
    bar.widget->showActionsMenu(false);
    QVERIFY(!bar.actionsMenu()->isVisible());

    bar.find("actionsToolButton")->setFocus();
    QVERIFY(bar.find("actionsToolButton")->hasFocus());
    // The test checks only that focus has left the actions button, not where it went.
    bar.widget->resetFocus();
    QVERIFY(!bar.find("actionsToolButton")->hasFocus());
}

void CommonWidgetTest::layoutText_data()
{
    // "us" in any case shows as "EN". Other codes are upper-cased whole, so "us(dvorak)" shows as
    // "US(DVORAK)", and an empty layout gives an empty text.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("shown");
    QTest::newRow("us is shown as EN") << QStringLiteral("us") << QStringLiteral("EN");
    QTest::newRow("US as well") << QStringLiteral("US") << QStringLiteral("EN");
    QTest::newRow("ru upper case") << QStringLiteral("ru") << QStringLiteral("RU");
    QTest::newRow("variant kept") << QStringLiteral("us(dvorak)") << QStringLiteral("US(DVORAK)");
    QTest::newRow("empty") << QString() << QString();
}

void CommonWidgetTest::layoutText()
{
    QFETCH(QString, layout);
    QFETCH(QString, shown);
    Bar bar;
    // The window is not shown here, because only the button text is compared.
    bar.widget->changeLayout(layout);
    QCOMPARE(bar.find("layoutToolButton")->text(), shown);
}

/// Where the compositor switches layouts itself the button shows the layout and does nothing else.
void CommonWidgetTest::layoutShownWhereItCannotBeSwitched()
{
    Bar bar;
    QVERIFY(bar.showActive());
    auto* button = Utils::findWidget<QToolButton*>(QStringLiteral("layoutToolButton"), bar.widget);
    // Saved so the test can check that switching back restores the theme's own focus policy, not a
    // fixed one.
    const Qt::FocusPolicy policy = button->focusPolicy();
    QSignalSpy requested(bar.widget, &CommonWidget::changeLayoutRequest);
    // With switching off, the button keeps showing the layout but lets mouse events pass through
    // and leaves the tab chain. A click on it then requests nothing.
    bar.widget->setLayoutSwitchable(false);
    bar.widget->changeLayout(QStringLiteral("ru"));
    QCOMPARE(button->text(), QStringLiteral("RU"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(requested.count(), 0);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    bar.widget->setLayoutSwitchable(true);
    // Switching back on restores the saved focus policy, and the next click requests a change
    // once.
    QCOMPARE(button->focusPolicy(), policy);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
}

// Entries follow type order, not list order or name order, and each shows its Russian name when
// the locale is "ru" and one exists.
void CommonWidgetTest::sessionMenuFollowsTypeOrderAndLocale()
{
    Bar bar;
    QVERIFY(bar.showActive());
    // A description with a type but no names at all still gets an entry. It has an empty text and
    // comes first because "aaa-nameless" sorts first.
    SessionDescription nameless;
    nameless.type = QStringLiteral("aaa-nameless");
    bar.widget->setAvailableSessions(
        sessions({ session(QStringLiteral("xfce"), QStringLiteral("Xfce Session"), QStringLiteral("Сеанс Xfce")),
            session(QStringLiteral("gnome"), QStringLiteral("GNOME")),
            session(QStringLiteral("plasma"), QStringLiteral("Plasma"), QStringLiteral("Плазма")), nameless }));

    const QStringList expected = russian()
        ? QStringList { QString(), QStringLiteral("GNOME"), QStringLiteral("Плазма"), QStringLiteral("Сеанс Xfce") }
        : QStringList { QString(), QStringLiteral("GNOME"), QStringLiteral("Plasma"), QStringLiteral("Xfce Session") };
    QCOMPARE(bar.sessionTexts(), expected);
    const QList<QAction*> actions = bar.sessionsMenu()->actions();
    // The order is aaa-nameless, gnome, plasma, xfce, so index 2 must carry "plasma" in its data.
    QCOMPARE(actions.at(2)->data().toString(), QStringLiteral("plasma"));
    // All entries share one exclusive group, so checking one unchecks the others. None is checked
    // until a previous session or a choice by hand is known.
    for (const QAction* action : actions) {
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        QVERIFY(action->actionGroup());
        QVERIFY(action->actionGroup()->isExclusive());
        QCOMPARE(action->actionGroup(), actions.first()->actionGroup());
    }
    QVERIFY(bar.find("sessionsToolButton")->isVisible());
    // With nothing checked, the selected type is empty, which the later tests treat as the default
    // session.
    QCOMPARE(bar.widget->selectedSessionType(), QString());

    // A second call replaces every entry.
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("openbox"), QStringLiteral("Openbox")) }));
    QCOMPARE(bar.sessionTexts(), QStringList { QStringLiteral("Openbox") });

    // The theme refreshes its choice once per opening, however often the sessions were set.
    QSignalSpy aboutToShow(bar.widget, &CommonWidget::aboutToShowAvailibleSessionsMenu);
    QTest::mouseClick(bar.find("sessionsToolButton"), Qt::LeftButton);
    QVERIFY(bar.sessionsMenu()->isVisible());
    // Although the sessions were set twice, one opening gives exactly one
    // aboutToShowAvailibleSessionsMenu.
    QCOMPARE(aboutToShow.count(), 1);
}

void CommonWidgetTest::noSessionsHideTheButton()
{
    Bar bar;
    QVERIFY(bar.showActive());
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("plasma"), QStringLiteral("Plasma")) }));
    QVERIFY(bar.find("sessionsToolButton")->isVisible());
    // An empty map hides the button, empties the menu and leaves the selection empty.
    bar.widget->setAvailableSessions({});
    QVERIFY(!bar.find("sessionsToolButton")->isVisible());
    QVERIFY(bar.sessionsMenu()->actions().isEmpty());
    QCOMPARE(bar.widget->selectedSessionType(), QString());
}

void CommonWidgetTest::previousSessionIsMarkedAndPreselected()
{
    Bar bar;
    QVERIFY(bar.showActive());
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("x"), QStringLiteral("Ex")),
        session(QStringLiteral("y"), QStringLiteral("Why")), session(QStringLiteral("z"), QStringLiteral("Zed")) }));
    QSignalSpy changed(bar.widget, &CommonWidget::currentSessionTypeChanged);

    // User A's previous session is x, then user B's is y: no manual choice yet.
    bar.widget->updateLastUserSession(QStringLiteral("x"));
    // The " (previous)" marker is appended to the entry's text. Only one entry carries it at a
    // time: moving it to y restores x's plain text.
    QCOMPARE(bar.sessionTexts(),
        (QStringList { QStringLiteral("Ex (previous)"), QStringLiteral("Why"), QStringLiteral("Zed") }));
    // Before any choice by hand, updateLastUserSession also selects the previous session and emits
    // currentSessionTypeChanged with its type.
    QCOMPARE(bar.widget->selectedSessionType(), QStringLiteral("x"));
    bar.widget->updateLastUserSession(QStringLiteral("y"));
    QCOMPARE(bar.sessionTexts(),
        (QStringList { QStringLiteral("Ex"), QStringLiteral("Why (previous)"), QStringLiteral("Zed") }));
    QCOMPARE(bar.widget->selectedSessionType(), QStringLiteral("y"));
    // One emission for x and one for y, with y as the second argument.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("y"));
    // User C has none: the default applies, not B's session.
    bar.widget->updateLastUserSession(QString());
    QCOMPARE(bar.widget->selectedSessionType(), QString());
    QCOMPARE(changed.count(), 3);
    // An empty type clears the selection and emits an empty string. Setting y again afterwards is
    // a change and makes four.
    QCOMPARE(changed.at(2).at(0).toString(), QString());
    bar.widget->updateLastUserSession(QStringLiteral("y"));
    QCOMPARE(changed.count(), 4);

    // The user picks z by hand in the menu.
    QTest::mouseClick(bar.find("sessionsToolButton"), Qt::LeftButton);
    QVERIFY(bar.sessionsMenu()->isVisible());
    // A real click on the entry selects z, closes the menu and adds the fifth emission.
    Bar::clickEntry(bar.sessionsMenu(), bar.sessionAction(QStringLiteral("z")));
    QVERIFY(!bar.sessionsMenu()->isVisible());
    QCOMPARE(bar.widget->selectedSessionType(), QStringLiteral("z"));
    QCOMPARE(changed.count(), 5);

    // From now on only the marker moves.
    bar.widget->updateLastUserSession(QStringLiteral("x"));
    QCOMPARE(bar.sessionTexts(),
        (QStringList { QStringLiteral("Ex (previous)"), QStringLiteral("Why"), QStringLiteral("Zed") }));
    // After a choice by hand, updateLastUserSession only moves the marker. The selection stays z
    // and nothing more is emitted.
    QCOMPARE(bar.widget->selectedSessionType(), QStringLiteral("z"));
    QCOMPARE(changed.count(), 5);

    // A user without a known previous session takes the marker away; the choice by hand stays.
    bar.widget->updateLastUserSession(QString());
    QCOMPARE(bar.sessionTexts(), (QStringList { QStringLiteral("Ex"), QStringLiteral("Why"), QStringLiteral("Zed") }));
    QCOMPARE(bar.widget->selectedSessionType(), QStringLiteral("z"));
}

void CommonWidgetTest::sameUserSessionTwiceTriggersOnce()
{
    Bar bar;
    bar.widget->setAvailableSessions(sessions(
        { session(QStringLiteral("x"), QStringLiteral("Ex")), session(QStringLiteral("y"), QStringLiteral("Why")) }));
    QSignalSpy changed(bar.widget, &CommonWidget::currentSessionTypeChanged);
    bar.widget->updateLastUserSession(QStringLiteral("y"));
    // The second call with the same type changes nothing, so only one emission is counted.
    bar.widget->updateLastUserSession(QStringLiteral("y"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(bar.sessionTexts(), (QStringList { QStringLiteral("Ex"), QStringLiteral("Why (previous)") }));

    // A session that is no longer installed marks nothing: the default applies, as for a user
    // without one.
    bar.widget->updateLastUserSession(QStringLiteral("gone"));
    QCOMPARE(bar.sessionTexts(), (QStringList { QStringLiteral("Ex"), QStringLiteral("Why") }));
    // The unknown type clears the marker and the selection and emits once, making two.
    QCOMPARE(bar.widget->selectedSessionType(), QString());
    QCOMPARE(changed.count(), 2);
}

void CommonWidgetTest::buttonShowsAliasOrDefaultText()
{
    Bar bar;
    bar.widget->setAvailableSessions(
        sessions({ session(QStringLiteral("plasma"), QStringLiteral("Plasma"), QString(), QStringLiteral("Desktop")),
            session(QStringLiteral("icewm"), QStringLiteral("IceWM")) }));
    QSignalSpy changed(bar.widget, &CommonWidget::currentSessionTypeChanged);
    // trigger() skips the menu and runs the same handling as a chosen entry. With an alias the
    // button shows the alias; without one it shows "Session type" rather than the session's name.
    bar.sessionAction(QStringLiteral("plasma"))->trigger();
    QCOMPARE(bar.find("sessionsToolButton")->text(), QStringLiteral("Desktop"));
    bar.sessionAction(QStringLiteral("icewm"))->trigger();
    QCOMPARE(bar.find("sessionsToolButton")->text(), QStringLiteral("Session type"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("plasma"));
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("icewm"));

    // An action of no available session gives the default text, and its type is passed on.
    QAction stranger(QStringLiteral("Stranger"));
    stranger.setData(QStringLiteral("stranger"));
    // sessionsMenuActionTriggered takes any action. Its data is emitted as the type even when no
    // available session has that type.
    bar.widget->sessionsMenuActionTriggered(&stranger);
    QCOMPARE(bar.find("sessionsToolButton")->text(), QStringLiteral("Session type"));
    QCOMPARE(changed.at(2).at(0).toString(), QStringLiteral("stranger"));
}

void CommonWidgetTest::menuToggledByItsButton()
{
    Bar bar;
    QVERIFY(bar.showActive());
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("plasma"), QStringLiteral("Plasma")) }));
    QToolButton* button = bar.find("sessionsToolButton");
    QMenu* menu = bar.sessionsMenu();

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(menu->isVisible());
    // An open menu turns the button's arrow up; a closed one turns it down.
    QCOMPARE(button->arrowType(), Qt::UpArrow);
    // The menu opens inside the window, next to its button.
    const QRect buttonOnScreen(button->mapToGlobal(QPoint()), button->size());
    const QRect menuOnScreen(menu->mapToGlobal(QPoint()), menu->size());
    // The menu's top-left corner must lie inside the window, the menu must sit wholly above or
    // below the button, and its left edge must line up with the button's.
    QVERIFY(bar.window.rect().contains(bar.window.mapFromGlobal(menuOnScreen.topLeft())));
    QVERIFY(menuOnScreen.bottom() < buttonOnScreen.top() || menuOnScreen.top() > buttonOnScreen.bottom());
    QCOMPARE(menuOnScreen.left(), buttonOnScreen.left());

    // A second click on the same button closes its menu instead of reopening it.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!menu->isVisible());
    QCOMPARE(button->arrowType(), Qt::DownArrow);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(menu->isVisible());

    // Opening the other menu closes this one.
    QAction reboot(QStringLiteral("Reboot"));
    // Setting an action shows the actions button, so it can be clicked.
    bar.widget->setActions({ &reboot }, {});
    QTest::mouseClick(bar.find("actionsToolButton"), Qt::LeftButton);
    QVERIFY(bar.actionsMenu()->isVisible());
    QVERIFY(!menu->isVisible());

    // Choosing an entry closes the menu it is in.
    QSignalSpy triggered(&reboot, &QAction::triggered);
    // The click triggers the entry once and closes the actions menu.
    Bar::clickEntry(bar.actionsMenu(), &reboot);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!bar.actionsMenu()->isVisible());
}

void CommonWidgetTest::outsideClicksCloseMenusButNotSubmenuClicks()
{
    Bar bar;
    QVERIFY(bar.showActive());
    QMenu switchSession(QStringLiteral("Switch session"));
    QAction first(QStringLiteral("Session 1"));
    switchSession.addAction(&first);
    QAction reboot(QStringLiteral("Reboot"));
    bar.widget->setActions({ &reboot }, { &switchSession });
    QMenu* menu = bar.actionsMenu();

    QTest::mouseClick(bar.find("actionsToolButton"), Qt::LeftButton);
    QVERIFY(menu->isVisible());
    // A press inside the menu keeps it open, so the release can choose the entry.
    QTest::mousePress(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(&reboot).center());
    QVERIFY(menu->isVisible());

    // Open the submenu from the keyboard; a press on its entry must not close the menu under it.
    menu->setFocus();
    // Makes the submenu's entry active and presses Right, as keyboard navigation would;
    // QTRY_VERIFY polls because the submenu may show after the key event has returned.
    menu->setActiveAction(switchSession.menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    QTRY_VERIFY(switchSession.isVisible());
    QTest::mousePress(&switchSession, Qt::LeftButton, Qt::NoModifier, switchSession.actionGeometry(&first).center());
    QVERIFY(menu->isVisible());
    QVERIFY(switchSession.isVisible());
    QSignalSpy chosen(&first, &QAction::triggered);
    // The release triggers the entry once and closes the whole menu, not just the submenu.
    QTest::mouseRelease(&switchSession, Qt::LeftButton, Qt::NoModifier, switchSession.actionGeometry(&first).center());
    QCOMPARE(chosen.count(), 1);
    QVERIFY(!menu->isVisible());

    // Open both again: a click anywhere else closes the menu and its submenu.
    QTest::mouseClick(bar.find("actionsToolButton"), Qt::LeftButton);
    menu->setFocus();
    menu->setActiveAction(switchSession.menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    QTRY_VERIFY(switchSession.isVisible());
    // A click on the password field, outside both menus, closes the menu at once. The submenu's
    // closing is polled, and the arrow returns to pointing down.
    QTest::mouseClick(bar.password, Qt::LeftButton);
    QVERIFY(!menu->isVisible());
    QTRY_VERIFY(!switchSession.isVisible());
    QCOMPARE(bar.find("actionsToolButton")->arrowType(), Qt::DownArrow);
    // The submenu is given the actions menu's style sheet so both are drawn alike.
    QCOMPARE(switchSession.styleSheet(), menu->styleSheet());
}

void CommonWidgetTest::actionsMenuTakesSubmenusAndActions()
{
    Bar bar;
    QVERIFY(bar.showActive());
    QMenu submenu(QStringLiteral("Switch session"));
    QAction reboot(QStringLiteral("Reboot"));
    QAction shutdown(QStringLiteral("Shut down"));
    bar.widget->setActions({ &reboot, &shutdown }, { &submenu });
    // Submenus come first, then the actions in the order given.
    QCOMPARE(bar.actionsMenu()->actions(), (QList<QAction*> { submenu.menuAction(), &reboot, &shutdown }));
    QVERIFY(bar.find("actionsToolButton")->isVisible());

    // Menus only: nothing the button could offer on its own.
    bar.widget->setActions({}, { &submenu });
    QCOMPARE(bar.actionsMenu()->actions(), QList<QAction*> { submenu.menuAction() });
    // With submenus only the button stays hidden, although its menu holds the submenu entry.
    QVERIFY(!bar.find("actionsToolButton")->isVisible());
}

void CommonWidgetTest::menuKeysHideOrEnter_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("entersMenu");
    // For each menu button, six keys are pressed while its menu is open and the button has focus.
    // Only Down enters the menu; every other key closes it.
    for (const char* button : { "actionsToolButton", "sessionsToolButton" }) {
        const QString name = QString::fromLatin1(button);
        QTest::addRow("%s Tab", button) << name << int(Qt::Key_Tab) << false;
        QTest::addRow("%s Backtab", button) << name << int(Qt::Key_Backtab) << false;
        QTest::addRow("%s Left", button) << name << int(Qt::Key_Left) << false;
        QTest::addRow("%s Up", button) << name << int(Qt::Key_Up) << false;
        QTest::addRow("%s Right", button) << name << int(Qt::Key_Right) << false;
        QTest::addRow("%s Down", button) << name << int(Qt::Key_Down) << true;
    }
}

void CommonWidgetTest::menuKeysHideOrEnter()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(bool, entersMenu);
    Bar bar;
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("plasma"), QStringLiteral("Plasma")) }));
    QAction reboot(QStringLiteral("Reboot"));
    bar.widget->setActions({ &reboot }, {});
    QVERIFY(bar.showActive());
    QToolButton* toolButton = Utils::findWidget<QToolButton*>(button, bar.widget);
    // The button takes focus as by Tab. The click then opens the menu while the focus stays on the
    // button, which the next checks confirm.
    toolButton->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(toolButton, Qt::LeftButton);
    QMenu* menu = toolButton->menu();
    QVERIFY(menu->isVisible());
    QVERIFY(toolButton->hasFocus());

    // The key goes to the button, since the button and not the menu has focus.
    QTest::keyClick(toolButton, Qt::Key(key));
    QCOMPARE(menu->isVisible(), entersMenu);
    if (!entersMenu)
        return;
    // Down moves focus into the menu and makes its first entry active.
    QTRY_VERIFY(menu->hasFocus());
    QCOMPARE(menu->activeAction(), menu->actions().first());
    // Tab leaves the menu: it closes and the focus is back on its button.
    QTest::keyClick(menu, Qt::Key_Tab);
    QVERIFY(!menu->isVisible());
    QVERIFY(toolButton->hasFocus());
}

void CommonWidgetTest::shortcutsOpenAndTrigger()
{
    Bar bar;
    bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("gnome"), QStringLiteral("GNOME")),
        session(QStringLiteral("plasma"), QStringLiteral("Plasma")) }));
    QAction reboot(QStringLiteral("Reboot"));
    bar.widget->setActions({ &reboot }, {});
    QVERIFY(bar.showActive());
    // Shortcuts are pressed in the password field, and the test later checks that focus comes back
    // here after each keyboard-opened menu closes.
    bar.password->setFocus();
    QSignalSpy keyboard(bar.widget, &CommonWidget::openVirtualKeyboardRequest);
    QSignalSpy changed(bar.widget, &CommonWidget::currentSessionTypeChanged);

    // A shortcut clicks its button the animated way: the click lands a moment later.
    QTest::keyClick(bar.password, Qt::Key_K, Qt::AltModifier);
    // QTRY_COMPARE polls, because the animated click emits the request only after a delay.
    QTRY_COMPARE(keyboard.count(), 1);

    // Alt+Y opens the session menu with the keyboard in it: Down, Return picks the second.
    QTest::keyClick(bar.password, Qt::Key_Y, Qt::AltModifier);
    QVERIFY(bar.sessionsMenu()->isVisible());
    QTRY_VERIFY(bar.sessionsMenu()->hasFocus());
    // The entries are gnome then plasma. The first is active on opening, so Down moves to plasma
    // and Return picks it, which is one change.
    QTest::keyClick(bar.sessionsMenu(), Qt::Key_Down);
    QTest::keyClick(bar.sessionsMenu(), Qt::Key_Return);
    QVERIFY(!bar.sessionsMenu()->isVisible());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(bar.widget->selectedSessionType(), QStringLiteral("plasma"));
    // The keyboard is back where the shortcut was pressed: what is typed next is the password.
    QVERIFY(bar.password->hasFocus());

    // Alt+O opens the actions menu with the keyboard in it; Escape closes it and gives the
    // keyboard back to the field too.
    QToolButton* actions = bar.find("actionsToolButton");
    QTest::keyClick(bar.password, Qt::Key_O, Qt::AltModifier);
    QVERIFY(bar.actionsMenu()->isVisible());
    QTRY_VERIFY(bar.actionsMenu()->hasFocus());
    // Opened by its shortcut, the actions menu has focus with its first entry, the only action,
    // active.
    QCOMPARE(bar.actionsMenu()->activeAction(), &reboot);
    QTest::keyClick(bar.actionsMenu(), Qt::Key_Escape);
    QVERIFY(!bar.actionsMenu()->isVisible());
    QVERIFY(bar.password->hasFocus());

    // A menu opened by the mouse leaves the focus where it was; Alt+O then closes it.
    QTRY_VERIFY(!actions->isDown());
    QTest::mouseClick(actions, Qt::LeftButton);
    QVERIFY(bar.actionsMenu()->isVisible());
    QVERIFY(bar.password->hasFocus());
    // While the mouse-opened menu is visible, its shortcut closes it instead of opening it again.
    QTest::keyClick(bar.password, Qt::Key_O, Qt::AltModifier);
    QVERIFY(!bar.actionsMenu()->isVisible());
}

void CommonWidgetTest::tabChainRunsThroughTheLoginArea()
{
    Bar bar;
    // Links the password field into the bar's tab chain before the window is shown.
    bar.widget->insertWidgetToTabOrder(bar.password);
    QVERIFY(bar.showActive());
    bar.password->setFocus();
    // From the login area Tab goes across the bar as it stands on the screen, left to right,
    // reaching every control that shows, and back into the login area.
    QStringList visited;
    int lastX = -1;
    // The 12-step bound ends the loop if Tab never comes back to the password field.
    for (QWidget* focus = bar.password; visited.size() < 12;) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus == bar.password)
            break;
        visited << focus->objectName();
        const int x = focus->mapTo(&bar.window, QPoint(0, 0)).x();
        // Each control reached must lie strictly further right than the one before. The message
        // lists the controls visited so far.
        QVERIFY2(x > lastX, qPrintable(visited.join(QLatin1Char(' '))));
        lastX = x;
    }
    QStringList shown;
    // Collects every shown button that takes Tab focus. Hidden ones, such as the menu buttons
    // without entries, are left out.
    for (const QToolButton* button : bar.widget->findChildren<QToolButton*>()) {
        if (button->isVisible() && (button->focusPolicy() & Qt::TabFocus))
            shown << button->objectName();
    }
    // Both lists are sorted, so they are compared as collections independent of visiting order.
    std::sort(shown.begin(), shown.end());
    QStringList reached = visited;
    std::sort(reached.begin(), reached.end());
    QCOMPARE(reached, shown);
}

void CommonWidgetTest::russianCatalogueReachesFormAndMarker()
{
    // The form's texts are translated in the widget's own context, like its code's texts.
    QTranslator translator;
    // The catalogue path comes from LIBRARY_CATALOGUE_RU. It is installed before the Bar is built,
    // so the texts set during load are already translated.
    QVERIFY(translator.load(QStringLiteral(LIBRARY_CATALOGUE_RU)));
    QCoreApplication::installTranslator(&translator);
    {
        // The Bar lives in an inner block, so it is destroyed while the translator is still
        // installed.
        Bar bar;
        bar.widget->setAvailableSessions(sessions({ session(QStringLiteral("x"), QStringLiteral("Ex")) }));
        bar.widget->updateLastUserSession(QStringLiteral("x"));
        // The " (previous)" marker is translated as well as the form's texts.
        QCOMPARE(bar.sessionTexts(), QStringList { QStringLiteral("Ex (предыдущий)") });
        QCOMPARE(bar.find("shutdownToolButton")->accessibleName(), QStringLiteral("Выключить"));
        QCOMPARE(bar.find("sessionsToolButton")->text(), QStringLiteral("Тип сеанса"));
    }
    // Removing the translator leaves the application's texts untranslated for anything that runs
    // afterwards.
    QCoreApplication::removeTranslator(&translator);
}

// QTEST_MAIN creates the application object that widgets need and runs every test slot. The moc
// include supplies the meta-object for the Q_OBJECT class declared in this file.
QTEST_MAIN(CommonWidgetTest)
#include "tst_commonwidget.moc"
