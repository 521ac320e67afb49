// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScreenCoverage.h"

#include "HostReport.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/randr.h>

namespace
{

// One xrandr command brings several signals within a few milliseconds; they are placed once.
constexpr int settleMs = 20;
constexpr int pointerPollMs = 100;
// The pointer must rest this long on another monitor before the login screen follows it.
constexpr int pointerSettleMs = 600;
constexpr double largestScale = 8.0;
constexpr double referenceDpi = 96.0;
constexpr double millimetresPerInch = 25.4;
constexpr QSize smallestScreen(1024, 600);

/// An xcb reply, freed with the pointer.
template<typename T>
std::unique_ptr<T, decltype(&std::free)> reply(T* answer)
{
    return std::unique_ptr<T, decltype(&std::free)>(answer, &std::free);
}

/// The X server's primary output; empty when it names none or this is not X.
QString primaryOutput()
{
    if (!QX11Info::isPlatformX11())
        return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->name() : QString();
    xcb_connection_t* connection = QX11Info::connection();
    const auto primary = reply(xcb_randr_get_output_primary_reply(
        connection, xcb_randr_get_output_primary(connection, QX11Info::appRootWindow()), nullptr));
    if (!primary || primary->output == XCB_NONE)
        return QString();
    const auto info = reply(xcb_randr_get_output_info_reply(
        connection, xcb_randr_get_output_info(connection, primary->output, XCB_CURRENT_TIME), nullptr));
    if (!info)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
        xcb_randr_get_output_info_name_length(info.get()));
}

/// Whether Qt will run on Wayland, before it is there to say so.
bool runsOnWayland()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("wayland");
    return qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

/// A monitor's density, before Qt is there to say it.
struct OutputDensity {
    QString name;
    QSize pixels;
    double dpi = referenceDpi;
};

/**
 * The lit outputs of the X server of DISPLAY and their density from their size in pixels and
 * millimetres. Qt would take the whole screen's density for an output that reports no size,
 * which an X server without a monitor section makes up; such an output counts as 96 dpi.
 */
std::vector<OutputDensity> outputDensities()
{
    std::vector<OutputDensity> outputs;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return outputs;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto resources = reply(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, screen->root), nullptr));
    const int count = resources ? xcb_randr_get_screen_resources_current_outputs_length(resources.get()) : 0;
    const xcb_randr_output_t* ids
        = resources ? xcb_randr_get_screen_resources_current_outputs(resources.get()) : nullptr;
    for (int i = 0; i < count; ++i) {
        const auto info = reply(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, ids[i], XCB_CURRENT_TIME), nullptr));
        if (!info || info->crtc == XCB_NONE)
            continue;
        const auto crtc = reply(xcb_randr_get_crtc_info_reply(
            connection, xcb_randr_get_crtc_info(connection, info->crtc, XCB_CURRENT_TIME), nullptr));
        OutputDensity output;
        output.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            xcb_randr_get_output_info_name_length(info.get()));
        if (crtc)
            output.pixels = QSize(crtc->width, crtc->height);
        if (crtc && info->mm_width > 0 && crtc->width > 0)
            output.dpi = crtc->width * millimetresPerInch / info->mm_width;
        outputs.push_back(output);
    }
    xcb_disconnect(connection);
    return outputs;
}

/// A monitor's share of the theme's background, beside the login screen. It never takes the keyboard.
class Backdrop : public QWidget
{
public:
    Backdrop()
        : QWidget(nullptr,
            Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(QStringLiteral("background"));
    }

    void setImage(const QImage& image)
    {
        m_image = image;
        update();
    }

    /// Under Wayland: the output this backdrop was made for; null once that output is gone.
    QScreen* output() const { return m_output; }
    void setOutput(QScreen* output) { m_output = output; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_image.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
    QPointer<QScreen> m_output;
};

QScreen* screenWith(const QRect& geometry)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry)
            return screen;
    }
    return nullptr;
}

/// Moves @p window onto @p geometry, telling Qt which screen that is first so it takes its scale.
void placeWindow(QWidget* window, const QRect& geometry)
{
    window->winId();
    QScreen* screen = screenWith(geometry);
    if (screen && window->windowHandle()->screen() != screen)
        window->windowHandle()->setScreen(screen);
    if (window->geometry() != geometry)
        window->setGeometry(geometry);
}

bool withinAny(const QList<Monitor>& monitors, const QRect& rect)
{
    return std::any_of(
        monitors.begin(), monitors.end(), [&rect](const Monitor& monitor) { return monitor.geometry.contains(rect); });
}

} // namespace

ScreenCoverage::ScreenCoverage(
    QWidget* login, BackgroundSource background, const MonitorOptions& options, QObject* parent)
    : QObject(parent)
    , m_login(login)
    , m_background(std::move(background))
    , m_options(options)
    , m_wayland(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ScreenCoverage::place);
    m_pointerWatch.setInterval(pointerPollMs);
    connect(&m_pointerWatch, &QTimer::timeout, this, &ScreenCoverage::followPointer);
}

ScreenCoverage::~ScreenCoverage() = default;

void ScreenCoverage::start()
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        schedule();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenCoverage::schedule);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenCoverage::schedule);
    place();
    // A Wayland client learns where the pointer is only over its own windows, and cannot move it.
    if (m_options.followPointer && !m_wayland)
        m_pointerWatch.start();
}

void ScreenCoverage::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenCoverage::schedule);
}

void ScreenCoverage::schedule()
{
    m_settle.start();
}

QList<Monitor> ScreenCoverage::monitors()
{
    const QString primary = primaryOutput();
    QList<Monitor> outputs;
    for (const QScreen* screen : QGuiApplication::screens())
        outputs << Monitor { { screen->name() }, screen->geometry(), screen->name() == primary };
    return ScreenLayout::distinct(outputs);
}

int ScreenCoverage::chooseLoginMonitor(QList<Monitor>* live)
{
    *live = monitors();
    if (!m_reportedNames && !live->isEmpty()) {
        m_reportedNames = true;
        for (const QString& name : qAsConst(m_options.activeMonitor)) {
            const bool known = name == ScreenLayout::cursorName
                || std::any_of(
                    live->begin(), live->end(), [&name](const Monitor& m) { return m.names.contains(name); });
            if (!known)
                reportOnStderr(QStringLiteral("active-monitor names %1, which is no live output").arg(name));
        }
    }
    QStringList wanted = m_options.activeMonitor;
    if (!m_followed.isEmpty())
        wanted.prepend(m_followed);
    return ScreenLayout::loginMonitor(*live, wanted, QCursor::pos(), m_loginMonitor);
}

void ScreenCoverage::placeLogin()
{
    QList<Monitor> live;
    const int login = chooseLoginMonitor(&live);
    if (m_login && login >= 0) {
        m_loginMonitor = live.at(login).geometry;
        placeWindow(m_login, m_loginMonitor);
    }
}

void ScreenCoverage::place()
{
    if (!m_login)
        return;
    if (m_wayland) {
        placeOnWayland();
        return;
    }
    QList<Monitor> live;
    const int login = chooseLoginMonitor(&live);
    if (login < 0) {
        // No monitor at all: everything stays as it is until one comes back.
        m_loginMonitor = QRect();
        return;
    }
    QWidget* active = QApplication::activeWindow();
    m_loginMonitor = live.at(login).geometry;
    placeWindow(m_login, m_loginMonitor);
    placeBackgrounds(live, login);
    m_login->raise();
    rescueStrays(live, m_loginMonitor);
    if (active && active->isVisible())
        active->activateWindow();
    if (m_options.placePointer && !m_pointerPlaced) {
        m_pointerPlaced = true;
        if (!m_loginMonitor.contains(QCursor::pos()))
            QCursor::setPos(m_loginMonitor.center());
    }
}

void ScreenCoverage::placeBackgrounds(const QList<Monitor>& monitors, int login)
{
    std::size_t used = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        if (i == login)
            continue;
        if (used == m_backdrops.size())
            m_backdrops.push_back(std::make_unique<Backdrop>());
        auto* backdrop = static_cast<Backdrop*>(m_backdrops.at(used++).get());
        placeWindow(backdrop, monitors.at(i).geometry);
        backdrop->setImage(backgroundFor(monitors.at(i).geometry.size(), backdrop->devicePixelRatioF()));
        backdrop->show();
        backdrop->lower();
    }
    m_backdrops.resize(used);
}

void ScreenCoverage::rescueStrays(const QList<Monitor>& monitors, const QRect& login)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const bool ours = std::any_of(m_backdrops.begin(), m_backdrops.end(),
            [window](const std::unique_ptr<QWidget>& backdrop) { return backdrop.get() == window; });
        if (ours || window == m_login || !window->isVisible())
            continue;
        if (withinAny(monitors, window->frameGeometry()))
            continue;
        // A menu belongs where it was opened; a dialog is still wanted.
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) {
            window->close();
            continue;
        }
        QRect moved = window->frameGeometry();
        moved.moveCenter(login.center());
        window->move(moved.topLeft());
    }
}

QImage ScreenCoverage::backgroundFor(const QSize& size, qreal ratio)
{
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
    auto found = m_images.constFind(key);
    if (found != m_images.constEnd())
        return *found;
    const QImage image = m_background ? m_background(size, ratio) : QImage();
    m_images.insert(key, image);
    return image;
}

void ScreenCoverage::followPointer()
{
    const QList<Monitor> live = monitors();
    const int under = ScreenLayout::monitorAt(live, QCursor::pos(), m_loginMonitor);
    if (under < 0 || live.at(under).geometry == m_loginMonitor) {
        m_pointerCandidate.clear();
        return;
    }
    const QString name = live.at(under).names.constFirst();
    if (name != m_pointerCandidate) {
        m_pointerCandidate = name;
        m_pointerSettledMs = 0;
        return;
    }
    m_pointerSettledMs += pointerPollMs;
    if (m_pointerSettledMs < pointerSettleMs)
        return;
    m_followed = name;
    m_pointerCandidate.clear();
    place();
}

QString ScreenCoverage::applyScale(const QString& value)
{
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS") || qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return QString();
    bool number = false;
    const double factor = value.toDouble(&number);
    if (number && factor >= 1.0 && factor <= largestScale) {
        qputenv("QT_SCALE_FACTOR", value.toUtf8());
        return QString();
    }
    // A Wayland compositor tells each window the scale of its output.
    if (runsOnWayland())
        return QString();
    // Each monitor's own, from its size: 2 on a 166 dpi panel, 1 on a 93 dpi monitor beside it.
    QStringList factors;
    bool scaled = false;
    for (const OutputDensity& output : outputDensities()) {
        // Never so large that the smallest screen the themes are made for would not fit.
        const int fitting = std::min(
            output.pixels.width() / smallestScreen.width(), output.pixels.height() / smallestScreen.height());
        const int scale = std::clamp(std::min(qRound(output.dpi / referenceDpi), fitting), 1, int(largestScale));
        factors << QStringLiteral("%1=%2").arg(output.name).arg(scale);
        scaled = scaled || scale > 1;
    }
    if (scaled) {
        // Every output named, so that Qt takes these factors instead of its own guesses, and
        // texts sized in points scale with the rest, at 96 dpi to the pixel of each scale.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        qputenv("QT_SCREEN_SCALE_FACTORS", factors.join(QLatin1Char(';')).toUtf8());
        qputenv("QT_DPI_ADJUSTMENT_POLICY", "DontAdjustDpi");
    }
    if (value.isEmpty() || value == QLatin1String("auto"))
        return QString();
    return QStringLiteral("scale=%1 is neither auto nor a number from 1 to %2; auto is used")
        .arg(value)
        .arg(largestScale);
}

namespace
{

/// Puts @p window full-screen on @p screen; the compositor moves it there.
void fillScreen(QWidget* window, QScreen* screen)
{
    window->winId();
    QWindow* handle = window->windowHandle();
    // Qt 5's Wayland surfaces keep the scale of the output they were made for: a window made
    // for another output (a new one is made for the first), or on an output whose scale changed,
    // is made again (its widgets, and what was typed into them, stay). Qt makes it for the
    // output under the widget's position, which a compositor otherwise ignores.
    if (!qFuzzyCompare(window->devicePixelRatioF(), screen->devicePixelRatio())) {
        window->hide();
        handle->destroy();
        window->move(screen->geometry().topLeft());
    }
    const bool moving = handle->screen() != screen;
    if (moving)
        handle->setScreen(screen);
    // A window already full-screen asks again, now for the output it was given.
    if (moving && window->isVisible() && window->isFullScreen())
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    window->showFullScreen();
}

} // namespace

void ScreenCoverage::placeOnWayland()
{
    QList<Monitor> live;
    const int login = chooseLoginMonitor(&live);
    if (login < 0)
        return;
    // Mirrored outputs show one area: the screen named first stands for all of them.
    const auto screenOf = [](const Monitor& monitor) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (QScreen* screen : screens) {
            if (screen->name() == monitor.names.constFirst())
                return screen;
        }
        return static_cast<QScreen*>(nullptr);
    };
    QScreen* loginScreen = screenOf(live.at(login));
    // Each backdrop stays on the output it was made for: sway leaves a window asked onto another
    // output where it was, on a workspace no longer shown, and the output meant stays black. One
    // whose output changed scale is replaced: made again in place, its surface kept its old
    // picture, a quarter of the output in size, in a corner (sway 1.7).
    std::vector<std::unique_ptr<QWidget>> kept;
    for (int i = 0; i < live.size(); ++i) {
        QScreen* screen = screenOf(live.at(i));
        if (i == login || !screen)
            continue;
        const auto own = std::find_if(m_backdrops.begin(), m_backdrops.end(), [screen](const auto& window) {
            return window && static_cast<Backdrop*>(window.get())->output() == screen;
        });
        if (own != m_backdrops.end() && qFuzzyCompare((*own)->devicePixelRatioF(), screen->devicePixelRatio())) {
            kept.push_back(std::move(*own));
        } else {
            kept.push_back(std::make_unique<Backdrop>());
            static_cast<Backdrop*>(kept.back().get())->setOutput(screen);
        }
        auto* backdrop = static_cast<Backdrop*>(kept.back().get());
        backdrop->setImage(backgroundFor(screen->geometry().size(), screen->devicePixelRatio()));
        fillScreen(backdrop, screen);
    }
    // The backdrop of an output that now holds the login screen, or is gone, goes before the
    // login screen comes.
    m_backdrops = std::move(kept);
    m_loginMonitor = live.at(login).geometry;
    if (loginScreen
        && (loginScreen != m_loginScreen || !m_login->isFullScreen()
            || !qFuzzyCompare(m_login->devicePixelRatioF(), loginScreen->devicePixelRatio()))) {
        m_loginScreen = loginScreen;
        fillScreen(m_login, loginScreen);
    }
}
