// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostReport.h"

#include <QCoreApplication>

#include <cstdio>

void reportOnStderr(const QString& text)
{
    // The program's name comes first so a shared log shows whose line it is; each report ends its
    // line.
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()), qUtf8Printable(text));
}
