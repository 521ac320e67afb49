// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Secrets.h"

#include <QAccessible>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QCompleter>
#include <QEvent>
#include <QHash>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QSignalBlocker>
#include <QString>
#include <QValidator>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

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
// What a field holds besides its text.

const char keptProperty[] = "vestibuleSecretKept";
const char scrubbingProperty[] = "vestibuleSecretScrubbing";
// A field whose text its user asked to see: its echo mode is Normal, yet it hides its text from
// everyone else. What it had before, to be given back when the text is hidden again.
const char revealedProperty[] = "vestibuleSecretRevealed";
const char hiddenEchoProperty[] = "vestibuleSecretHiddenEcho";
const char dragProperty[] = "vestibuleSecretDrag";

/// Whether @p field keeps its text from input methods and assistive technology: it hides the
/// text on screen, or shows it only because its user asked to see it.
bool hidesText(const QLineEdit* field)
{
    return field->echoMode() != QLineEdit::Normal || field->property(revealedProperty).toBool();
}

bool holdsSecret(const QLineEdit* field)
{
    return hidesText(field) || field->property(keptProperty).toBool();
}

/// Whether anything besides the field shares the buffer of @p text, a copy just taken of its text.
bool sharedBeyondField(const QString& text)
{
    return const_cast<QString&>(text).data_ptr()->ref.atomic.loadRelaxed() > 2;
}

/// An empty text with room for @p characters: a field given it types into it without moving.
QString room(int characters)
{
    QString text;
    text.reserve(characters);
    return text;
}

/// A copy of @p text in a buffer of its own, with room to grow.
QString ownCopy(const QString& text)
{
    QString copy = room(text.size() + 32);
    copy.append(text);
    return copy;
}

/// While it lives, a field's own changes are neither signalled nor told assistive technology.
class Quiet
{
public:
    explicit Quiet(QLineEdit* field)
        : m_field(field)
        , m_blocker(field)
        , m_was(field->property(scrubbingProperty))
    {
        field->setProperty(scrubbingProperty, true);
    }
    ~Quiet() { m_field->setProperty(scrubbingProperty, m_was); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    QLineEdit* m_field;
    const QSignalBlocker m_blocker;
    const QVariant m_was;
};

// Records of the undo history a field starts with: a round's typing never makes it move.
constexpr int historyRoom = 256;
// The most filler characters a field takes at once (QLineEdit's largest maximum length).
constexpr int fillerChunk = 32767;

/**
 * Overwrites the first @p records records of @p field's undo history, then empties the field.
 * Clearing a QLineEdit only resets the history's count: each record, one typed or deleted
 * character, stays where it was until a new record takes its place. Filler typed in and
 * selected away writes one record per character. Nothing is signalled, nothing reaches
 * assistive technology.
 */
void overwriteHistory(QLineEdit* field, int records)
{
    const Quiet quiet(field);
    // The history's count goes back to nothing without a record written.
    field->setText(QString());
    // What the field checks, masks or completes its text with does not see the filler. A
    // completer the field owns would be deleted on its removal: it is lent out meanwhile.
    const int maxLength = field->maxLength();
    const QString mask = field->inputMask();
    const QPointer<const QValidator> validator = field->validator();
    const QPointer<QCompleter> completer = field->completer();
    const bool ownsCompleter = completer && completer->parent() == field;
    if (ownsCompleter)
        completer->setParent(nullptr);
    field->setInputMask(QString());
    field->setValidator(nullptr);
    field->setCompleter(nullptr);
    field->setMaxLength(fillerChunk);
    for (int written = 0; written < records;) {
        const int count = qMin(fillerChunk, records - written);
        field->insert(QString(count, QLatin1Char(' ')));
        written += count;
        if (written < records) {
            field->selectAll();
            field->del();
            written += count + 1;
        }
    }
    field->setText(room(hidesText(field) ? 32 : 0));
    field->setMaxLength(maxLength);
    field->setInputMask(mask);
    field->setValidator(validator);
    field->setCompleter(completer);
    if (ownsCompleter)
        completer->setParent(field);
}

// ---------------------------------------------------------------------------------------------

/**
 * Watches the application's line edits. While one holds a secret, the pages of its text stay
 * locked, a text a caller set becomes the field's own copy, a text that shrinks has its old
 * tail overwritten (clear(), a backspace, a selection typed over), whoever changed it, and its
 * undo history is counted, so that a wipe knows how much of it to overwrite. Fields that hide
 * their text answer input methods without it.
 */
class FieldGuard : public QObject
{
public:
    using QObject::QObject;

    /// Whether @p text, @p field's text, is the copy the field took of it (a caller that set
    /// the same text again, or set it with the field's signals blocked, may share another).
    bool holdsOwnCopy(const QLineEdit* field, const QString& text) const
    {
        const auto watch = m_watches.value(field);
        return watch && !text.isEmpty() && watch->locked.data == text.constData();
    }
    /// Makes @p field's text its own copy, when it is watched.
    void takeOver(QLineEdit* field)
    {
        if (const auto watch = m_watches.value(field))
            takeOver(field, *watch, false);
    }
    /// How many undo records @p field may have written since its history was last overwritten.
    int historyOf(const QLineEdit* field) const
    {
        const auto watch = m_watches.value(field);
        return watch ? watch->history : 0;
    }
    /// After a wipe: the field is empty and its history overwritten.
    void restart(const QLineEdit* field)
    {
        if (const auto watch = m_watches.value(field)) {
            watch->history = 0;
            watch->length = 0;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // Nothing reaches a field's text without the focus, and every dialog gives it; a
        // text a caller set is taken over when the field comes into view.
        case QEvent::FocusIn:
        case QEvent::Show:
            if (auto* field = qobject_cast<QLineEdit*>(watched); field && !m_watches.contains(field))
                guard(field);
            break;
        case QEvent::KeyPress:
            // A command key that is no shortcut would type its letter (QLineEdit types Alt+Y as
            // "y"): in a field that hides its text, unseen, before the password.
            if (auto* field = qobject_cast<QLineEdit*>(watched); field && hidesText(field)) {
                // Ctrl+Alt together is how some keyboards (a remote desktop's) give AltGr: it types.
                auto* key = static_cast<QKeyEvent*>(event);
                const Qt::KeyboardModifiers held = key->modifiers();
                if ((held & (Qt::AltModifier | Qt::MetaModifier)) && !(held & Qt::ControlModifier)
                    && !key->text().isEmpty() && key->text().front().isPrint())
                    return true;
            }
            break;
        case QEvent::InputMethodQuery:
            if (auto* field = qobject_cast<QLineEdit*>(watched);
                field && hidesText(field) && field->testAttribute(Qt::WA_InputMethodEnabled)) {
                answerWithoutText(field, static_cast<QInputMethodQueryEvent*>(event));
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    /// The locked range of one field's buffer, given back when it moves or the field goes.
    struct Locked {
        const void* data = nullptr;
        std::size_t size = 0;
    };
    struct Watch {
        Locked locked;
        int history = 0; ///< undo records written at most, since the last overwrite
        int length = 0; ///< of the text before the change in progress
        bool edited = false; ///< the change in progress is the user's (or an insert())
    };

    void guard(QLineEdit* field)
    {
        auto watch = std::make_shared<Watch>();
        m_watches.insert(field, watch);
        if (holdsSecret(field))
            takeOver(field, *watch, true);
        connect(field, &QLineEdit::textEdited, field, [watch] { watch->edited = true; });
        connect(field, &QLineEdit::textChanged, field, [this, field, watch] { changed(field, *watch); });
        connect(field, &QObject::destroyed, this, [this, field, watch] {
            relock(watch->locked, nullptr, 0);
            m_watches.remove(field);
        });
    }

    /**
     * Makes the field's text its own copy (setText() shares the caller's string, which a wipe
     * would otherwise overwrite); first, when @p fresh, gives its undo history the room a
     * round needs, so that no record is left behind in a buffer the history outgrew.
     */
    static void takeOver(QLineEdit* field, Watch& watch, bool fresh)
    {
        const Quiet quiet(field);
        const int cursor = field->cursorPosition();
        QString own = ownCopy(field->text());
        if (fresh) {
            overwriteHistory(field, historyRoom);
            watch.history = 0;
        }
        field->setText(own);
        own = QString();
        field->setCursorPosition(cursor);
        const QString text = field->text();
        watch.length = text.size();
        relock(watch.locked, ownedBytes(text) ? text.constData() : nullptr, ownedBytes(text));
    }

    void changed(QLineEdit* field, Watch& watch)
    {
        const bool edited = std::exchange(watch.edited, false);
        const int length = field->text().size();
        // Each character removed or inserted writes one record, a change at most four more.
        watch.history += watch.length + length + 4;
        watch.length = length;
        if (!holdsSecret(field)) {
            relock(watch.locked, nullptr, 0);
            return;
        }
        if (!edited && length > 0)
            takeOver(field, watch, false);
        const QString text = field->text();
        const std::size_t owned = ownedBytes(text);
        const std::size_t used = std::size_t(text.size() + 1) * sizeof(QChar);
        if (owned > used)
            overwrite(reinterpret_cast<const char*>(text.constData()) + used, owned - used);
        relock(watch.locked, owned ? text.constData() : nullptr, owned);
    }

    /// Answers every query as the field would, but with no text around the cursor.
    static void answerWithoutText(QLineEdit* field, QInputMethodQueryEvent* event)
    {
        constexpr Qt::InputMethodQueries textQueries
            = Qt::ImSurroundingText | Qt::ImCurrentSelection | Qt::ImTextBeforeCursor | Qt::ImTextAfterCursor;
        const Qt::InputMethodQueries queries = event->queries();
        for (uint bit = 1; bit; bit <<= 1) {
            const auto query = Qt::InputMethodQuery(bit);
            if (!(queries & query))
                continue;
            QVariant value = (textQueries & query) ? QVariant(QString()) : field->inputMethodQuery(query);
            // As QWidget answers it.
            if (query == Qt::ImEnabled && !value.isValid() && field->isEnabled())
                value = true;
            event->setValue(query, value);
        }
        event->accept();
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

    QHash<const QLineEdit*, std::shared_ptr<Watch>> m_watches;
};

QPointer<FieldGuard> fieldGuard;

/**
 * A shown secret is selectable like any text, and selecting or copying it would hand it to the
 * X selection or the clipboard, where every client of the display may read it. Whatever the
 * field gives there is taken back at once, before the event loop can answer anyone asking.
 */
void keepOffClipboard(QClipboard::Mode mode)
{
    const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    if (!field || !Secrets::isRevealed(field))
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Another client's text is not read: that would wait on it.
    const bool ours = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (!ours)
        return;
    const QString given = clipboard->text(mode);
    if (!given.isEmpty() && field->text().contains(given))
        clipboard->clear(mode);
}

// ---------------------------------------------------------------------------------------------
// Assistive technology: what a field that hides its text tells it.

QAccessible::UpdateHandler passedOnTo = nullptr;

/// Whether @p event would tell assistive technology what a hidden field holds.
bool tellsHiddenText(const QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::ValueChanged:
        break;
    default:
        return false;
    }
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && (hidesText(field) || field->property(scrubbingProperty).toBool());
}

/**
 * Qt's bridge sends every character typed into a password field, with the event that says
 * the text changed: those events stop here. The caret still moves, so a screen reader hears
 * that a key was typed; what the field holds it only learns as Qt's own interface tells it
 * (a length, no text). Every other event goes on as if this handler were not there.
 */
void screenHiddenText(QAccessibleEvent* event)
{
    if (tellsHiddenText(event))
        return;
    if (passedOnTo) {
        passedOnTo(event);
        return;
    }
    // Qt's bridge is reached only through updateAccessibility(), which would apply a table's
    // model change to its cached cells a second time; the bridge makes nothing of the event.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(passedOnTo);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

/**
 * Whether @p event types a character: its text holds one that is printed, not a control, and
 * it is no command: Ctrl, Alt or Meta make commands and shortcuts (Alt+Y opens the session
 * menu), which never type into a field that hides its text; Ctrl and Alt together are AltGr
 * on some keyboards (a remote desktop's), and type.
 */
bool typesCharacter(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held && held != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = event->text();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

/**
 * Qt's bridge also tells the registry of every key the user presses, with its text, from an
 * application event filter that only spontaneous key events pass and that it installs anew
 * whenever a screen reader registers: no filter of ours can be sure to come first. This hook
 * runs before every filter. A key that types into a field that hides its text goes to its
 * window again as a copy that is not spontaneous, so the bridge never sees it; keys that type
 * nothing (Tab, Return, BackSpace, arrows, modifiers) go on as they came, so that a screen
 * reader still hears them and its commands still work.
 */
bool withholdTypedKey(void** data)
{
    auto* event = static_cast<QEvent*>(data[1]);
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous())
        return false;
    auto* receiver = static_cast<QObject*>(data[0]);
    const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    auto* key = static_cast<QKeyEvent*>(event);
    if (!receiver->isWindowType() || !field || !hidesText(field) || !typesCharacter(key))
        return false;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
        key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
    copy.setTimestamp(key->timestamp());
    *static_cast<bool*>(data[2]) = QCoreApplication::sendEvent(receiver, &copy);
    key->setAccepted(copy.isAccepted());
    return true;
}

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
    setRevealed(field, false);
    {
        QString text = field->text();
        // A string the field took as its own copy is overwritten even while a queued signal
        // still shares it; a caller's string the field shares is the caller's to wipe.
        const bool own = (fieldGuard && fieldGuard->holdsOwnCopy(field, text)) || !sharedBeyondField(text);
        // Emptied as any change is, so that whoever shows the field learns of it; what it held
        // is then overwritten where it lies.
        field->setText(QString());
        if (own)
            overwrite(text.constData(), ownedBytes(text));
    }
    overwriteHistory(field, (fieldGuard ? fieldGuard->historyOf(field) : 0) + historyRoom);
    if (fieldGuard)
        fieldGuard->restart(field);
}

void Secrets::wipeFields(QWidget* window)
{
    if (!window)
        return;
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (holdsSecret(field))
            wipeField(field);
    }
    // Keys typed while a login locked the screen, held to be typed once it unlocks (a theme's).
    for (QObject* held : window->findChildren<QObject*>(QStringLiteral("vestibuleHeldKeys")))
        QMetaObject::invokeMethod(held, "drop");
}

void Secrets::keepAsSecret(QLineEdit* field)
{
    field->setProperty(keptProperty, true);
    if (fieldGuard && !field->text().isEmpty())
        fieldGuard->takeOver(field);
}

void Secrets::setRevealed(QLineEdit* field, bool revealed)
{
    if (!field || revealed == isRevealed(field))
        return;
    if (!revealed) {
        // Hidden again by someone else meanwhile: that echo mode stays.
        if (field->echoMode() == QLineEdit::Normal)
            field->setEchoMode(QLineEdit::EchoMode(field->property(hiddenEchoProperty).toInt()));
        field->setDragEnabled(field->property(dragProperty).toBool());
        field->setProperty(revealedProperty, QVariant());
        return;
    }
    if (field->echoMode() == QLineEdit::Normal)
        return;
    field->setProperty(hiddenEchoProperty, int(field->echoMode()));
    field->setProperty(dragProperty, field->dragEnabled());
    // Counted as hidden before the text is first drawn, so that no guard sees an ordinary field.
    field->setProperty(revealedProperty, true);
    field->setDragEnabled(false);
    // A Normal field lets input methods predict and learn from what is typed: the hints of a
    // hidden text stay.
    const Qt::InputMethodHints hints = field->inputMethodHints();
    field->setEchoMode(QLineEdit::Normal);
    field->setInputMethodHints(hints);
}

bool Secrets::isRevealed(const QLineEdit* field)
{
    return field && field->property(revealedProperty).toBool();
}

void Secrets::guardFields()
{
    if (fieldGuard || !qApp)
        return;
    fieldGuard = new FieldGuard(qApp);
    qApp->installEventFilter(fieldGuard);
    if (qobject_cast<QGuiApplication*>(qApp))
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, fieldGuard, keepOffClipboard);
    passedOnTo = QAccessible::installUpdateHandler(screenHiddenText);
    QInternal::registerCallback(QInternal::EventNotifyCallback, withholdTypedKey);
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
