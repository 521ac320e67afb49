// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreeterHost.h"

#include "DialogLook.h"

#include "BaseThemeWidget.h"
#include "CatalogueInstaller.h"
#include "ConsoleAuthManager.h"
#include "DialogLook.h"
#include "Exceptions.h"
#include "FallbackLoginForm.h"
#include "GreeterManagers.h"
#include "HostBackend.h"
#include "HostKeyboard.h"
#include "HostReport.h"
#include "KeyboardManager.h"
#include "LocalAuthManager.h"
#include "Secrets.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "SystemInfo.h"
#include "ThemeInfo.h"
#include "ThemeSurfaces.h"
#include "ThemeWidgetCreator.h"
#include "VirtualKeyboardManager.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace
{

constexpr int pixmapCacheKiB = 1024;
// Screens whose width-to-height ratios differ by less than this share a background (1366x768 and 1920x1080).
constexpr double sameShape = 0.01;

/// How long a message of @p text stays before the session replaces it: a second and a half, and
/// as long again as it takes to read it at a slow pace (about 15 characters a second).
int readingMs(const QString& text)
{
    return std::clamp(1500 + int(text.size()) * 65, 3000, 15000);
}

/// Qt's own texts (the dialogs' "Cancel") in @p language, once per process.
void installQtCatalogue(const QString& language)
{
    static QString installed;
    if (language.isEmpty() || language == installed)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qt_") + language, QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return;
    }
    installed = language;
}

} // namespace

GreeterHost::GreeterHost(const HostConfig& config, QObject* parent)
    : QObject(parent)
    , m_config(config)
{
}

GreeterHost::~GreeterHost()
{
    tearDown();
}

BaseThemeWidget* GreeterHost::widget() const
{
    return m_widget.get();
}

QWidget* GreeterHost::window() const
{
    if (m_widget)
        return m_widget.get();
    return m_fallback.get();
}

GreeterManagers* GreeterHost::managers() const
{
    return m_managers.get();
}

HostBackend* GreeterHost::backend() const
{
    return m_backend.get();
}

ScreenCoverage* GreeterHost::coverage() const
{
    return m_coverage.get();
}

void GreeterHost::start(const HostSetup& setup, const BackendFactory& makeBackend)
{
    tearDown();
    // The host's own words (the built-in form, the backends' messages), once per process; the
    // catalogue is looked up only now, when a host has put the system paths where they belong.
    static const bool catalogueInstalled = CatalogueInstaller::install(QStringLiteral("vestibule_host"));
    Q_UNUSED(catalogueInstalled)
    installQtCatalogue(m_config.language);
    HostKeyboard::init();
    Secrets::guardFields();
    // Qt keeps up to 10 MiB of drawn style pieces; a screen that stays up for weeks fills all of
    // it, since each failed login redraws its buttons with palettes of their own. A few widgets
    // need far less.
    QPixmapCache::setCacheLimit(pixmapCacheKiB);
    buildManagers(setup);
    m_backend = makeBackend(m_managers.get());
    connect(m_backend.get(), &HostBackend::sessionStarted, this, &GreeterHost::forgetSecrets);
    connect(m_backend.get(), &HostBackend::sessionStarted, this, &GreeterHost::sessionStarted);
    m_backend->setSessionGate([this](std::function<void()> start) { startAfterReading(std::move(start)); });
    // PAM's notes of the login in progress, for the time it takes to read them before its session.
    auto* auth = HostBackend::managerOf<LocalAuthManager>(m_managers.get());
    connect(auth, &LocalAuthManager::messageReceived, this, [this](const QString& note) { m_notes << note; });
    // What stood on the screen while the user answered PAM's question (a new password, a code,
    // the generic theme's prompt) has been read. An Enter that answers nothing (pressed while
    // PAM works, or as the last note shows) says nothing of what was read: the note still waits.
    const auto asked = [this] { m_answerAwaited = true; };
    const auto answered = [this] {
        if (std::exchange(m_answerAwaited, false))
            m_notes.clear();
    };
    connect(auth, &LocalAuthManager::passwordChangeRequested, this, asked);
    connect(auth, &LocalAuthManager::anotherRequestDialog, this, asked);
    connect(auth, &LocalAuthManager::requestReceived, this, asked);
    connect(auth, &LocalAuthManager::newPasswordInsertionCompleted, this, answered);
    connect(auth, &LocalAuthManager::sendStringToPam, this, answered);
    connect(auth, &LocalAuthManager::sendAnswerToPam, this, answered);
    // A login that failed or gave way to another while its note was read starts no session.
    const auto ended = [this] {
        m_notes.clear();
        m_answerAwaited = false;
        dropPendingStart();
    };
    connect(auth, &LocalAuthManager::loginRequest, this, ended);
    connect(auth, &LocalAuthManager::loginFailed, this, ended);
    m_backend->setPowerConfirmation([this](ShutdownAction action, int openSessions, std::function<void()> go) {
        confirmPower(action, openSessions, std::move(go));
    });

    m_widget.reset(buildTheme());
    if (!m_widget) {
        m_fallback = std::make_unique<FallbackLoginForm>(HostBackend::managerOf<LocalAuthManager>(m_managers.get()));
        m_fallback->setWindowTitle(m_config.windowTitle);
        show(m_fallback.get());
        return;
    }
    m_widget->setWindowTitle(m_config.windowTitle);
    connectMessages(m_widget.get());
    show(m_widget.get());
    m_widget->exec();
}

void GreeterHost::tearDown()
{
    // The theme points into the registry: it goes first, and the backend answers nothing while it does.
    if (m_backend)
        m_backend->stop();
    m_coverage.reset();
    m_widget.reset();
    m_fallback.reset();
    m_backend.reset();
    m_managers.reset();
}

void GreeterHost::dropPendingStart()
{
    if (const auto pending = m_pendingStart.lock())
        *pending = nullptr;
}

void GreeterHost::forgetSecrets()
{
    dropPendingStart();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        Secrets::wipeFields(window);
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && !dialog->findChildren<QLineEdit*>().isEmpty())
            dialog->reject();
    }
}

void GreeterHost::buildManagers(const HostSetup& setup)
{
    // Every manager, without a parent, into the registry that owns them.
    auto* auth = new LocalAuthManager(setup.autoLoginDelay, setup.autoLoginUser);
    auth->setHostname(setup.hostname);
    auth->setFocusPassword(true);
    auto* users = new UsersManager(setup.accounts, setup.faces, setup.tokenUsersOnly, setup.listUsers,
        setup.defaultUser, setup.preselUser, setup.userCompletion, setup.firstScreen, setup.listUsers);
    // The users are shown on the machine the greeting names (the preview's is its scenario's).
    if (!setup.hostname.isEmpty())
        users->setHostname(setup.hostname);
    const QSet<Manager*> all {
        auth,
        users,
        new SessionsManager(setup.sessions),
        new ShutdownManager(!setup.shutdownAllowed),
        new ConsoleAuthManager(setup.console),
        new ConnectionManager(setup.connection),
        new KeyboardManager(HostKeyboard::source()),
        new VirtualKeyboardManager(setup.virtualKeyboard, 0),
    };
    m_managers = std::make_unique<GreeterManagers>(all);
}

BaseThemeWidget* GreeterHost::buildTheme()
{
    QList<QPair<QString, QString>> candidates { { m_config.themeDir, m_config.plugin } };
    candidates += m_config.fallbackThemes;
    QString lastError;
    for (int i = 0; i < candidates.size(); ++i) {
        const auto& [themeDir, plugin] = candidates.at(i);
        if (!lastError.isEmpty())
            reportOnStderr(QStringLiteral("trying the theme %1 instead").arg(themeDir));
        try {
            return createTheme(themeDir, plugin);
        } catch (const DetailsException& error) {
            lastError = QStringLiteral("the theme %1 cannot be shown: %2").arg(themeDir, error.fullDetails());
        } catch (const std::exception& error) {
            lastError = QStringLiteral("the theme %1 cannot be shown: %2")
                            .arg(themeDir, QString::fromLocal8Bit(error.what()));
        }
        // The last failure is the caller's to report when nothing stands in for the theme.
        if (m_config.builtInFallback || i + 1 < candidates.size())
            reportOnStderr(lastError);
    }
    if (!m_config.builtInFallback)
        throw CommonException(lastError);
    reportOnStderr(QStringLiteral("no theme can be shown; showing the built-in login form"));
    return nullptr;
}

BaseThemeWidget* GreeterHost::createTheme(const QString& themeDir, const QString& plugin) const
{
    ThemeInfo info(themeDir);
    info.read();
    SystemInfo systemInfo;
    systemInfo.loginPlugins = QStringList { plugin };
    systemInfo.listUsers = HostBackend::managerOf<UsersManager>(m_managers.get())->userListEnabled();
    systemInfo.language = m_config.language;
    systemInfo.prevUserKey = QStringLiteral("user");
    systemInfo.prevUserFile = m_config.prevUserFile;
    return ThemeWidgetCreator::create(info, systemInfo, m_managers.get());
}

void GreeterHost::connectMessages(BaseThemeWidget* widget)
{
    connect(widget, &BaseThemeWidget::showMessageError, this, [this, widget](const QString& message) {
        emit themeMessage(QStringLiteral("error"), message);
        showMessage(widget, QMessageBox::Critical, message);
    });
    connect(widget, &BaseThemeWidget::showMessageWarning, this, [this, widget](const QString& message) {
        emit themeMessage(QStringLiteral("warning"), message);
        showMessage(widget, QMessageBox::Warning, message);
    });
}

void GreeterHost::showMessage(BaseThemeWidget* widget, QMessageBox::Icon icon, const QString& message)
{
    // In a box, a note is read for as long as the box stands (see startAfterReading()).
    m_notes.clear();
    // One box at a time: what PAM says while one stands joins it, an error makes it an error box.
    if (m_messageBox && m_messageBox->isVisible()) {
        m_messageBox->setText(m_messageBox->text() + QLatin1Char('\n') + message);
        if (icon == QMessageBox::Critical)
            m_messageBox->setIcon(icon);
    } else {
        auto* box = new QMessageBox(
            icon, icon == QMessageBox::Critical ? tr("Error") : tr("Warning"), QString(), QMessageBox::Ok, widget);
        // What PAM and the daemon say is text, whatever it looks like: markup could make the box
        // read files (an <img> naming a pipe would stop the screen for good).
        box->setTextFormat(Qt::PlainText);
        box->setText(message);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogLook::apply(box);
        m_messageBox = box;
        box->open();
        // Without a window manager nothing else gives it the keyboard.
        box->activateWindow();
    }
    // Below the chosen user's name where the theme says where that is (another maker's may not).
    const auto* surfaces = dynamic_cast<const ThemeSurfaces*>(widget);
    DialogLook::place(m_messageBox, surfaces ? surfaces->dialogArea() : QRect());
}

void GreeterHost::startAfterReading(std::function<void()> start)
{
    // What PAM said in a login that went through (a password about to expire, a server's
    // welcome) would go with the screen: it stays until the user closes its box or has had the
    // time to read it, whichever comes first. A theme that shows it in a line of its own (the
    // generic theme's) keeps it for the reading time.
    const QString notes = std::exchange(m_notes, {}).join(QLatin1Char('\n'));
    const bool boxed = m_messageBox && m_messageBox->isVisible();
    if (!boxed && notes.isEmpty()) {
        start();
        return;
    }
    // Leaving the screen meanwhile (sleep, another terminal) ends the login: the session does
    // not start after all (see forgetSecrets()).
    auto pending = std::make_shared<std::function<void()>>(std::move(start));
    m_pendingStart = pending;
    const auto go = [this, pending] {
        if (!*pending)
            return;
        const std::function<void()> now = std::exchange(*pending, nullptr);
        if (m_messageBox)
            m_messageBox->close();
        now();
    };
    if (boxed)
        connect(m_messageBox, &QDialog::finished, this, go);
    QTimer::singleShot(readingMs(boxed ? m_messageBox->text() : notes), this, go);
}

void GreeterHost::confirmPower(ShutdownAction action, int openSessions, std::function<void()> go)
{
    QWidget* parent = m_widget ? static_cast<QWidget*>(m_widget.get()) : m_fallback.get();
    // A key held down repeats its shortcut: one question at a time, the repeats are dropped.
    if (m_powerQuestion && m_powerQuestion->isVisible())
        return;
    const bool restart = action == ShutdownAction::Reboot;
    auto* box = new QMessageBox(QMessageBox::Warning, restart ? tr("Restart") : tr("Shut down"),
        tr("Sessions open on this computer: %1. Their unsaved work will be lost.").arg(openSessions) + QLatin1Char('\n')
            + (restart ? tr("Restart anyway?") : tr("Shut down anyway?")),
        QMessageBox::NoButton, parent);
    QPushButton* act = box->addButton(restart ? tr("Restart") : tr("Shut down"), QMessageBox::AcceptRole);
    // A key pressed out of habit keeps everyone's work: Enter and Escape both cancel.
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogLook::apply(box);
    m_powerQuestion = box;
    connect(box, &QDialog::finished, this, [box, act, go = std::move(go)] {
        if (box->clickedButton() == act)
            go();
    });
    box->open();
    box->activateWindow();
    cancel->setFocus(Qt::OtherFocusReason);
    const auto* surfaces = dynamic_cast<const ThemeSurfaces*>(m_widget.get());
    DialogLook::place(box, surfaces ? surfaces->dialogArea() : QRect());
}

void GreeterHost::show(QWidget* window)
{
    if (!m_config.fullscreen) {
        window->resize(m_config.geometry);
        window->show();
        window->activateWindow();
        return;
    }
    // A greeter's X server has no window manager to make the window as large as a monitor or
    // to cover the others: the host does both, and follows the monitors as they change.
    m_coverage = std::make_unique<ScreenCoverage>(
        window, [this](const QSize& size, qreal ratio) { return backgroundImage(size, ratio); }, m_config.monitors);
    // The login screen first, so that the other monitors can reuse its background.
    m_coverage->placeLogin();
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    m_coverage->start();
}

QImage GreeterHost::backgroundImage(const QSize& size, double ratio) const
{
    if (!m_widget)
        return QImage();
    // A monitor of the login screen's shape shows its background, only smaller.
    const QPixmap drawn = m_widget->backgroundPixmap();
    const QSize pixels = size * ratio;
    const double shape = double(size.width()) / size.height();
    const double drawnShape = drawn.isNull() ? 0 : double(drawn.width()) / drawn.height();
    if (std::abs(shape - drawnShape) < sameShape * shape && drawn.width() >= pixels.width())
        return drawn.toImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (auto* surfaces = dynamic_cast<ThemeSurfaces*>(m_widget.get()))
        return surfaces->backgroundImage(size, ratio);
    // A theme of another maker: its own background, stretched to cover the monitor.
    if (drawn.isNull())
        return QImage();
    return drawn.toImage().scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}
