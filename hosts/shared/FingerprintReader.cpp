// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FingerprintReader.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>

namespace
{

/// fprintd starts when first asked: long enough for that, short enough for the first password.
constexpr int answerMs = 3000;

} // namespace

FingerprintReader::FingerprintReader(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

FingerprintReader::~FingerprintReader()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void FingerprintReader::ask(std::function<void(bool)> then)
{
    if (m_known == Known::Present || m_known == Known::Absent) {
        then(m_known == Known::Present);
        return;
    }
    m_waiting << std::move(then);
    if (m_known == Known::Asking)
        return;
    m_known = Known::Asking;
    const QDBusMessage question = QDBusMessage::createMethodCall(QStringLiteral("net.reactivated.Fprint"),
        QStringLiteral("/net/reactivated/Fprint/Manager"), QStringLiteral("net.reactivated.Fprint.Manager"),
        QStringLiteral("GetDefaultDevice"));
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(question, answerMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // No fprintd, no reader (its error NoSuchDevice), or no answer in time: the password
        // alone, as ever. A reader answers with its object.
        const QDBusMessage reply = done->reply();
        const bool present = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
        m_known = present ? Known::Present : Known::Absent;
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto& then : waiting)
            then(m_known == Known::Present);
    });
}

bool FingerprintReader::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_touched = true;
        QCoreApplication::instance()->removeEventFilter(this);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
