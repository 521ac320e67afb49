// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeWidgetCore.h"

#include "AutoLoginDialog.h"
#include "BackgroundWidget.h"
#include "CommonWidget.h"
#include "ConnectionManager.h"
#include "DialogLook.h"
#include "FormObjects.h"
#include "KeyboardManager.h"
#include "LocalAuthManager.h"
#include "LoginWidget.h"
#include "NewPasswordDialog.h"
#include "Secrets.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "SystemPaths.h"
#include "ThemeWidgetCreator.h"
#include "UntrustedImage.h"
#include "Utils.h"
#include "WallpaperUtils.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace
{

const QString defaultWallpaperName = QStringLiteral("nimb-default-modern");
// The keyboard reports its layout reliably only once the X server has applied the
// configuration; the layout is read once more after this pause.
constexpr int layoutSettleMs = 1000;
constexpr int loginFailedPauseMs = 2000;

/// The settings the default wallpaper implies wherever the theme's file leaves a value out.
void completeDefaultWallpaperSettings(BackgroundSettings& settings)
{
    if (!settings.blur.hasEnable) {
        settings.blur.hasEnable = true;
        settings.blur.enable = true;
    }
    if (!settings.blur.hasRadius) {
        settings.blur.hasRadius = true;
        settings.blur.radius = 5.0;
    }
    if (!settings.logo.hasEnable) {
        settings.logo.hasEnable = true;
        settings.logo.enable = true;
    }
    if (!settings.hasColorOverlay) {
        settings.hasColorOverlay = true;
        settings.colorOverlay = QColor::fromRgba64(0, 0, 0, 0x6666);
    }
    if (!settings.hasKeepProportions) {
        settings.hasKeepProportions = true;
        settings.keepProportions = false;
    }
}

/**
 * The failure line under the login card: the layout keeps the room of one line, so neither
 * the card nor what lies below moves when the line shows. A text longer than the card is
 * wide wraps, and its further lines lie over what is below for as long as the line shows
 * (the pause after a failure, while the controls are locked).
 */
class FailureLinePlace : public QObject
{
public:
    FailureLinePlace(QBoxLayout* place, QLabel* line, int maxWidth)
        : QObject(line)
        , m_line(line)
        , m_room(new QWidget)
        , m_maxWidth(maxWidth)
    {
        place->addWidget(m_room);
        m_line->setParent(m_room->parentWidget());
        m_line->ensurePolished();
        m_room->setFixedHeight(m_line->sizeHint().height());
        m_line->setWordWrap(true);
        m_room->installEventFilter(this);
        m_line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((watched == m_room && (type == QEvent::Move || type == QEvent::Resize))
            || (watched == m_line && type == QEvent::Show))
            QTimer::singleShot(0, this, [this] { place(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        // As wide as the text on one line, up to the card's width.
        const int frame = m_line->width() - m_line->contentsRect().width();
        const int oneLine = m_line->fontMetrics().horizontalAdvance(m_line->text()) + frame + 2;
        const int width = std::min(oneLine, std::min(m_maxWidth, m_room->width()));
        const QRect room = m_room->geometry();
        m_line->setGeometry(room.left() + (room.width() - width) / 2, room.top(), width, m_line->heightForWidth(width));
        m_line->raise();
    }

    QLabel* m_line;
    QWidget* m_room;
    int m_maxWidth;
};

} // namespace

ThemeWidgetCore::ThemeWidgetCore()
{
    loginFailedTimer.setInterval(loginFailedPauseMs);
    qApp->installEventFilter(this);
}

ThemeWidgetCore::~ThemeWidgetCore()
{
    qApp->removeEventFilter(this);
    // A setup that failed half-way leaves widgets that never joined the screen.
    if (loginWidget && !loginWidget->parent())
        delete loginWidget;
    if (commonWidget && !commonWidget->parent())
        delete commonWidget;
}

QPixmap ThemeWidgetCore::backgroundPixmap() const
{
    if (!background)
        return QPixmap();
    return background->grab(QRect(0, 0, width(), height()));
}

bool ThemeWidgetCore::eventFilter(QObject* watched, QEvent* event)
{
    // A greeter's X server has no window manager: when a dialog or message box closes, no one
    // hands the keyboard back, and a user without a pointer could not type any more. The field
    // that had the keyboard when the box came up gets it back, in the dialog that may still be
    // open under the box. Only the dialogs of this process count, never another program's window.
    const auto* window = qobject_cast<QWidget*>(watched);
    if (watched == this || !window || !window->isWindow() || window->windowType() != Qt::Dialog)
        return BaseThemeWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        m_focusBefore.insert(watched, QApplication::focusWidget());
    } else if (event->type() == QEvent::Hide) {
        const QPointer<QWidget> before = m_focusBefore.take(watched);
        QTimer::singleShot(0, this, [this, before] {
            if (QApplication::activeWindow() || !isVisible())
                return;
            if (before && before->isVisible() && before->isEnabled()) {
                before->window()->activateWindow();
                before->setFocus(Qt::OtherFocusReason);
                return;
            }
            QWidget* next = QApplication::activeModalWidget();
            if (!next && m_passwordDialog && m_passwordDialog->isVisible())
                next = m_passwordDialog;
            (next ? next : static_cast<QWidget*>(this))->activateWindow();
        });
    } else if (event->type() == QEvent::Destroy) {
        m_focusBefore.remove(watched);
    }
    return BaseThemeWidget::eventFilter(watched, event);
}

void ThemeWidgetCore::beginSetup(
    const ThemeDescription& description, GreeterManagers* managers, const SystemInfo& systemInfo)
{
    this->systemInfo = systemInfo;
    this->description = description;
    insertManagers(managers);
    installThemeTranslations();
}

void ThemeWidgetCore::installThemeTranslations() const
{
    if (systemInfo.language.isEmpty())
        return;
    const QDir dir = QFileInfo(description.path()).absoluteDir();
    const QFileInfoList files = dir.entryInfoList(
        { QStringLiteral("*_%1.qm").arg(systemInfo.language) }, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        // Owned by the application: the theme's texts stay translated for the process's life.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(file.absoluteFilePath()))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

void ThemeWidgetCore::loadThemeSettings()
{
    try {
        themeSettings.load(description.dirPath() + QStringLiteral("/settings.yaml"));
    } catch (const std::exception&) {
        // A theme without settings still gives a working screen, with no picture and no renamings.
    }
    // Not sized yet: the backdrop of the likely size is read and composed while the forms load.
    if (!isVisible() && !testAttribute(Qt::WA_Resized))
        prepareBackground();
}

void ThemeWidgetCore::applySessionAliases(QMap<QString, SessionDescription>& sessions) const
{
    QMap<QString, QString> aliases;
    try {
        aliases = themeSettings.sessionAliases(systemInfo.language);
    } catch (const std::exception& error) {
        // One mistyped entry must not leave the machine without a login screen.
        std::fprintf(stderr, "standard-theme: %s: session aliases ignored: %s\n",
            qUtf8Printable(description.dirPath() + QStringLiteral("/settings.yaml")), error.what());
    }
    for (SessionDescription& session : sessions)
        session.alias = aliases.value(session.type);
}

QWidget* ThemeWidgetCore::buildForm(const QString& fileName) const
{
    QWidget* form = ThemeWidgetCreator::create(description.dirPath() + fileName);
    if (!form) {
        // The loader's reason names the file, and the line and column where it has them.
        const QString reason = ThemeWidgetCreator::formError();
        throw CommonException(reason.isEmpty()
                ? QCoreApplication::translate("ThemeWidget", "The file '%1' is not a form")
                      .arg(description.dirPath() + fileName)
                : reason);
    }
    return form;
}

namespace
{

/**
 * Runs @p load on @p form, read from the theme's @p file; a form that the widget did not take
 * in before a failure is deleted. A failure names the file first ("central_widget.ui: ..."),
 * unless it names a form of its own (a user item form the login area reads).
 */
template<typename Load>
void loadForm(const QString& file, QWidget* form, const Load& load)
{
    try {
        load(form);
    } catch (const DetailsException& error) {
        if (!form->parent())
            delete form;
        const QString details = error.fullDetails();
        if (details.section(QLatin1Char(':'), 0, 0).endsWith(QLatin1String(".ui")))
            throw;
        throw CommonException(QStringLiteral("%1: %2").arg(file, details));
    } catch (...) {
        if (!form->parent())
            delete form;
        throw;
    }
}

} // namespace

void ThemeWidgetCore::createCommonWidget(const QMap<QString, SessionDescription>& sessions)
{
    // Made where they stay: a styled form moved under another parent is styled again, whole.
    commonWidget = new CommonWidget(this);
    loadForm(QStringLiteral("common_widget.ui"), buildForm(QStringLiteral("/common_widget.ui")),
        [this](QWidget* form) { commonWidget->load(form); });
    commonWidget->setAvailableSessions(sessions);
}

void ThemeWidgetCore::createLoginWidget(LoginMode mode, const QString& greeting)
{
    const auto* area
        = commonWidget ? commonWidget->findChild<QGridLayout*>(QLatin1String(FormObjects::centralGridLayout)) : nullptr;
    loginWidget = new LoginWidget(area ? area->parentWidget() : nullptr);
    loadForm(QStringLiteral("central_widget.ui"), buildForm(QStringLiteral("/central_widget.ui")),
        [this, mode, &greeting](QWidget* form) {
            if (mode == LoginMode::Generic) {
                loginWidget->loadGeneric(form, description);
            } else {
                loginWidget->setGreetString(greeting);
                loginWidget->load(form, description);
            }
        });
    loginWidget->enableHostnameSelection(false);
}

void ThemeWidgetCore::createBackground()
{
    background = new BackgroundWidget(this);
    background->lower();
    // Hosts build the theme before they give it its size. The picture is chosen for the
    // screen, so the choice waits for the first real size rather than being made (and a
    // wallpaper decoded and blurred) for a size the screen never has; the backdrop of the
    // likely size is made on the side meanwhile (see loadThemeSettings()).
    if (isVisible() || testAttribute(Qt::WA_Resized))
        applyBackground();
    else
        m_backgroundPending = true;
}

bool ThemeWidgetCore::backgroundPending() const
{
    return m_backgroundPending;
}

void ThemeWidgetCore::reportRefusedPicture(const QString& path, const QString& error)
{
    // A picture the theme names but does not ship is nothing new; one refused is worth a line.
    if (QFileInfo::exists(path))
        std::fprintf(stderr, "nimb-qdm: a picture of the theme is not shown: %s\n", qUtf8Printable(error));
}

QPixmap ThemeWidgetCore::readPicture(const QString& path, const QSize& shownSize)
{
    QString error;
    const QImage image = UntrustedImage::read(path, shownSize, UntrustedImage::themeLimits(), &error);
    if (image.isNull())
        reportRefusedPicture(path, error);
    return QPixmap::fromImage(image);
}

QPixmap ThemeWidgetCore::loadPicture(const QString& path, const QSize& shownSize)
{
    const bool larger
        = shownSize.width() > m_wallpaperShownSize.width() || shownSize.height() > m_wallpaperShownSize.height();
    if (path != m_wallpaperPath || m_wallpaper.isNull() || larger) {
        m_wallpaperPath = path;
        m_wallpaperShownSize = shownSize;
        m_wallpaper = path.isEmpty() ? QPixmap() : readPicture(path, shownSize);
    }
    return m_wallpaper;
}

void ThemeWidgetCore::applyBackground()
{
    m_backgroundPending = false;
    configureBackground(background, size(), devicePixelRatioF());
    background->resize(size());
}

QImage ThemeWidgetCore::backgroundImage(const QSize& size, double ratio)
{
    BackgroundWidget composer(nullptr);
    configureBackground(&composer, size, ratio);
    composer.resize(size);
    composer.updateCachedImage();
    return composer.cachedImage();
}

ThemeWidgetCore::BackgroundLayers ThemeWidgetCore::backgroundLayers(const QSize& size, qreal ratio) const
{
    BackgroundSettings settings;
    try {
        settings = themeSettings.background();
    } catch (const std::exception&) {
        // Values of the wrong kind leave the background unset.
    }

    BackgroundLayers layers;
    const int deviceWidth = qRound(size.width() * ratio);
    const int deviceHeight = qRound(size.height() * ratio);
    const QDir themeDir(description.dirPath());
    if (settings.hasPath) {
        if (settings.path == defaultWallpaperName) {
            completeDefaultWallpaperSettings(settings);
            bool found = false;
            layers.picture = QString::fromStdString(
                Utils::FindNimbWallPaper(deviceWidth, deviceHeight, &found, systemInfo.wallpaperDir));
        } else {
            layers.picture = themeDir.absoluteFilePath(settings.path);
        }
        layers.pictureSize = QSize(deviceWidth, deviceHeight);
    }
    if (settings.logo.hasEnable && settings.logo.enable) {
        layers.logo = settings.logo.hasPath
            ? settings.logo.path
            : themeDir.absoluteFilePath(QString::fromStdString(Utils::NimbDefaultLogoPath(
                QFile::encodeName(SystemPaths::defaultLogoBase()).toStdString(), deviceWidth, deviceHeight, "white")));
    }
    if (settings.blur.hasEnable && settings.blur.enable)
        layers.blurRadius = settings.blur.hasRadius ? settings.blur.radius : 0.0;
    if (settings.hasColorOverlay)
        layers.color = settings.colorOverlay;
    if (settings.hasKeepProportions)
        layers.keepProportions = settings.keepProportions;
    return layers;
}

void ThemeWidgetCore::prepareBackground()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_preparedSize = screen->geometry().size();
    m_preparedRatio = screen->devicePixelRatio();
    m_preparedLayers = backgroundLayers(m_preparedSize, m_preparedRatio);
    m_preparedBackground = std::async(std::launch::async, [layers = m_preparedLayers, size = m_preparedSize] {
        PreparedBackground prepared;
        const auto read = [&prepared](const QString& path, const QSize& shownSize) {
            QString error;
            const QImage image = path.isEmpty()
                ? QImage()
                : UntrustedImage::read(path, shownSize, UntrustedImage::themeLimits(), &error);
            if (!path.isEmpty() && image.isNull())
                prepared.refused << qMakePair(path, error);
            return image;
        };
        QImage picture = read(layers.picture, layers.pictureSize);
        const QImage logo = read(layers.logo, QSize());
        // Opaque, so that the widget shows it as it is instead of composing a copy.
        prepared.composed = BackgroundWidget::compose(
            std::move(picture), layers.keepProportions, logo, layers.color, layers.blurRadius, QRect(QPoint(), size))
                                .convertToFormat(QImage::Format_RGB32);
        return prepared;
    });
}

void ThemeWidgetCore::configureBackground(BackgroundWidget* target, const QSize& size, qreal ratio)
{
    // The layers of the prepared size are known already: looking for the wallpaper again would
    // also report its misses again.
    const bool preparedSize = m_preparedBackground.valid() && m_preparedSize == size && m_preparedRatio == ratio;
    const BackgroundLayers layers = preparedSize ? m_preparedLayers : backgroundLayers(size, ratio);
    if (target == background && preparedSize) {
        PreparedBackground prepared = m_preparedBackground.get();
        for (const auto& [path, error] : qAsConst(prepared.refused))
            reportRefusedPicture(path, error);
        // The widget shows what was composed; at another size it reads and composes again.
        target->setImage(QPixmap::fromImage(std::move(prepared.composed)));
        target->setLogo(QPixmap());
        target->setBlurRadius(0.0);
        target->setColor(QColor());
        target->setKeepProportions(false);
        return;
    }
    if (target == background)
        m_preparedBackground = {};
    target->setImage(loadPicture(layers.picture, layers.pictureSize));
    target->setLogo(layers.logo.isEmpty() ? QPixmap() : readPicture(layers.logo, QSize()));
    target->setBlurRadius(layers.blurRadius);
    target->setColor(layers.color);
    target->setKeepProportions(layers.keepProportions);
}

void ThemeWidgetCore::placeWidgets(bool loginWidgetInTabOrder)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commonWidget);
    Utils::findWidget<QGridLayout*>(QLatin1String(FormObjects::centralGridLayout), this)->addWidget(loginWidget);
    if (loginWidgetInTabOrder)
        commonWidget->insertWidgetToTabOrder(loginWidget);

    // Lines that come and go keep their room while hidden, so nothing moves when they show.
    for (const char* name : { FormObjects::capsLockLabel, FormObjects::capsLockUsernameLabel }) {
        if (auto* line = loginWidget->findChild<QLabel*>(QLatin1String(name)))
            retainRoom(line);
    }
    // A login form may keep a place for the failure line next to where the password is typed.
    if (auto* place = loginWidget->findChild<QBoxLayout*>(QLatin1String(FormObjects::loginFailedLayout))) {
        auto* line = Utils::findWidget<QLabel*>(QLatin1String(FormObjects::loginFailedLabel), commonWidget);
        const auto* card = loginWidget->findChild<QWidget*>(QLatin1String(FormObjects::loginCardFrame));
        if (card)
            new FailureLinePlace(place, line, card->maximumWidth());
        else
            place->addWidget(line, 0, Qt::AlignHCenter);
        retainRoom(line);
    }
}

void ThemeWidgetCore::retainRoom(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void ThemeWidgetCore::startDateTime()
{
    dateTime.load(Utils::findWidget<QWidget*>(QLatin1String(FormObjects::dateTimeWidget), this));
    dateTime.start();
}

void ThemeWidgetCore::showCurrentLayout()
{
    commonWidget->changeLayout(keyboardManager->getCurrentLayout());
    QTimer::singleShot(
        layoutSettleMs, commonWidget, [this] { commonWidget->changeLayout(keyboardManager->getCurrentLayout()); });
}

QAction* ThemeWidgetCore::createAction(const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    // A shortcut fires only for an action on a shown widget; the actions menu is shown
    // only now and then, the theme widget always.
    addAction(action);
    return action;
}

QMenu* ThemeWidgetCore::createSwitchSessionMenu(const std::function<void()>& updated)
{
    auto* menu = new QMenu(QCoreApplication::translate("ThemeWidget", "Switch session"), commonWidget);
    menu->hide();
    QAction* menuAction = menu->menuAction();
    menuAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
    menuAction->setShortcutContext(Qt::ApplicationShortcut);
    addAction(menuAction);

    connect(menu, &QMenu::aboutToShow, connectionManager, &ConnectionManager::displaySessionsRequest);
    connect(connectionManager, &ConnectionManager::updateDisplaySessions, menu,
        [menu, updated](const DpyDescriptions& sessions) {
            menu->clear();
            for (const DpyDescription& session : sessions) {
                QAction* entry = menu->addAction(
                    QCoreApplication::translate("ThemeWidget", "%1 (%2)").arg(session.caption, session.detail));
                entry->setData(session.vt == 0 ? -1 : session.vt);
                entry->setCheckable(true);
                entry->setEnabled(session.vt != 0);
                entry->setChecked(session.current);
            }
            updated();
        });
    connect(menu, &QMenu::triggered, connectionManager, [this](QAction* entry) {
        // Choosing the session already shown only takes its mark away.
        if (entry->isChecked())
            connectionManager->switchDisplay(entry->data().toInt());
    });
    connect(menuAction, &QAction::triggered, menu, [this, menu] {
        if (menu->isVisible()) {
            menu->hide();
            return;
        }
        auto* actionsButton = commonWidget->findChild<QToolButton*>(QLatin1String(FormObjects::actionsToolButton));
        QMenu* actionsMenu = actionsButton ? actionsButton->menu() : nullptr;
        if (!actionsMenu)
            return;
        commonWidget->showActionsMenu(true);
        // The actions menu takes its place on showing; the list opens beside it once it has.
        QTimer::singleShot(0, menu, [this, menu, actionsMenu] {
            const QRect area(actionsMenu->mapTo(this, QPoint(0, 0)), actionsMenu->size());
            menu->popup(mapToGlobal(QPoint(area.x() + area.width(), area.y())));
            // Its entries arrive as it opens; where the screen ends beside the actions menu,
            // the list moves to its other side.
            if (area.x() + area.width() + menu->width() > width())
                menu->move(mapToGlobal(QPoint(std::max(0, area.x() - menu->width()), area.y())));
            commonWidget->showActionsMenu(true);
        });
    });
    return menu;
}

void ThemeWidgetCore::sendLoginRequest(const AuthData& data)
{
    loginWidget->enableLoginWidgets(false);
    commonWidget->lockAllControls(true);
    commonWidget->resetFocus();
    const QString sessionType = commonWidget->selectedSessionType();
    if (!sessionType.isEmpty())
        sessionsManager->setNextSessionType(sessionType);
    localAuthManager->performLoginRequest(data);
}

void ThemeWidgetCore::startFailurePause()
{
    // The password goes at once; the form stays locked for the pause.
    loginWidget->clearPassword();
    commonWidget->enableLoginFailedWidget(true);
    loginFailedTimer.start();
}

void ThemeWidgetCore::endFailurePause()
{
    loginFailedTimer.stop();
    commonWidget->lockAllControls(false);
    commonWidget->enableLoginFailedWidget(false);
    loginWidget->clearPassword();
    loginWidget->enableLoginWidgets(true);
    loginWidget->setFocusOnPassword();
}

void ThemeWidgetCore::requestShutdown(ShutdownAction action)
{
    commonWidget->showActionsMenu(false);
    // The controls are hidden while the host allows none; a key or a late click asks nothing.
    if (!shutdownManager->allowShutdownNone())
        shutdownManager->doShutdown(action);
}

void ThemeWidgetCore::offerPower(bool sleep, bool hibernate)
{
    const bool allowed = !shutdownManager->allowShutdownNone();
    commonWidget->enableShutdownWidgets(allowed);
    const std::pair<QAction*, bool> offers[] = { { rebootAction, allowed }, { shutdownAction, allowed },
        { sleepAction, allowed && sleep }, { hibernateAction, allowed && hibernate } };
    for (const auto& [action, offered] : offers) {
        if (action)
            action->setVisible(offered);
    }
}

NewPasswordDialog* ThemeWidgetCore::openPasswordDialog(bool withAuth)
{
    auto* dialog = new NewPasswordDialog(this, withAuth);
    connect(dialog, &QDialog::rejected, localAuthManager, &LocalAuthManager::newPasswordInsertionRejected);
    connect(localAuthManager, &LocalAuthManager::successLogin, dialog, &NewPasswordDialog::acceptDialog);
    connect(localAuthManager, &LocalAuthManager::pamErrorReceived, dialog, &NewPasswordDialog::showErrorMessage);
    // A login that ends in failure takes its dialog along: left open and disabled, it would
    // keep the keyboard from the screen for good.
    connect(localAuthManager, &LocalAuthManager::loginFailed, dialog, &QDialog::reject);
    connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
    m_passwordDialog = dialog;
    prepareDialog(dialog);
    // One dialog at a time: what a box said goes into the dialog.
    if (const QString standing = takeStandingMessage(); !standing.isEmpty())
        dialog->showInformation(standing);
    dialog->show();
    dialog->activateWindow();
    return dialog;
}

void ThemeWidgetCore::askExtraQuestion(const QString& message, bool echo)
{
    auto* dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Request"));
    // One dialog at a time: what a box said stands above the question.
    const QString standing = takeStandingMessage();
    DialogLook::setQuestion(dialog, standing.isEmpty() ? message : standing + QLatin1Char('\n') + message);
    dialog->setTextEchoMode(echo ? QLineEdit::Normal : QLineEdit::Password);
    // An answer typed in view (a one-time code) is wiped as a hidden one is.
    Secrets::keepAsSecret(dialog->findChild<QLineEdit*>());
    // Cancelled: PAM gets the empty answer, which ends the login as a wrong one would.
    connect(dialog, &QDialog::finished, localAuthManager, [auth = localAuthManager, dialog](int result) {
        emit auth->sendStringToPam(result == QDialog::Accepted ? Secrets::detached(dialog->textValue()) : QString());
        Secrets::wipeFields(dialog);
    });
    connect(localAuthManager, &LocalAuthManager::loginFailed, dialog, &QWidget::close);
    connect(localAuthManager, &LocalAuthManager::successLogin, dialog, &QWidget::close);
    prepareDialog(dialog);
    m_questionDialog = dialog;
    dialog->open();
    dialog->activateWindow();
}

QString ThemeWidgetCore::takeStandingMessage()
{
    QStringList texts;
    for (QMessageBox* box : findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            texts << box->text();
            box->close();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

void ThemeWidgetCore::prepareDialog(QDialog* dialog) const
{
    DialogLook::apply(dialog);
    DialogLook::place(dialog, dialogArea());
}

QRect ThemeWidgetCore::dialogArea() const
{
    QRect area(mapToGlobal(QPoint(0, 0)), size());
    if (!loginWidget)
        return area;
    // The fields are locked while PAM talks; the face and the name above them stay readable.
    int top = area.bottom();
    for (const QLineEdit* field : loginWidget->findChildren<QLineEdit*>()) {
        if (field->isVisible())
            top = qMin(top, field->mapToGlobal(QPoint(0, 0)).y());
    }
    area.setTop(qMin(top, area.center().y()));
    return area;
}

void ThemeWidgetCore::showPamError(const QString& message)
{
    if (m_passwordDialog && m_passwordDialog->isVisible())
        return;
    emit showMessageError(message);
}

void ThemeWidgetCore::showPamMessage(const QString& message)
{
    if (m_passwordDialog && m_passwordDialog->isVisible())
        m_passwordDialog->showInformation(message);
    else if (m_questionDialog && m_questionDialog->isVisible())
        m_questionDialog->setLabelText(message + QLatin1Char('\n') + m_questionDialog->labelText());
    else
        emit showMessageWarning(message);
}

void ThemeWidgetCore::runAutoLogin()
{
    if (!localAuthManager || !localAuthManager->autoLoginEnabled())
        return;
    loginWidget->setCurrentUser(localAuthManager->autoLoginUser());
    loginWidget->setCurrentAuthPage(LoginWidget::EnterUsernamePage, false);
    commonWidget->setEnabled(false);

    AutoLoginDialog dialog(localAuthManager->autoLoginUser(), localAuthManager->autoLoginDelay(), this);
    prepareDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted) {
        commonWidget->setEnabled(true);
        // The field was to get the focus while everything was disabled: it gets it now.
        loginWidget->setFocusOnPassword();
        return;
    }
    CommonWidget* controls = commonWidget;
    connect(localAuthManager, &LocalAuthManager::loginFailed, controls, [controls] { controls->setEnabled(true); });
    localAuthManager->performAutoLoginRequest();
}
