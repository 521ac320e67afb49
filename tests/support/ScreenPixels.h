// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QByteArray>
#include <QImage>

/**
 * What the X server of $DISPLAY shows, read from its root window, and a face in a colour no
 * theme uses, whose pixels tell that a face is on screen.
 */
namespace ScreenPixels
{

/// The root window's picture; null when the server cannot be read.
QImage screenImage();
/// How many pixels of the root window are magenta; -1 when the server cannot be read.
int magentaPixels();
/// A 64×64 magenta face, as PNG.
QByteArray magentaFace();

} // namespace ScreenPixels
