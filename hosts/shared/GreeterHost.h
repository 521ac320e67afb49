// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostSetup.h"
#include "ScreenCoverage.h"
#include "ShutdownAction.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BaseThemeWidget;
class FallbackLoginForm;
class GreeterManagers;
class HostBackend;
class QWidget;

/// Which theme a host shows, and how.
struct HostConfig {
    QString themeDir; ///< the theme directory to show
    QString plugin; ///< the plug-in file, or a name for the library to resolve
    /// Tried in order when the theme cannot be built (directory, plug-in); after them the built-in form.
    QList<QPair<QString, QString>> fallbackThemes;
    bool builtInFallback = false; ///< with no theme left, show the plain built-in form instead of failing
    QString language; ///< the language of theme translations and session names ("ru")
    QSize geometry { 1280, 800 };
    bool fullscreen = false; ///< every monitor covered, the login screen on one of them
    MonitorOptions monitors;
    QString prevUserFile; ///< where the previous user is kept
    QString windowTitle;
};

/**
 * The greeter host around a theme: the keyboard, the users and their faces, the sessions,
 * all eight managers in their registry, the theme built by the library's creator, its
 * messages shown as message boxes, and a backend answering every request. Hosts differ
 * only in where the setup comes from and in the backend. The theme widget is deleted
 * before the backend, and both before the registry.
 */
class GreeterHost : public QObject
{
    Q_OBJECT
public:
    using BackendFactory = std::function<std::unique_ptr<HostBackend>(GreeterManagers*)>;

    GreeterHost(const HostConfig& config, QObject* parent = nullptr);
    ~GreeterHost() override;

    /**
     * Builds the screen from @p setup with the backend @p makeBackend makes for its
     * registry, shows it and runs the theme's start (the auto-login countdown). When no theme
     * can be built and there is no built-in fallback, throws CommonException saying which
     * theme and why, which the caller reports (the host has reported the others).
     */
    void start(const HostSetup& setup, const BackendFactory& makeBackend);
    /// Removes the screen, the backend and the registry, in that order.
    void tearDown();
    /**
     * Empties every secret field of the screen and closes the dialogs that ask for one: the
     * screen no longer faces its user (a session started, the machine sleeps, another
     * terminal is shown). A login in progress is the backend's to cancel first.
     */
    void forgetSecrets();

    /// The theme's widget; null before start() and while the built-in form shows.
    BaseThemeWidget* widget() const;
    /// The window on the screen: the theme's widget or the built-in form.
    QWidget* window() const;
    GreeterManagers* managers() const;
    HostBackend* backend() const;
    /// The monitors' keeper while the screen shows full-screen; null in a window.
    ScreenCoverage* coverage() const;

Q_SIGNALS:
    /// The backend started a session for @p user.
    void sessionStarted(const QString& user, const QString& session);
    /// The theme asks for a message box ("error" or "warning"); sent before the box shows.
    void themeMessage(const QString& kind, const QString& message);

private:
    void buildManagers(const HostSetup& setup);
    /// The first theme that builds, of the configured one and its fallbacks; null if none does.
    BaseThemeWidget* buildTheme();
    BaseThemeWidget* createTheme(const QString& themeDir, const QString& plugin) const;
    void connectMessages(BaseThemeWidget* widget);
    void showMessage(BaseThemeWidget* widget, QMessageBox::Icon icon, const QString& message);
    /// Runs @p start (a session) once the message standing, if any, was read.
    void startAfterReading(std::function<void()> start);
    /// The session waiting for its note to be read does not start after all.
    void dropPendingStart();
    /// Asks whether to shut down or restart (@p action) while @p openSessions sessions are open; @p go does it.
    void confirmPower(ShutdownAction action, int openSessions, std::function<void()> go);
    void show(QWidget* window);
    /// The theme's background for another monitor: composed for its size where the theme can.
    QImage backgroundImage(const QSize& size, double ratio) const;

    HostConfig m_config;
    std::unique_ptr<GreeterManagers> m_managers;
    std::unique_ptr<HostBackend> m_backend;
    std::unique_ptr<BaseThemeWidget> m_widget;
    std::unique_ptr<FallbackLoginForm> m_fallback;
    std::unique_ptr<ScreenCoverage> m_coverage;
    QPointer<QMessageBox> m_messageBox; ///< the one PAM message standing
    QPointer<QMessageBox> m_powerQuestion; ///< whether to shut down while others are logged in
    QStringList m_notes; ///< what PAM said in the login in progress
    bool m_answerAwaited = false; ///< PAM asked the user something the user has not answered yet
    std::weak_ptr<std::function<void()>> m_pendingStart; ///< a session waiting for its note to be read
};
