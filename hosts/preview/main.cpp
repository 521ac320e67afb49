// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// vestibule-preview: the real login screen without a display manager.
#include "HostApplication.h"
#include "HostReport.h"
#include "PreviewOptions.h"
#include "PreviewRunner.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Names the program in its messages from the first on (see reportOnStderr()).
    QCoreApplication::setApplicationName(QStringLiteral("vestibule-preview"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    PreviewOptions options;
    QString error;
    if (!PreviewOptions::parse(arguments, options, &error)) {
        reportOnStderr(error);
        std::fprintf(stderr, "\n%s", qUtf8Printable(PreviewOptions::usage()));
        return 2;
    }
    if (options.help || options.version) {
        std::printf("%s", qUtf8Printable(options.help ? PreviewOptions::usage() : PreviewOptions::versionText()));
        return 0;
    }

    // Scale and language must be known before the application object exists.
    PreviewRunner::prepareEnvironment(options);
    HostApplication host(argv);
    Q_INIT_RESOURCE(preview);
    return PreviewRunner(options).run();
}
