// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A keyboard plugged into a Wayland seat through the virtual keyboard protocol (wlroots'
// zwp_virtual_keyboard_v1), with the keymap of the layouts given, and a mouse through the
// virtual pointer protocol (zwlr_virtual_pointer_v1), for greeters under test in a headless
// compositor that has neither of its own. It reads commands from standard input, one per line,
// and says "ok" for each once the compositor has them:
//
//   group N             the active layout becomes the N-th (from 0)
//   caps on|off         Caps Lock locked or not
//   point X Y W H       the pointer to X,Y of the outputs' layout, which is W by H
//   click X Y W H       the same and a left click there
//
//   virtual-keyboard LAYOUTS      (for instance "us,ru"; WAYLAND_DISPLAY names the compositor)
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace
{

// The protocol's two interfaces, as wayland-scanner would write them from its description.
extern const wl_interface virtualKeyboardInterface;
const wl_interface* types[] = { nullptr, nullptr, nullptr, nullptr, &wl_seat_interface, &virtualKeyboardInterface };
const wl_message managerRequests[] = { { "create_virtual_keyboard", "on", types + 4 } };
const wl_interface managerInterface = { "zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr };
const wl_message keyboardRequests[] = {
    { "keymap", "uhu", types },
    { "key", "uuu", types },
    { "modifiers", "uuuu", types },
    { "destroy", "", types },
};
const wl_interface virtualKeyboardInterface = { "zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr };
enum { keymapRequest = 0, modifiersRequest = 2 };

extern const wl_interface virtualPointerInterface;
const wl_interface* pointerTypes[]
    = { nullptr, nullptr, nullptr, nullptr, nullptr, &wl_seat_interface, &virtualPointerInterface };
const wl_message pointerManagerRequests[] = { { "create_virtual_pointer", "?on", pointerTypes + 5 } };
const wl_interface pointerManagerInterface
    = { "zwlr_virtual_pointer_manager_v1", 1, 1, pointerManagerRequests, 0, nullptr };
const wl_message pointerRequests[] = {
    { "motion", "uff", pointerTypes },
    { "motion_absolute", "uuuuu", pointerTypes },
    { "button", "uuu", pointerTypes },
    { "axis", "uuf", pointerTypes },
    { "frame", "", pointerTypes },
};
const wl_interface virtualPointerInterface = { "zwlr_virtual_pointer_v1", 1, 5, pointerRequests, 0, nullptr };
enum { motionAbsoluteRequest = 1, buttonRequest = 2, frameRequest = 4 };
constexpr uint32_t leftButton = 0x110; // BTN_LEFT

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* pointerManager = nullptr;
};

/// The pointer to @p x, @p y of an area of @p width by @p height (the outputs' layout), and a
/// left click there when @p click.
void point(wl_proxy* pointer, uint32_t x, uint32_t y, uint32_t width, uint32_t height, bool click)
{
    wl_proxy_marshal(pointer, motionAbsoluteRequest, 0u, x, y, width, height);
    wl_proxy_marshal(pointer, frameRequest);
    for (const uint32_t state : { 1u, 0u }) {
        if (!click)
            break;
        wl_proxy_marshal(pointer, buttonRequest, 0u, leftButton, state);
        wl_proxy_marshal(pointer, frameRequest);
    }
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
    else if (std::strcmp(interface, pointerManagerInterface.name) == 0)
        globals->pointerManager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &pointerManagerInterface, 1));
}

void globalRemoved(void*, wl_registry*, uint32_t) { }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: virtual-keyboard LAYOUTS\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual-keyboard: no Wayland display\n");
        return 1;
    }
    Globals globals;
    static const wl_registry_listener listener = { global, globalRemoved };
    wl_registry_add_listener(wl_display_get_registry(display), &listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager || !globals.pointerManager) {
        std::fprintf(stderr, "virtual-keyboard: the compositor offers no virtual keyboards and pointers\n");
        return 1;
    }
    wl_proxy* keyboard
        = wl_proxy_marshal_constructor(globals.manager, 0, &virtualKeyboardInterface, globals.seat, nullptr);
    wl_proxy* pointer
        = wl_proxy_marshal_constructor(globals.pointerManager, 0, &virtualPointerInterface, globals.seat, nullptr);

    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names = { "evdev", "pc105", argv[1], "", "" };
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        std::fprintf(stderr, "virtual-keyboard: no keymap for %s\n", argv[1]);
        return 1;
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != ssize_t(size)) {
        std::perror("virtual-keyboard: keymap");
        return 1;
    }
    wl_proxy_marshal(keyboard, keymapRequest, uint32_t(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), fd, uint32_t(size));
    const uint32_t lock = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
    uint32_t group = 0;
    uint32_t locked = 0;
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);

    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        const std::string command(line, std::strcspn(line, "\n"));
        unsigned x = 0;
        unsigned y = 0;
        unsigned width = 0;
        unsigned height = 0;
        char verb[8] = {};
        if (std::sscanf(command.c_str(), "%7s %u %u %u %u", verb, &x, &y, &width, &height) == 5
            && (std::strcmp(verb, "point") == 0 || std::strcmp(verb, "click") == 0)) {
            point(pointer, x, y, width, height, verb[0] == 'c');
            wl_display_roundtrip(display);
            std::printf("ok\n");
            std::fflush(stdout);
            continue;
        }
        if (command.rfind("group ", 0) == 0)
            group = uint32_t(std::stoul(command.substr(6)));
        else if (command == "caps on")
            locked = lock;
        else if (command == "caps off")
            locked = 0;
        else {
            std::fprintf(stderr, "virtual-keyboard: unknown command '%s'\n", command.c_str());
            continue;
        }
        wl_proxy_marshal(keyboard, modifiersRequest, 0u, 0u, locked, group);
        wl_display_roundtrip(display);
        std::printf("ok\n");
        std::fflush(stdout);
    }
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return 0;
}
