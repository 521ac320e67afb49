// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// vestibule-lightdm-greeter: the toolkit's login screen as LightDM's greeter.
#include "GreeterMain.h"
#include "LightDmGreeter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return runGreeter(argc, argv, LightDmGreeter::program(), [](const GreeterOptions& options) {
        LightDmGreeter greeter(options);
        greeter.start();
        return QApplication::exec();
    });
}
