// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Where the screen's dialogs stand: at the top middle of the place the theme gives them, never
// beyond the monitor, and without buttons in the platform's look.
#include "DialogLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

class DialogLookTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placed_data();
    void placed();
    void buttonsWithoutIcons();
};

void DialogLookTest::placed_data()
{
    // Relative to the monitor's top left; a negative coordinate counts from its far edge. The
    // dialog is 300x200.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("top middle of the area") << QRect(100, 200, 800, 600) << QPoint(350, 200);
    QTest::newRow("at the bottom edge: lifted") << QRect(100, -100, 800, 100) << QPoint(350, -200);
    QTest::newRow("at the right edge: moved left") << QRect(-200, 0, 200, 600) << QPoint(-300, 0);
    QTest::newRow("no area: centred over its window") << QRect() << QPoint(350, 300);
}

void DialogLookTest::placed()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, corner);
    const QRect monitor = QGuiApplication::primaryScreen()->geometry();
    const auto onMonitor = [&monitor](QPoint point) {
        return QPoint(point.x() < 0 ? monitor.right() + 1 + point.x() : monitor.left() + point.x(),
            point.y() < 0 ? monitor.bottom() + 1 + point.y() : monitor.top() + point.y());
    };
    QWidget window;
    window.setGeometry(QRect(onMonitor(QPoint(100, 100)), QSize(800, 600)));
    QDialog dialog(&window);
    dialog.setFixedSize(300, 200);
    DialogLook::place(&dialog, area.isNull() ? QRect() : QRect(onMonitor(area.topLeft()), area.size()));
    QCOMPARE(dialog.pos(), onMonitor(corner));
}

void DialogLookTest::buttonsWithoutIcons()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("text"), QMessageBox::Ok);
    DialogLook::apply(&box);
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    for (QAbstractButton* button : box.findChild<QDialogButtonBox*>()->buttons())
        QVERIFY(button->icon().isNull());
}

QTEST_MAIN(DialogLookTest)
#include "tst_dialoglook.moc"
