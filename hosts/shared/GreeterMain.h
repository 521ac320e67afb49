// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "GreeterOptions.h"

#include <functional>

/**
 * The program around a display manager's greeter, the same for each: the memory guarded before
 * anything holds a secret, a UTF-8 locale, the command line and the configuration file read
 * (--help and --version answered), the greeter's own compositor under --wayland, the scale,
 * the application object, and SIGTERM and SIGINT ending the event loop cleanly. @p run makes
 * the greeter, runs the event loop and returns the program's exit code.
 */
int runGreeter(
    int argc, char** argv, const GreeterProgram& program, const std::function<int(const GreeterOptions& options)>& run);
