// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The contrast meter on texts whose colours are known: labels on a plain panel laid over the
// real login screen, each read back from the screen's pictures as the preview reads them.
#include "ContrastMeter.h"
#include "PreviewHost.h"
#include "PreviewRoot.h"
#include "PreviewStates.h"
#include "Scenario.h"

#include "BaseThemeWidget.h"
#include "NewPasswordDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// Checks ContrastMeter on texts whose colours come from style sheets. initTestCase starts a
// PreviewHost with the modern theme and one account, then covers the screen with a dark panel. It
// stacks labels and one button on that panel and measures them once into m_readings. knownColours
// and hiddenTextIsNotMeasured only read those shared readings, so the password dialog and the
// hover button shown later leave them unchanged. Qt Test runs the slots in declaration order, from
// initTestCase to cleanupTestCase.
class ContrastMeterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void knownColours_data();
    void knownColours();
    void hiddenTextIsNotMeasured();
    void passwordDialogIsReadable();
    void picturesShowNoHover();

private:
    // Makes a push button when the name begins with "button" and a label otherwise, each showing
    // HIIH in parent, or in the panel when parent is null, and placed one row below the previous
    // text.
    QWidget* addText(const QString& name, const QString& styleSheet, QWidget* parent = nullptr);

    Scenario m_scenario;
    std::unique_ptr<PreviewRoot> m_root;
    std::unique_ptr<PreviewHost> m_host;
    QWidget* m_panel = nullptr;
    // Counts the texts made so far, hidden ones included, and so fixes the row of the next one.
    int m_texts = 0;
    // Filled once in initTestCase and read by the data-driven and hidden-text tests.
    QList<ContrastMeter::Reading> m_readings;
};

QWidget* ContrastMeterTest::addText(const QString& name, const QString& styleSheet, QWidget* parent)
{
    // Upright strokes, so the core of the text is drawn in its full colour.
    QWidget* text = name.startsWith(QLatin1String("button"))
        ? static_cast<QWidget*>(new QPushButton(QStringLiteral("HIIH"), parent ? parent : m_panel))
        : new QLabel(QStringLiteral("HIIH"), parent ? parent : m_panel);
    text->setObjectName(name);
    text->setStyleSheet(styleSheet);
    // Each row is 44 px apart and 40 px tall, leaving a 4 px gap. The first text sits at y 20, the
    // second at 64, and the twelfth (inHiddenBox, index 11) at 504, measured inside hiddenBox
    // rather than the panel.
    text->setGeometry(40, 20 + 44 * m_texts++, 200, 40);
    return text;
}

void ContrastMeterTest::initTestCase()
{
    ScenarioAccount anna;
    // The login and the password are the same string.
    anna.login = anna.password = QStringLiteral("anna");
    m_scenario.accounts << anna;
    m_root = std::make_unique<PreviewRoot>(m_scenario);
    // The root must be valid before filePath is used to build the host's configuration.
    QVERIFY2(m_root->isValid(), qPrintable(m_root->errorString()));
    PreviewConfig config;
    config.themeDir = QStringLiteral(MODERN_THEME_DIR);
    config.plugin = QStringLiteral(STANDARD_THEME_PLUGIN);
    config.geometry = QSize(800, 600);
    config.prevUserFile = m_root->filePath(QStringLiteral("/var/lib/nimb-dm/prev-user.ini"));
    m_host = std::make_unique<PreviewHost>(m_scenario, config);
    m_host->start();
    // The panel is laid over the screen only after the host's window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_host->widget()));

    // A plain panel over the whole screen hides the theme: only the texts below are on show.
    m_panel = new QWidget(m_host->widget());
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setStyleSheet(QStringLiteral("#panel { background-color: #404040; }"));
    // A plain QWidget paints its style-sheet background only with this attribute. Without it the
    // panel stays see-through and the theme would show behind the texts.
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The panel starts at the host widget's origin, so panel coordinates equal host coordinates,
    // which picturesShowNoHover relies on.
    m_panel->setGeometry(m_host->widget()->rect());

    addText(QStringLiteral("white"), QStringLiteral("QLabel { color: #FFFFFF; font: 16px; }"));
    addText(QStringLiteral("greyOnWhite"),
        QStringLiteral("QLabel { color: #767676; background-color: #FFFFFF; font: 16px; }"));
    addText(QStringLiteral("blackOnYellow24"),
        QStringLiteral("QLabel { color: #000000; background-color: #FFFF00; font: 24px; }"));
    addText(QStringLiteral("plain23"), QStringLiteral("QLabel { color: #FFFFFF; font: 23px; }"));
    addText(QStringLiteral("bold19"), QStringLiteral("QLabel { color: #FFFFFF; font: bold 19px; }"));
    addText(QStringLiteral("bold18"), QStringLiteral("QLabel { color: #FFFFFF; font: bold 18px; }"));
    addText(QStringLiteral("greyOnPanel"), QStringLiteral("QLabel { color: #808080; font: 16px; }"));
    addText(QStringLiteral("largeGrey"), QStringLiteral("QLabel { color: #8A8A8A; font: 24px; }"));
    // Bare declarations with no selector apply to the label itself, so this reading must match
    // greyOnWhite exactly.
    addText(QStringLiteral("declarations"), QStringLiteral("color: #767676; background-color: #FFFFFF; font: 16px;"));
    addText(QStringLiteral("button"),
        QStringLiteral("QPushButton { color: #FFFFFF; background-color: #2D6A99; "
                       "border: none; font: bold 13px; }"));
    // Hidden before the panel is shown, so it never appears on screen.
    addText(QStringLiteral("hiddenLabel"), QStringLiteral("QLabel { color: #FFFFFF; }"))->hide();
    auto* hiddenBox = new QWidget(m_panel);
    // The box is hidden and its child is not; the child stays unseen only through its ancestor,
    // which the meter must notice.
    hiddenBox->hide();
    addText(QStringLiteral("inHiddenBox"), QStringLiteral("QLabel { color: #FFFFFF; }"), hiddenBox);
    // The panel was created under a widget already on screen, so it needs an explicit show; raise
    // puts it above the theme's own widgets.
    m_panel->show();
    m_panel->raise();

    // The only measurement for the data rows; widgets added by later tests are not part of it.
    m_readings = ContrastMeter::measure(*m_host);
}

void ContrastMeterTest::cleanupTestCase()
{
    // The host is released before the root it was configured from, the reverse of their creation
    // order.
    m_host.reset();
    m_root.reset();
}

void ContrastMeterTest::knownColours_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<double>("ratio"); ///< by the guidelines' formula, worked out by hand
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("passes");
    // clang-format off
    QTest::newRow("white on the panel") << "white" << "#ffffff" << "#404040" << 10.37 << false << true;
    QTest::newRow("the lowest grey on white") << "greyOnWhite" << "#767676" << "#ffffff" << 4.54 << false << true;
    QTest::newRow("24 px is large") << "blackOnYellow24" << "#000000" << "#ffff00" << 19.56 << true << true;
    QTest::newRow("23 px is not") << "plain23" << "#ffffff" << "#404040" << 10.37 << false << true;
    QTest::newRow("bold 19 px is large") << "bold19" << "#ffffff" << "#404040" << 10.37 << true << true;
    QTest::newRow("bold 18 px is not") << "bold18" << "#ffffff" << "#404040" << 10.37 << false << true;
    QTest::newRow("too faint") << "greyOnPanel" << "#808080" << "#404040" << 2.63 << false << false;
    QTest::newRow("3:1 is enough when large") << "largeGrey" << "#8a8a8a" << "#404040" << 3.0 << true << true;
    QTest::newRow("a sheet of bare declarations") << "declarations" << "#767676" << "#ffffff" << 4.54 << false << true;
    QTest::newRow("styled button") << "button" << "#ffffff" << "#2d6a99" << 5.78 << false << true;
    // clang-format on
}

void ContrastMeterTest::knownColours()
{
    QFETCH(QString, widget);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(double, ratio);
    QFETCH(bool, large);
    QFETCH(bool, passes);

    const auto reading = std::find_if(m_readings.cbegin(), m_readings.cend(),
        [&widget](const ContrastMeter::Reading& r) { return r.widget == widget; });
    // Readings are matched by object name, so every text above needs a unique name.
    QVERIFY2(reading != m_readings.cend(), qPrintable(widget + QStringLiteral(" was not measured")));
    QCOMPARE(reading->text, QStringLiteral("HIIH"));
    QCOMPARE(reading->foreground.name(), foreground);
    QCOMPARE(reading->background.name(), background);
    // Checks the ratio read from the screen's pixels against the hand-worked value.
    QVERIFY2(qAbs(reading->ratio - ratio) < 0.01, qPrintable(QString::number(reading->ratio)));
    const double formula = ContrastMeter::ratio(QColor(foreground), QColor(background));
    // ContrastMeter::ratio on the row's own colours must give the same value, so both the colour
    // sampling and the formula are tested.
    QVERIFY2(qAbs(formula - ratio) < 0.01, qPrintable(QString::number(formula)));
    QCOMPARE(reading->large, large);
    // Passing depends on both the ratio and the large flag, as the 2.63 and 3.0 rows show.
    QCOMPARE(ContrastMeter::passes(*reading), passes);
}

void ContrastMeterTest::hiddenTextIsNotMeasured()
{
    QStringList measured;
    // Only the names are collected, so the failure message can list everything that was measured.
    for (const ContrastMeter::Reading& reading : qAsConst(m_readings))
        measured << reading.widget;
    QVERIFY2(!measured.contains(QStringLiteral("hiddenLabel")), qPrintable(measured.join(QLatin1Char(' '))));
    QVERIFY2(!measured.contains(QStringLiteral("inHiddenBox")), qPrintable(measured.join(QLatin1Char(' '))));
}

void ContrastMeterTest::passwordDialogIsReadable()
{
    // The dialog as the theme opens it, over the screen, with its message and with an error.
    NewPasswordDialog dialog(m_host->widget(), false);
    dialog.move(m_host->widget()->mapToGlobal(QPoint(300, 300)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    // Two measurements: the first with the dialog's normal message, the second after an error
    // message has been set. The showErrorMessage call after the second pass is never measured.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ContrastMeter::Reading& reading : ContrastMeter::measure(*m_host)) {
            // Readings whose name starts with an upper-case Q are the dialog's, reported under
            // their class name. The panel's texts all have lower-case names and are skipped.
            if (!reading.widget.startsWith(QLatin1Char('Q')))
                continue;
            texts << reading.text;
            QVERIFY2(ContrastMeter::passes(reading),
                qPrintable(reading.text + QLatin1Char(' ') + QString::number(reading.ratio)));
            // The fields are white under their style sheet, whatever their palette says.
            if (reading.widget == QLatin1String("QLineEdit")) {
                QCOMPARE(reading.background.name(), QStringLiteral("#ffffff"));
                // An exact comparison: the ratio reported must be the formula applied to the very
                // colours the reading reports.
                QCOMPARE(reading.ratio, ContrastMeter::ratio(reading.foreground, reading.background));
            }
        }
        dialog.showErrorMessage(QStringLiteral("Password unchanged"), true);
    }
    // Each of OK, the error text and New password must have been read in at least one of the two
    // passes.
    QVERIFY2(texts.contains(QStringLiteral("OK")) && texts.contains(QStringLiteral("Password unchanged"))
            && texts.contains(QStringLiteral("New password")),
        qPrintable(texts.join(QLatin1String(", "))));
}

void ContrastMeterTest::picturesShowNoHover()
{
    // The real pointer of the X server, resting on a button that changes colour under it.
    auto* button = new QPushButton(QStringLiteral("HIIH"), m_panel);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #204060; border: none; } QPushButton:hover { background-color: #C04000; }"));
    button->setGeometry(300, 300, 120, 40);
    button->show();
    // Moves the pointer to (60, 5), which lies inside the 120 by 40 button, so its hover style
    // would apply.
    QTest::mouseMove(button, QPoint(60, 5));
    // Waits until Qt has delivered the enter event, so the button is surely in its hover state
    // before the capture.
    QTRY_VERIFY(button->underMouse());
    const QImage picture = PreviewStates::capture(*m_host);
    // Maps the point (3, 3) into host coordinates and scales it to image pixels. For example, with
    // the panel at the origin and a device pixel ratio of 2, (303, 303) becomes (606, 606).
    const QPoint corner = (button->mapTo(m_host->widget(), QPoint(3, 3))) * picture.devicePixelRatio();
    // The captured pixel must keep the normal background #204060 rather than the hover colour.
    QCOMPARE(QColor(picture.pixel(corner)).name(), QStringLiteral("#204060"));
    // The pointer is taken off the button before the button is deleted.
    QTest::mouseMove(m_host->widget(), QPoint(1, 1));
    delete button;
}

QTEST_MAIN(ContrastMeterTest)
#include "tst_contrastmeter.moc"
