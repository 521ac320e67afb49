// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "XdoTool.h"

#include <QProcess>
#include <QTest>

bool XdoTool::run(const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("xdotool"), arguments);
    // True only when xdotool ends within 30 s, normally and with exit code 0; a program that
    // cannot be started also gives false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString XdoTool::keyboardWindow()
{
    QProcess xdotool;
    // The chained commands print the name of the focused window. On failure or timeout, whatever
    // output arrived, usually nothing, is returned, trimmed of its newline.
    xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname") });
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

bool XdoTool::waitForWindow(const QString& title, int timeoutMs)
{
    return QTest::qWaitFor(
        [&title] {
            // qWaitFor repeats this while processing events until it holds or timeoutMs runs out;
            // xdotool search succeeds only when a visible window matches title as its --name
            // pattern.
            return run({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title });
        },
        timeoutMs);
}
