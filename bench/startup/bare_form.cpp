// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// The yardstick bench_startup holds a login screen host against: a plain Qt Widgets program
// that loads a 100-widget Designer form with QUiLoader, as a theme loads its forms, and shows
// it full screen until it is killed. An optional argument names another form to load. With
// --lean it pays none of the costs a login screen can avoid: Qt's GL integration is off and
// QUiLoader loads no Designer plug-in (bench_greeters' floor).
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QUiLoader>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    const bool lean = argc > 1 && std::strcmp(argv[1], "--lean") == 0;
    if (lean)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    if (lean)
        arguments.removeAt(1);
    const QString path = arguments.size() > 1 ? arguments.at(1) : QStringLiteral(BARE_FORM_UI);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bare_form: can't read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 1;
    }
    // Constructed here, not earlier, so its plug-in scan counts as part of loading the form.
    const QStringList pluginPaths = QCoreApplication::libraryPaths();
    if (lean)
        QCoreApplication::setLibraryPaths(QStringList());
    QUiLoader loader;
    QCoreApplication::setLibraryPaths(pluginPaths);
    const std::unique_ptr<QWidget> form(loader.load(&file));
    if (!form) {
        std::fprintf(stderr, "bare_form: can't load %s: %s\n", qPrintable(path), qPrintable(loader.errorString()));
        return 1;
    }
    // Like a login screen, it covers the screen itself: without a window manager, as under Xvfb,
    // nobody acts on the full-screen state.
    form->setGeometry(QGuiApplication::primaryScreen()->geometry());
    form->showFullScreen();
    return app.exec();
}
