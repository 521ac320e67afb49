// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ThemeWidgetCore.h"

#include "Accessibility.h"
#include "AutoLoginDialog.h"
#include "BackgroundCache.h"
#include "BackgroundComposer.h"
#include "BackgroundWidget.h"
#include "CommonWidget.h"
#include "ConnectionManager.h"
#include "DialogLook.h"
#include "FormObjects.h"
#include "HeldKeys.h"
#include "KeyboardManager.h"
#include "LocalAuthManager.h"
#include "LoginWidget.h"
#include "NewPasswordDialog.h"
#include "SecretReveal.h"
#include "Secrets.h"
#include "SessionsManager.h"
#include "ShutdownManager.h"
#include "ThemeWidgetCreator.h"
#include "Utils.h"
#include "VirtualKeyboardManager.h"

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
#include <QStandardPaths>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <exception>
#include <optional>

namespace
{

// The keyboard reports its layout reliably only once the X server has applied the
// configuration; the layout is read once more after this pause.
constexpr int layoutSettleMs = 1000;
constexpr int loginFailedPauseMs = 2000;

/**
 * The failure line under the login card: the layout keeps the room of the lines its text
 * takes, hidden or shown, so neither the card nor what lies below moves when the line shows.
 * A text longer than the card is wide wraps, and the room grows to its lines (a longer
 * language, a narrow screen), so that it never covers what follows.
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
        const int height = m_line->heightForWidth(width);
        // A message that takes two lines (in a longer language, on a narrow screen) gets the
        // room of two, from the start: it never covers what follows, and nothing moves when it shows.
        if (height > 0 && m_room->height() != height) {
            m_room->setFixedHeight(height);
            return;
        }
        const QRect room = m_room->geometry();
        m_line->setGeometry(room.left() + (room.width() - width) / 2, room.top(), width, height);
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
    // Once the backdrop has been painted the screen is up: what was composed for it may now
    // be written down for the next start, without the screen waiting for the disk.
    if (watched == background && event->type() == QEvent::Paint && !m_backgroundShown) {
        m_backgroundShown = true;
        QTimer::singleShot(0, this, [this] { backgrounds().storeComposed(); });
    }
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
    // Secret fields offer to show what was typed unless the theme says otherwise.
    bool reveal = true;
    try {
        reveal = themeSettings.revealSecrets().value_or(true);
    } catch (const std::exception&) {
        // Not true or false: the eye stays, as loading the file has said.
    }
    SecretReveal::setEnabled(reveal);
    // The backdrop follows the settings just read.
    m_backgrounds.reset();
    // Not sized yet: the backdrop of the likely size is read and composed while the forms load.
    if (!isVisible() && !testAttribute(Qt::WA_Resized))
        prepareBackground();
}

void ThemeWidgetCore::applySessionAliases(QMap<QString, SessionDescription>& sessions) const
{
    QMap<QString, QString> aliases;
    try {
        aliases = themeSettings.sessionAliases(systemInfo.language);
    } catch (const std::exception&) {
        // One mistyped entry must not leave the machine without a login screen; loading the
        // file has said what is wrong.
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

BackgroundComposer& ThemeWidgetCore::backgrounds()
{
    if (m_backgrounds)
        return *m_backgrounds;
    BackgroundSettings settings;
    try {
        settings = themeSettings.background();
    } catch (const std::exception&) {
        // Values of the wrong kind leave the background unset.
    }
    m_backgrounds = std::make_unique<BackgroundComposer>(
        settings, description.dirPath(), systemInfo.wallpaperDir, BackgroundCache::hostDirectory());
    return *m_backgrounds;
}

void ThemeWidgetCore::applyBackground()
{
    m_backgroundPending = false;
    // Composed whole for the size: the widget only paints it.
    background->setImage(QPixmap::fromImage(backgrounds().image(size(), devicePixelRatioF())));
    background->resize(size());
}

QImage ThemeWidgetCore::backgroundImage(const QSize& size, double ratio)
{
    return backgrounds().image(size, ratio);
}

void ThemeWidgetCore::prepareBackground()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        backgrounds().prepare(screen->geometry().size(), screen->devicePixelRatio());
}

void ThemeWidgetCore::placeWidgets(bool loginWidgetInTabOrder)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commonWidget);
    // The login area takes the first cell of the central grid that the form leaves empty,
    // row by row: spacers in the cells around it place it on the screen. A grid with no empty
    // cell gets it after its last item.
    auto* area = Utils::findWidget<QGridLayout*>(QLatin1String(FormObjects::centralGridLayout), this);
    const auto emptyCell = [area]() -> std::optional<std::pair<int, int>> {
        if (area->count() == 0)
            return std::nullopt; // an empty grid: the area is its only item
        for (int row = 0; row < area->rowCount(); ++row) {
            for (int column = 0; column < area->columnCount(); ++column) {
                if (!area->itemAtPosition(row, column))
                    return std::make_pair(row, column);
            }
        }
        return std::nullopt;
    }();
    if (emptyCell)
        area->addWidget(loginWidget, emptyCell->first, emptyCell->second);
    else
        area->addWidget(loginWidget);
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
    // What is typed while the screen is locked reaches the screen when it unlocks.
    holdKeys();
    const QString sessionType = commonWidget->selectedSessionType();
    if (!sessionType.isEmpty())
        sessionsManager->setNextSessionType(sessionType);
    localAuthManager->performLoginRequest(data);
}

void ThemeWidgetCore::holdKeys()
{
    if (!m_heldKeys) {
        m_heldKeys = new HeldKeys(this);
        connect(localAuthManager, &LocalAuthManager::successLogin, m_heldKeys, &HeldKeys::drop);
    }
    m_heldKeys->hold(window());
}

void ThemeWidgetCore::startFailurePause()
{
    // The password goes at once; the form stays locked for the pause, and what is typed in it
    // (in the generic theme, which locks nothing before) is held for after.
    holdKeys();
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
    // From the field on, the keys typed meanwhile go where the user sent them.
    if (m_heldKeys)
        m_heldKeys->release();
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

QString ThemeWidgetCore::keyboardFailureText(const QString& processText) const
{
    const QString program = virtualKeyboardManager ? virtualKeyboardManager->program() : QString();
    if (program.isEmpty())
        return tr("No on-screen keyboard is configured.");
    // The system's own words ("execvp: No such file or directory") say nothing to the person at
    // the screen when the program is simply not installed.
    const bool installed = program.contains(QLatin1Char('/')) ? QFileInfo(program).isExecutable()
                                                              : !QStandardPaths::findExecutable(program).isEmpty();
    if (!installed)
        return tr("The on-screen keyboard \"%1\" is not installed.").arg(program);
    return tr("The on-screen keyboard \"%1\" could not be used: %2").arg(program, processText);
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

void ThemeWidgetCore::showFingerprintLine(const QString& text)
{
    if (!m_fingerprintLinesMade) {
        m_fingerprintLinesMade = true;
        // Right under each page's password field, where Caps Lock's warning goes, in the form's
        // own style for "fingerprintLabel".
        for (const char* name : { FormObjects::capsLockLabel, FormObjects::capsLockUsernameLabel }) {
            auto* capsLock = loginWidget ? loginWidget->findChild<QLabel*>(QLatin1String(name)) : nullptr;
            if (!capsLock)
                continue;
            const QList<QBoxLayout*> layouts = loginWidget->findChildren<QBoxLayout*>();
            for (QBoxLayout* layout : layouts) {
                const int at = layout->indexOf(capsLock);
                if (at < 0)
                    continue;
                auto* line = new QLabel(capsLock->parentWidget());
                line->setObjectName(QStringLiteral("fingerprintLabel"));
                line->setTextFormat(Qt::PlainText);
                line->setWordWrap(true);
                line->setAlignment(capsLock->alignment());
                line->hide();
                // Said as it appears and again as it changes, without taking the focus.
                Accessibility::markAsAlert(line);
                layout->insertWidget(at + 1, line);
                m_fingerprintLines << line;
                break;
            }
        }
    }
    if (m_fingerprintLines.isEmpty()) {
        // A form without a place for it: the reader's words as a message, as for any theme.
        if (!text.isEmpty())
            showPamMessage(text);
        return;
    }
    for (QLabel* line : qAsConst(m_fingerprintLines)) {
        if (!line)
            continue;
        const bool changed = line->text() != text && line->isVisible();
        line->setText(text);
        Accessibility::showMessage(line, !text.isEmpty());
        // A failed scan and the retry that follows change the line in place: said each time.
        if (changed && !text.isEmpty())
            Accessibility::announce(line);
    }
    // The reader's words also describe the password field, for a reader that comes to the
    // field after the line was said.
    for (const char* name : { FormObjects::passwordLineEdit, FormObjects::passwordUsernameLineEdit }) {
        if (auto* field = loginWidget->findChild<QLineEdit*>(QLatin1String(name)))
            Accessibility::setDescription(field, text);
    }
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
