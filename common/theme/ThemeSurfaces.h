// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vestibule_common_export.h"

#include <QImage>
#include <QRect>
#include <QSize>

/**
 * What a theme widget may offer the host beyond BaseThemeWidget: the parts of the screen the
 * host draws around it. A theme widget derives from it beside BaseThemeWidget, and the host
 * asks with dynamic_cast; a theme that does not is shown with the host's own fallbacks (its
 * dialogs centred, its background snapshot stretched over the other monitors). Kept apart from
 * BaseThemeWidget so that plug-ins built against that class keep their layout.
 */
class VESTIBULE_COMMON_EXPORT ThemeSurfaces
{
public:
    virtual ~ThemeSurfaces();

    /**
     * Where the host's message boxes stand, in global coordinates: the part of the screen that
     * leaves what the user needs to see (the chosen user's face and name) in view.
     */
    virtual QRect dialogArea() const = 0;
    /**
     * The background the theme would draw on a monitor of @p size (in pixels of a scale of
     * @p ratio), composed for that size; a null image when the theme has none. The caller owns
     * the image. Called on the GUI thread.
     */
    virtual QImage backgroundImage(const QSize& size, double ratio) = 0;

protected:
    ThemeSurfaces() = default;
    ThemeSurfaces(const ThemeSurfaces&) = default;
    ThemeSurfaces& operator=(const ThemeSurfaces&) = default;
};
