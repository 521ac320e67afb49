// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QStringList>

class QDir;

/**
 * The forms part of the theme check: each form loaded through the library, every object the
 * library's widgets and the plug-ins look up in them by name, and the pictures they name.
 * Each mistake is one line, with the form and, where the file has it, the line; what Qt's
 * form loader says meanwhile is turned into those lines rather than said beside them.
 */
class FormChecker
{
public:
    /**
     * Appends a line to @p problems for each mistake in the forms of the theme in @p dir;
     * @p userItems: the user item forms as well, which only the user lists read.
     */
    static void check(const QDir& dir, bool userItems, QStringList& problems);
};
