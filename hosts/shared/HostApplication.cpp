// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostApplication.h"

#include <QByteArray>
#include <QtGlobal>

HostApplication::HostApplication(char** argv)
    : m_argc(prepare())
    , m_application(m_argc, argv)
{
}

QApplication& HostApplication::application()
{
    return m_application;
}

int HostApplication::prepare()
{
    ScreenReaderLauncher::enableAccessibility();
    // Qt's probe of the X server's GL integration costs every start, and nothing of a login
    // screen draws with GL; unless the environment chooses one.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    return 1;
}
