// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeSurfaces.h"

// Defined here so that the class's type information lives in the library alone: the host's
// dynamic_cast and a plug-in's widget then agree on one type across both shared objects.
ThemeSurfaces::~ThemeSurfaces() = default;
