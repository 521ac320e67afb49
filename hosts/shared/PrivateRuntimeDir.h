// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QTemporaryDir>

#include <memory>

/**
 * A runtime directory of the host's own where its session gave it none (XDG_RUNTIME_DIR unset,
 * as when a display manager starts a greeter without a logind session): Qt and the helpers the
 * host starts keep their sockets there instead of complaining on every start. Made before the
 * application object, private to the user (mode 0700) and removed with this object.
 */
class PrivateRuntimeDir
{
public:
    PrivateRuntimeDir();
    ~PrivateRuntimeDir();
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    std::unique_ptr<QTemporaryDir> m_dir; ///< null when the session has a runtime directory
};
