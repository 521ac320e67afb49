// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// vestibule-greetd-greeter: the toolkit's login screen as greetd's greeter.
#include "GreetdGreeter.h"
#include "GreeterMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return runGreeter(argc, argv, GreetdGreeter::program(), [](const GreeterOptions& options) {
        GreetdGreeter greeter(options);
        if (!greeter.start())
            return 1;
        return QApplication::exec();
    });
}
