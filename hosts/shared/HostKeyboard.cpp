// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostKeyboard.h"

#include "Exceptions.h"
#include "HostReport.h"
#include "WaylandKeyboard.h"
#include "XKeyboard.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QStringList>
#include <QX11Info>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace
{

/// Hands the X server's keyboard events to the keyboard object, which reports layout and Caps Lock.
class KeyboardEventRouter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override
    {
        try {
            XKeyboard::instance()->xcbGenericEventHandle(eventType, message, result);
        } catch (const DetailsException& error) {
            // Once is enough: the screen goes on without layout updates.
            if (!m_reported) {
                m_reported = true;
                reportOnStderr(QStringLiteral("keyboard events cannot be read: %1").arg(error.fullDetails()));
            }
        }
        return false;
    }

private:
    bool m_reported = false;
};

} // namespace

namespace
{

KeyboardSource* keyboardSource = nullptr;

} // namespace

void HostKeyboard::init()
{
    if (keyboardSource)
        return;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        auto* wayland = new WaylandKeyboard;
        keyboardSource = wayland;
        if (!wayland->isConnected())
            reportOnStderr(QStringLiteral("no keyboard layouts: the compositor offers no seat"));
        return;
    }
    keyboardSource = XKeyboard::instance();
    try {
        XKeyboard::instance()->init();
        static KeyboardEventRouter router;
        QCoreApplication::instance()->installNativeEventFilter(&router);
    } catch (const DetailsException& error) {
        reportOnStderr(QStringLiteral("no keyboard layouts: %1").arg(error.fullDetails()));
    }
}

KeyboardSource* HostKeyboard::source()
{
    init();
    return keyboardSource;
}

bool HostKeyboard::parseNumLock(const QString& word, NumLock* numLock)
{
    static const QList<QPair<QString, NumLock>> words { { QStringLiteral("keep"), NumLock::Keep },
        { QStringLiteral("on"), NumLock::On }, { QStringLiteral("off"), NumLock::Off } };
    for (const auto& [name, state] : words) {
        if (word == name) {
            *numLock = state;
            return true;
        }
    }
    return false;
}

QString HostKeyboard::applyNumLock(NumLock numLock)
{
    if (numLock == NumLock::Keep || !QX11Info::isPlatformX11())
        return QString();
    Display* display = QX11Info::display();
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!display || !XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor))
        return QStringLiteral("Num Lock cannot be set: the X server has no keyboard extension");
    // The modifier the keymap binds to the Num Lock key: Mod2 on every common keymap, but not
    // on all of them, and none on a keymap without the key.
    const unsigned int mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (mask == 0)
        return QStringLiteral("Num Lock cannot be set: the keyboard has no Num Lock key");
    if (!XkbLockModifiers(display, XkbUseCoreKbd, mask, numLock == NumLock::On ? mask : 0))
        return QStringLiteral("Num Lock cannot be set: the request cannot be sent to the X server");
    XSync(display, False);
    return QString();
}

QStringList HostKeyboard::compositorLines(NumLock numLock)
{
    // sway 1.7 takes xkb_numlock only from its configuration ("Can only be used in config
    // file" over IPC), and locks it when it sets up a keyboard's keymap.
    switch (numLock) {
    case NumLock::On:
        return { QStringLiteral("input type:keyboard xkb_numlock enabled") };
    case NumLock::Off:
        return { QStringLiteral("input type:keyboard xkb_numlock disabled") };
    case NumLock::Keep:
        break;
    }
    return QStringList();
}
