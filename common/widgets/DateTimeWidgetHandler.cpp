// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DateTimeWidgetHandler.h"

#include "FormObjects.h"
#include "Utils.h"

#include <QDateTime>
#include <QLabel>

DateTimeWidgetHandler::DateTimeWidgetHandler(QObject* parent)
    : QObject(parent)
{
    // The timer fires once a second and each tick rewrites both labels from the current clock; it
    // stays idle until start() is called, and stop() halts it without clearing the labels.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DateTimeWidgetHandler::timerTimeout);
}

DateTimeWidgetHandler::~DateTimeWidgetHandler() = default;

void DateTimeWidgetHandler::load(QWidget* root)
{
    m_dateLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::dateLabel), root);
    m_timeLabel = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::timeLabel), root);
    // The labels are filled at once, so they do not stay blank for up to a second until the first
    // tick.
    update();
}

void DateTimeWidgetHandler::start()
{
    m_timer.start();
}
void DateTimeWidgetHandler::stop()
{
    m_timer.stop();
}

void DateTimeWidgetHandler::update()
{
    const QDateTime now = QDateTime::currentDateTime();
    updateDate(now.date());
    updateTime(now.time());
}

void DateTimeWidgetHandler::updateDate(const QDate& date)
{
    // The date is formatted, then upper-cased if asked, then every match of the removal expression
    // is cut out; the expression therefore sees the upper-cased text when setDateToUpper(true) is
    // in force.
    QString text = date.toString(m_dateFormat);
    if (m_dateToUpper)
        text = text.toUpper();
    text.remove(m_dateRemoveRegExp);
    // Before load() has found the labels the text is built and dropped.
    if (m_dateLabel)
        m_dateLabel->setText(text);
}

void DateTimeWidgetHandler::updateTime(const QTime& time)
{
    if (m_timeLabel)
        m_timeLabel->setText(time.toString(m_timeFormat));
}

// The setters only store the value; labels change at the next update(), which is the next tick or
// the next load().
void DateTimeWidgetHandler::setDateFormat(const QString& format)
{
    m_dateFormat = format;
}
void DateTimeWidgetHandler::setTimeFormat(const QString& format)
{
    m_timeFormat = format;
}
void DateTimeWidgetHandler::setDateToUpper(bool toUpper)
{
    m_dateToUpper = toUpper;
}
void DateTimeWidgetHandler::setDateRemoveRegExp(const QRegularExpression& expression)
{
    m_dateRemoveRegExp = expression;
}
void DateTimeWidgetHandler::timerTimeout()
{
    update();
}
