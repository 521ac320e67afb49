// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScreenPixels.h"

#include <QBuffer>
#include <QColor>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Reads the whole root window with a single XGetImage call and copies it pixel by pixel into an
// RGB32 QImage of the root's size. A failed connection or a failed XGetImage gives a null image,
// and the display is closed either way.
QImage ScreenPixels::screenImage()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QImage();
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    QImage screen(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; image && y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < attributes.width; ++x)
            line[x] = QRgb(XGetPixel(image, x, y)) | 0xff000000u;
    }
    if (image)
        XDestroyImage(image);
    XCloseDisplay(display);
    return image ? screen : QImage();
}

int ScreenPixels::magentaPixels()
{
    const QImage screen = screenImage();
    if (screen.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            // Near-magenta within a tolerance, so blended or scaled edges still count: (230, 30,
            // 225) counts, (255, 0, 200) does not.
            if (qRed(line[x]) > 220 && qGreen(line[x]) < 40 && qBlue(line[x]) > 220)
                ++count;
        }
    }
    return count;
}

QByteArray ScreenPixels::magentaFace()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Written as PNG into an in-memory buffer, so the returned bytes are a whole PNG file.
    image.save(&buffer, "PNG");
    return bytes;
}
