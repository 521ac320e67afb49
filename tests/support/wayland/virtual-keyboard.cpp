// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// A keyboard plugged into a Wayland seat through the virtual keyboard protocol (wlroots'
// zwp_virtual_keyboard_v1), with the keymap of the layouts given, for greeters under test in a
// headless compositor that has no keyboard of its own. It reads commands from standard input,
// one per line, and says "ok" for each once the compositor has them:
//
//   group N         the active layout becomes the N-th (from 0)
//   caps on|off     Caps Lock locked or not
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

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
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
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "virtual-keyboard: the compositor offers no virtual keyboards\n");
        return 1;
    }
    wl_proxy* keyboard
        = wl_proxy_marshal_constructor(globals.manager, 0, &virtualKeyboardInterface, globals.seat, nullptr);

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
