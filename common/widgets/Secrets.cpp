// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Secrets.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QString>

#include <cstring>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

/// The bytes a string's buffer owns, terminator included; none for literals and raw data.
std::size_t ownedBytes(const QString& text)
{
    const QString::DataPtr data = const_cast<QString&>(text).data_ptr();
    return data->alloc ? std::size_t(data->alloc) * sizeof(QChar) : 0;
}

void overwrite(const void* data, std::size_t size)
{
    if (data && size)
        explicit_bzero(const_cast<void*>(data), size);
}

// ---------------------------------------------------------------------------------------------
// Counted page locks: the heap pages of two fields may be the same.

QMutex lockMutex;
QHash<quintptr, int> lockedPages;

std::size_t pageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

/// The first page of the range and the number of its pages.
std::pair<quintptr, std::size_t> pagesOf(const void* data, std::size_t size)
{
    const quintptr first = quintptr(data) & ~quintptr(pageSize() - 1);
    const quintptr end = quintptr(data) + size;
    return { first, (end - first + pageSize() - 1) / pageSize() };
}

// ---------------------------------------------------------------------------------------------

/**
 * Watches the application's secret fields: the pages of each one's text stay locked while it
 * has one, and a text that shrinks has its old tail overwritten (clear(), a backspace, a
 * selection typed over), whoever changed it.
 */
class FieldGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Nothing reaches a field's text without the focus, and every dialog gives it.
        if (event->type() == QEvent::FocusIn) {
            if (auto* field = qobject_cast<QLineEdit*>(watched); field && !field->property(guardedProperty).toBool())
                guard(field);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* guardedProperty = "vestibuleSecretGuarded";

    /// The locked range of one field's buffer, given back when it moves or the field goes.
    struct Locked {
        const void* data = nullptr;
        std::size_t size = 0;
    };

    static bool isSecret(const QLineEdit* field) { return field->echoMode() != QLineEdit::Normal; }

    void guard(QLineEdit* field)
    {
        field->setProperty(guardedProperty, true);
        auto locked = std::make_shared<Locked>();
        connect(field, &QLineEdit::textChanged, field, [field, locked] {
            if (!isSecret(field))
                return;
            const QString text = field->text();
            const std::size_t owned = ownedBytes(text);
            const std::size_t used = std::size_t(text.size() + 1) * sizeof(QChar);
            if (owned > used)
                overwrite(reinterpret_cast<const char*>(text.constData()) + used, owned - used);
            relock(*locked, owned ? text.constData() : nullptr, owned);
        });
        connect(field, &QObject::destroyed, this, [locked] { relock(*locked, nullptr, 0); });
    }

    static void relock(Locked& locked, const void* data, std::size_t size)
    {
        if (locked.data == data && locked.size == size)
            return;
        if (data)
            Secrets::lockPages(data, size);
        if (locked.data)
            Secrets::unlockPages(locked.data, locked.size);
        locked = { data, size };
    }
};

} // namespace

void Secrets::wipe(QString& text)
{
    overwrite(text.constData(), ownedBytes(text));
    text = QString();
}

QString Secrets::detached(const QString& text)
{
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

void Secrets::wipe(QByteArray& bytes)
{
    const QByteArray::DataPtr data = bytes.data_ptr();
    if (data->alloc)
        overwrite(bytes.constData(), std::size_t(data->alloc));
    bytes = QByteArray();
}

void Secrets::wipeField(QLineEdit* field)
{
    if (!field)
        return;
    {
        QString text = field->text();
        overwrite(text.constData(), ownedBytes(text));
    }
    // Not clear(): that keeps every character in the field's undo history, which would grow
    // by a round's keys each time; a new text starts a new history.
    field->setText(QString());
}

void Secrets::wipeFields(QWidget* window)
{
    if (!window)
        return;
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (field->echoMode() != QLineEdit::Normal)
            wipeField(field);
    }
}

void Secrets::guardFields()
{
    static QPointer<FieldGuard> guard;
    if (guard || !qApp)
        return;
    guard = new FieldGuard(qApp);
    qApp->installEventFilter(guard);
}

__attribute__((noinline)) void Secrets::scrubStack()
{
    // Deeper than any frame a library builds a message in, well inside the smallest stack.
    constexpr std::size_t depth = 32 * 1024;
    volatile unsigned char area[depth];
    explicit_bzero(const_cast<unsigned char*>(area), depth);
}

bool Secrets::lockPages(const void* data, std::size_t size)
{
    if (!data || !size)
        return true;
    const auto [first, count] = pagesOf(data, size);
    const QMutexLocker locker(&lockMutex);
    bool locked = true;
    for (std::size_t i = 0; i < count; ++i) {
        const quintptr page = first + i * pageSize();
        int& holders = lockedPages[page];
        if (holders == 0 && mlock(reinterpret_cast<const void*>(page), pageSize()) != 0)
            locked = false;
        ++holders;
    }
    return locked;
}

void Secrets::unlockPages(const void* data, std::size_t size)
{
    if (!data || !size)
        return;
    const auto [first, count] = pagesOf(data, size);
    const QMutexLocker locker(&lockMutex);
    for (std::size_t i = 0; i < count; ++i) {
        const quintptr page = first + i * pageSize();
        const auto found = lockedPages.find(page);
        if (found == lockedPages.end())
            continue;
        if (--found.value() == 0) {
            munlock(reinterpret_cast<const void*>(page), pageSize());
            lockedPages.erase(found);
        }
    }
}
