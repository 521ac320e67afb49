// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WaylandKeyboard.h"

#include "HostReport.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>

namespace
{

// The version of wl_seat whose requests and events the listeners below know.
constexpr uint32_t seatVersion = 5;
// The compositor sends a keymap of a few dozen kilobytes; anything far larger is refused.
constexpr unsigned largestKeymap = 4 * 1024 * 1024;

/**
 * xkeyboard-config's layouts and variants by their descriptions ("English (US)" gives "us"),
 * from the registry of @p xkbRoot or of the system.
 */
QHash<QString, QString> layoutsByDescription(const QString& xkbRoot)
{
    QHash<QString, QString> layouts;
    rxkb_context* registry
        = rxkb_context_new(xkbRoot.isEmpty() ? RXKB_CONTEXT_NO_FLAGS : RXKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (!registry)
        return layouts;
    if (!xkbRoot.isEmpty())
        rxkb_context_include_path_append(registry, QFile::encodeName(xkbRoot).constData());
    if (rxkb_context_parse(registry, "evdev")) {
        for (rxkb_layout* layout = rxkb_layout_first(registry); layout; layout = rxkb_layout_next(layout)) {
            const char* description = rxkb_layout_get_description(layout);
            if (description && !layouts.contains(QString::fromUtf8(description)))
                layouts.insert(QString::fromUtf8(description), QString::fromUtf8(rxkb_layout_get_name(layout)));
        }
    }
    rxkb_context_unref(registry);
    return layouts;
}

} // namespace

/// Qt's connection, with a queue of the greeter's own and the seat's keyboard on it.
struct WaylandKeyboard::Wayland {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_display* onQueue = nullptr; ///< the display as seen from the queue, to make the registry there
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;

    // The keyboard state and keymap go before the context, and the protocol objects before the
    // wrapper and the queue, so nothing still assigned to the queue outlives it; the display
    // itself is Qt's and is left open.
    ~Wayland()
    {
        if (state)
            xkb_state_unref(state);
        if (keymap)
            xkb_keymap_unref(keymap);
        if (context)
            xkb_context_unref(context);
        if (keyboard)
            wl_keyboard_destroy(keyboard);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (onQueue)
            wl_proxy_wrapper_destroy(onQueue);
        if (queue)
            wl_event_queue_destroy(queue);
    }
};

namespace
{

// Every listener below is registered with the WaylandKeyboard itself as its user data, so this
// cast gets it back.
WaylandKeyboard* owner(void* data)
{
    return static_cast<WaylandKeyboard*>(data);
}

} // namespace

WaylandKeyboard::WaylandKeyboard()
    : m_wayland(std::make_unique<Wayland>())
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    // Off the Wayland platform there is no display; every pointer then stays null, isConnected()
    // is false and dispatch() does nothing.
    m_wayland->display = native
        ? static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
        : nullptr;
    if (!m_wayland->display)
        return;
    Wayland& wl = *m_wayland;
    wl.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl.queue = wl_display_create_queue(wl.display);
    // Requests made through this wrapper create objects on our queue, so the registry, and the
    // seat and keyboard made from it, deliver their events there and not to Qt's default queue.
    wl.onQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(wl.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl.onQueue), wl.queue);
    wl.registry = wl_display_get_registry(wl.onQueue);

    // Entries follow the protocol's event order: keymap, enter, leave, key, modifiers, repeat
    // info. They are static because libwayland keeps only a pointer to them for as long as the
    // keyboard lives.
    static const wl_keyboard_listener keyboardListener = {
        [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
            // keymapArrived() closes the descriptor itself; any other format is closed here so
            // that no descriptor leaks.
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
                owner(data)->keymapArrived(fd, size);
            else
                close(fd);
        },
        [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
        [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
            owner(data)->modifiersArrived(depressed, latched, locked, group);
        },
        [](void*, wl_keyboard*, int32_t, int32_t) {},
    };
    static const wl_seat_listener seatListener = {
        [](void* data, wl_seat* seat, uint32_t capabilities) {
            Wayland& wl = *owner(data)->m_wayland;
            const bool has = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
            // A keyboard is taken once while the capability lasts and released when the compositor
            // withdraws it. Release is a version 3 request, which the registry's version check
            // guarantees.
            if (has && !wl.keyboard) {
                wl.keyboard = wl_seat_get_keyboard(seat);
                wl_keyboard_add_listener(wl.keyboard, &keyboardListener, data);
            } else if (!has && wl.keyboard) {
                wl_keyboard_release(wl.keyboard);
                wl.keyboard = nullptr;
            }
        },
        [](void*, wl_seat*, const char*) {},
    };
    static const wl_registry_listener registryListener = {
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
            Wayland& wl = *owner(data)->m_wayland;
            // The first seat is the greeter's; a login screen has no other.
            if (wl.seat || std::strcmp(interface, wl_seat_interface.name) != 0 || version < 3)
                return;
            // The seat is bound at the lower of the two versions: a compositor offering 9 gets 5,
            // one offering 4 gets 4.
            wl.seat = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, seatVersion)));
            wl_seat_add_listener(wl.seat, &seatListener, data);
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry_add_listener(wl.registry, &registryListener, this);
    // The seat, then its keyboard, then the keymap.
    for (int round = 0; round < 3; ++round)
        wl_display_roundtrip_queue(wl.display, wl.queue);
    // Qt's own reading of the connection wakes the GUI thread for every event it brings;
    // ours are then waiting in our queue.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Only already queued events are run here, so the GUI thread never blocks on the socket; Qt's
    // reads fill the queue.
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &WaylandKeyboard::dispatch);
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &WaylandKeyboard::dispatch);

    // Layout switching is offered only when SWAYSOCK names an existing path.
    const QString sway = qEnvironmentVariable("SWAYSOCK");
    if (!sway.isEmpty() && QFile::exists(sway))
        m_switchSocket = sway;
}

WaylandKeyboard::~WaylandKeyboard() = default;

// True once a seat was bound, whether during the constructor's roundtrips or by a later dispatch.
bool WaylandKeyboard::isConnected() const
{
    return m_wayland->seat != nullptr;
}

void WaylandKeyboard::dispatch()
{
    if (m_wayland->queue)
        wl_display_dispatch_queue_pending(m_wayland->display, m_wayland->queue);
}

void WaylandKeyboard::keymapArrived(int fd, unsigned size)
{
    Wayland& wl = *m_wayland;
    // A size of zero or above 4 MiB counts as a failed mapping, so it is closed and reported the
    // same way.
    void* mapped = size > 0 && size <= largestKeymap ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    // The mapping stays readable after its descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED) {
        reportOnStderr(QStringLiteral("the compositor's keymap cannot be read (%1 bytes)").arg(size));
        return;
    }
    // The text ends at the first NUL or at size: a 50000-byte map with its NUL at offset 49999
    // gives 49999 bytes.
    const QByteArray text(static_cast<const char*>(mapped), int(strnlen(static_cast<const char*>(mapped), size)));
    // The QByteArray holds its own copy, so the mapping can go before compiling.
    munmap(mapped, size);
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(
        wl.context, text.constData(), std::size_t(text.size()), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A keymap that fails to compile leaves the previous keymap, state and layouts in place.
    if (!keymap) {
        reportOnStderr(QStringLiteral("the compositor's keymap cannot be compiled"));
        return;
    }
    // The state refers to the keymap, so it is released first.
    if (wl.state)
        xkb_state_unref(wl.state);
    if (wl.keymap)
        xkb_keymap_unref(wl.keymap);
    wl.keymap = keymap;
    // The new state starts with no modifiers and group 0 until the next modifiers event.
    wl.state = xkb_state_new(keymap);
    QStringList descriptions;
    // Each group's description, e.g. "English (US)" and "Russian", becomes ["us", "ru"].
    for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(keymap); ++group)
        descriptions << QString::fromUtf8(xkb_keymap_layout_get_name(keymap, group));
    m_layouts = layoutNames(descriptions);
    // Emitted even when the name is unchanged, since the list behind it may be new.
    emit layoutChanged(getCurrentLayout());
}

void WaylandKeyboard::modifiersArrived(unsigned depressed, unsigned latched, unsigned locked, unsigned group)
{
    Wayland& wl = *m_wayland;
    bool capsLock = m_capsLock;
    // Without a keymap the compositor's raw group number is used as it is.
    int active = int(group);
    if (wl.state) {
        // The group is passed as the locked layout, with the depressed and latched layouts at 0.
        xkb_state_update_mask(wl.state, depressed, latched, locked, 0, 0, group);
        active = int(xkb_state_serialize_layout(wl.state, XKB_STATE_LAYOUT_EFFECTIVE));
        // The comparison is with > 0 because the call returns -1 for a modifier name the keymap
        // lacks.
        capsLock = xkb_state_mod_name_is_active(wl.state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_EFFECTIVE) > 0;
    }
    // Signals fire only on a change, so repeated identical modifier events stay silent.
    if (capsLock != m_capsLock) {
        m_capsLock = capsLock;
        emit capsLockStateChanged(capsLock);
    }
    if (active != m_group) {
        m_group = active;
        emit layoutChanged(getCurrentLayout());
    }
}

bool WaylandKeyboard::capsLockState() const
{
    return m_capsLock;
}

QStringList WaylandKeyboard::getAvailableLayouts() const
{
    return m_layouts;
}

QString WaylandKeyboard::getCurrentLayout() const
{
    // Before any keymap, or for a group past the list, this is an empty string.
    return m_layouts.value(m_group);
}

bool WaylandKeyboard::canChangeLayout() const
{
    return !m_switchSocket.isEmpty();
}

void WaylandKeyboard::changeLayout() const
{
    // With fewer than two layouts there is nothing to switch to.
    if (m_switchSocket.isEmpty() || m_layouts.size() < 2)
        return;
    // sway's IPC: "i3-ipc", the payload's length and the message type (0, a command) in the
    // machine's byte order, then the command.
    const QByteArray command = QByteArrayLiteral("input type:keyboard xkb_switch_layout next");
    // The command is 42 bytes, so the message is 6 magic bytes, 8 header bytes and 42 bytes of
    // command: 56 in all.
    const quint32 header[2] = { quint32(command.size()), 0 };
    QByteArray message = QByteArrayLiteral("i3-ipc");
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += command;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_switchSocket);
    // The address is zeroed and the path cut one byte short of sun_path, so it always ends in a
    // NUL.
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    // MSG_NOSIGNAL turns a peer that closed into a failed send instead of SIGPIPE; a short send
    // counts as failure.
    const bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL) == message.size();
    if (!sent) {
        reportOnStderr(QStringLiteral("the layout cannot be switched: %1 does not answer").arg(m_switchSocket));
        if (fd >= 0)
            close(fd);
        return;
    }
    // The answer comes later; only a refusal is worth a line.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd] {
        // One read of at most 4096 bytes is taken as the whole reply.
        QByteArray reply(4096, '\0');
        const ssize_t got = ::recv(fd, reply.data(), std::size_t(reply.size()), 0);
        // The first 14 bytes are the reply's magic and two 32-bit fields; a reply no longer than
        // that is emptied, parses to no array and is reported.
        reply.truncate(got > 14 ? int(got) : 0);
        const QJsonArray results = QJsonDocument::fromJson(reply.mid(14)).array();
        // The reply is a JSON array with one object per command, each with a "success" flag.
        if (results.isEmpty() || !results.first().toObject().value(QStringLiteral("success")).toBool()) {
            reportOnStderr(QStringLiteral("the compositor did not switch the layout: %1")
                               .arg(QString::fromUtf8(reply.mid(14)).left(200)));
        }
        // The notifier handles a single reply: the socket is closed and the notifier deleted after
        // its first activation.
        close(fd);
        notifier->deleteLater();
    });
}

QStringList WaylandKeyboard::layoutNames(const QStringList& descriptions, const QString& xkbRoot)
{
    // The registry is parsed once per process and kept while xkbRoot stays the same; an empty
    // result is parsed again on the next call.
    static QHash<QString, QString> known;
    static QString knownFrom;
    if (known.isEmpty() || knownFrom != xkbRoot) {
        known = layoutsByDescription(xkbRoot);
        knownFrom = xkbRoot;
    }
    QStringList names;
    for (const QString& description : descriptions) {
        // A layout of its own, unknown to the registry, shows its description's first word.
        const QString name = known.value(description);
        // For example, "Custom Layout (X)" becomes "custom".
        names << (name.isEmpty() ? description.section(QLatin1Char(' '), 0, 0).toLower() : name);
    }
    return names;
}
