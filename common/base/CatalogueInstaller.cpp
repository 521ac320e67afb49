// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CatalogueInstaller.h"

#include "SystemPaths.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QTranslator>

// Returns true only when the translator is installed during this call; when the call is handed
// over to the application's thread, this call returns false even if the later install works.
bool CatalogueInstaller::install(const QString& fileName)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no owner for the translator and no thread to install
    // it on.
    if (!app)
        return false;
    if (QThread::currentThread() != app->thread()) {
        // The same call is queued to run on the application's thread once its event loop runs; its
        // result is dropped.
        QTimer::singleShot(0, app, [fileName] { install(fileName); });
        return false;
    }

    // Parented to the application, so the translator lives as long as the application does.
    auto* translator = new QTranslator(app);
    if (translator->load(QLocale::system(), fileName, QStringLiteral("_"), SystemPaths::translationsDir(), QString())
        && QCoreApplication::installTranslator(translator)) {
        return true;
    }
    // A failed load or install frees the translator again, so nothing is left behind.
    delete translator;
    return false;
}

namespace
{

void installLibraryCatalogue()
{
    CatalogueInstaller::install(QStringLiteral("libvestibule_common"));
}

} // namespace

// Qt calls this each time a QCoreApplication is built, so the library's own catalogue is installed
// without the host doing anything.
Q_COREAPP_STARTUP_FUNCTION(installLibraryCatalogue)
