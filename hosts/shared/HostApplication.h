// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PrivateRuntimeDir.h"
#include "ScreenReaderLauncher.h"

#include <QApplication>

/**
 * A host's application object with what comes before and around it, in one order for every
 * host: accessibility on from the first frame (a screen reader started later finds every
 * control), Qt's start-up settings, a runtime directory of its own where the session gave
 * none (it outlives the application, whose helpers keep their sockets in it), the application
 * without the host's command line (Qt reads options of its own there, "-plugin" among them)
 * and Super+Alt+S for the screen reader. The host's own environment (scale, language) must
 * be set before it is made.
 */
class HostApplication
{
public:
    /// @p argv: the program's, which must outlive this object.
    explicit HostApplication(char** argv);

    QApplication& application();

private:
    /// Settles what must be known before the application object exists; the argument count Qt gets.
    static int prepare();

    int m_argc;
    PrivateRuntimeDir m_runtimeDir;
    QApplication m_application;
    ScreenReaderLauncher m_screenReader;
};
