// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GreeterCompositor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace
{

// setpriv options that run the following command as uid and gid 65534 with no supplementary
// groups; the trailing "--" ends setpriv's own options so the wrapped program's options pass
// through untouched.
const QStringList nobody { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
    QStringLiteral("--clear-groups"), QStringLiteral("--") };

/// The window that has the keyboard in sway's tree @p node; an empty object when none has.
QJsonObject focusedWindow(const QJsonObject& node)
{
    // A node counts only if it is focused and carries app_id, so a focused workspace or output,
    // which has no app_id, is passed over in favour of its children.
    if (node.value(QStringLiteral("focused")).toBool() && node.contains(QStringLiteral("app_id")))
        return node;
    // Depth-first: tiled children are searched before floating ones, and the first match wins.
    for (const char* children : { "nodes", "floating_nodes" }) {
        const QJsonArray nodes = node.value(QLatin1String(children)).toArray();
        for (const QJsonValue& child : nodes) {
            const QJsonObject found = focusedWindow(child.toObject());
            if (!found.isEmpty())
                return found;
        }
    }
    return QJsonObject();
}

/// Hands @p path to the greeter's user.
void handOver(const QString& path)
{
    // Ownership changes only when running as root; otherwise every process already runs as the
    // test's own user.
    if (GreeterCompositor::asNobody())
        QProcess::execute(QStringLiteral("chown"), { QStringLiteral("-R"), QStringLiteral("65534:65534"), path });
}

} // namespace

GreeterCompositor::GreeterCompositor() = default;

// Stops the host sway started by nestInHost, waiting up to 5 s; if nestInHost never ran, there is
// nothing to stop.
GreeterCompositor::~GreeterCompositor()
{
    if (m_host) {
        m_host->terminate();
        m_host->waitForFinished(5000);
    }
}

// Returns the first of the four tools not found on PATH, or an empty string when all are present,
// so the caller can name what is missing.
QString GreeterCompositor::missingTools()
{
    for (const char* tool : { "sway", "swaymsg", "grim", "wtype" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    return QString();
}

// Running as root means the compositor and its clients are dropped to uid 65534; anyone else runs
// them as themselves.
bool GreeterCompositor::asNobody()
{
    return geteuid() == 0;
}

void GreeterCompositor::prepare(
    QProcessEnvironment& environment, const QString& runtimeDir, int outputs, QString& program, QStringList& arguments)
{
    // Owner-only mode 0700 is set before handing the directory over, so only the new owner can use
    // it.
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    handOver(runtimeDir);
    // Wraps the command, so that program "sway" with arguments {"-d"} becomes setpriv
    // --reuid=65534 --regid=65534 --clear-groups -- sway -d.
    if (asNobody()) {
        arguments = nobody + QStringList { program } + arguments;
        program = QStringLiteral("setpriv");
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // The headless backend with @p outputs virtual outputs, libinput with no devices, and the
    // pixman software renderer together need neither a GPU nor input hardware.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QString::number(outputs));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    // wtype types only in a UTF-8 locale; the greeter's own language stays English.
    environment.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    // Without these, the compositor could attach to the display session the tests were started
    // from.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

// Expects @p environment to have gone through prepare already: the host copies its headless
// settings and overrides only the runtime directory, the output count and the IPC socket.
bool GreeterCompositor::nestInHost(QProcessEnvironment& environment, const QString& runtimeDir, int outputs)
{
    // The host: headless sway with one output, each nested output a floating window on it.
    const QString host = runtimeDir + QStringLiteral("/host");
    // Prepended to PATH at the end, so that the greeter's "sway" resolves to the wrapper written
    // here.
    const QString bin = runtimeDir + QStringLiteral("/bin");
    QDir().mkpath(host);
    QDir().mkpath(bin);
    QFile config(host + QStringLiteral("/config"));
    QFile wrapper(bin + QStringLiteral("/sway"));
    // Resolved before PATH is changed, so the wrapper execs the real sway and not itself.
    const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
    // The host's IPC socket, which unplug uses later.
    m_hostSocket = host + QStringLiteral("/ipc.sock");
    // The greeter starts "sway" from its PATH with no display of its own to nest in; this one
    // gives it the host's, before the real sway runs.
    if (!config.open(QIODevice::WriteOnly) || !wrapper.open(QIODevice::WriteOnly))
        return false;
    // The nested sway's outputs show up as windows on the host, and this rule floats those
    // windows, matched by app_id "wlroots", instead of tiling them.
    config.write("xwayland disable\nfor_window [app_id=\"wlroots\"] floating enable\n");
    // With outputs 2, the wrapper exports WAYLAND_DISPLAY=<host>/wayland-1, WLR_BACKENDS=wayland
    // and WLR_WL_OUTPUTS=2, then execs the real sway with the greeter's own arguments.
    wrapper.write(
        QStringLiteral("#!/bin/sh\nexport WAYLAND_DISPLAY=%1/wayland-1 WLR_BACKENDS=wayland WLR_WL_OUTPUTS=%2\n"
                       "exec %3 \"$@\"\n")
            .arg(host)
            .arg(outputs)
            .arg(sway)
            .toUtf8());
    config.close();
    wrapper.close();
    // Made executable by anyone, so the wrapper runs whichever user starts it.
    wrapper.setPermissions(wrapper.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // A second hand-over, covering host/ and bin/, which were created after prepare ran.
    handOver(runtimeDir);

    QProcessEnvironment hostEnvironment = environment;
    hostEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), host);
    // The host always has one output, whatever @p outputs is.
    hostEnvironment.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QStringLiteral("1"));
    hostEnvironment.insert(QStringLiteral("SWAYSOCK"), m_hostSocket);
    m_host = std::make_unique<QProcess>();
    m_host->setProcessEnvironment(hostEnvironment);
    m_host->setStandardOutputFile(QProcess::nullDevice());
    m_host->setStandardErrorFile(QProcess::nullDevice());
    const QStringList command { sway, QStringLiteral("--config"), config.fileName() };
    if (asNobody())
        m_host->start(QStringLiteral("setpriv"), nobody + command);
    else
        m_host->start(command.first(), command.mid(1));
    environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    // Waits up to 10 s for both the IPC socket and wayland-1 to appear in the host directory; on
    // timeout it returns false and leaves the host running for the destructor to stop.
    return QTest::qWaitFor(
        [&] { return QFile::exists(m_hostSocket) && QFile::exists(host + QStringLiteral("/wayland-1")); }, 10000);
}

bool GreeterCompositor::unplug(const QString& output) const
{
    // Kills the host window titled "wlroots - <output>", which removes that output from the nested
    // compositor; the ^ and $ anchors keep "WL-1" from also matching "WL-10".
    return swayAt(m_hostSocket, QStringLiteral("[title=\"^wlroots - %1$\"] kill").arg(output));
}

bool GreeterCompositor::waitForCompositor(const QString& runtimeDir, int timeoutMs)
{
    // Stored for environment(); the loop below polls the runtime directory for a vestibule-*-*
    // directory that holds both sockets.
    m_runtimeDir = runtimeDir;
    return QTest::qWaitFor(
        [this] {
            // The first directory found with both sockets wins, and it sets the display and sway
            // socket that environment(), sway() and every client started later rely on.
            const QStringList dirs = QDir(m_runtimeDir).entryList({ QStringLiteral("vestibule-*-*") }, QDir::Dirs);
            for (const QString& dir : dirs) {
                const QString path = m_runtimeDir + QLatin1Char('/') + dir;
                if (QFile::exists(path + QStringLiteral("/wayland-1"))
                    && QFile::exists(path + QStringLiteral("/ipc.sock"))) {
                    m_display = path + QStringLiteral("/wayland-1");
                    m_swaySocket = path + QStringLiteral("/ipc.sock");
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

bool GreeterCompositor::waitForFocusedWindow(int timeoutMs)
{
    // Polls until a vestibule window holds focus, as decided by focusedTitle.
    return QTest::qWaitFor([this] { return !focusedTitle().isEmpty(); }, timeoutMs);
}

QString GreeterCompositor::focusedTitle() const
{
    QByteArray tree;
    // Runs through run(), and therefore with environment()'s SWAYSOCK, so the tree read is the
    // greeter compositor's; any failure reads as no focus.
    if (run(QStringLiteral("swaymsg"), { QStringLiteral("-t"), QStringLiteral("get_tree") }, &tree) != 0)
        return QString();
    const QJsonObject window = focusedWindow(QJsonDocument::fromJson(tree).object());
    // A focused window whose app_id does not start with "vestibule" counts as no focus; an empty
    // title also counts as none for waitForFocusedWindow.
    if (!window.value(QStringLiteral("app_id")).toString().startsWith(QLatin1String("vestibule")))
        return QString();
    return window.value(QStringLiteral("name")).toString();
}

QProcessEnvironment GreeterCompositor::environment() const
{
    // Starts from the test process's own environment and points it at the greeter compositor;
    // before waitForCompositor succeeds, the three paths are empty.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
    environment.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    environment.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

// When running as root, clients are dropped to uid 65534 like the compositor, so they can reach
// sockets inside directories that belong to that user.
void GreeterCompositor::start(QProcess& process, const QString& program, const QStringList& arguments) const
{
    process.setProcessEnvironment(environment());
    if (asNobody())
        process.start(QStringLiteral("setpriv"), nobody + QStringList { program } + arguments);
    else
        process.start(program, arguments);
}

int GreeterCompositor::run(
    const QString& program, const QStringList& arguments, QByteArray* output, const QByteArray& input) const
{
    QProcess process;
    start(process, program, arguments);
    // Returns -1 if the process does not start within 5 s, does not finish within 20 s (it is then
    // killed and reaped), or crashes.
    if (!process.waitForStarted(5000))
        return -1;
    // The write channel is closed even when there is no input, so a program reading stdin sees end
    // of file instead of waiting.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // swaymsg failures are expected while polling, so only other programs' failures are logged,
    // together with their stderr.
    if (code != 0 && program != QLatin1String("swaymsg"))
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
            process.readAllStandardError().constData());
    return code;
}

QImage GreeterCompositor::shoot(const QString& output) const
{
    QByteArray png;
    // grim with "-" writes the PNG of one output to stdout; any failure gives a null QImage.
    if (run(QStringLiteral("grim"), { QStringLiteral("-o"), output, QStringLiteral("-") }, &png) != 0)
        return QImage();
    return QImage::fromData(png, "PNG");
}

bool GreeterCompositor::type(const QString& text) const
{
    // Without a pause wtype's first key is lost: the compositor is still taking its keymap.
    return run(QStringLiteral("wtype"), { QStringLiteral("-s"), QStringLiteral("300"), text }) == 0;
}

// Sends each key with its modifiers held around it: {"ctrl+a", "Return"} becomes -s 300 -M ctrl -k
// a -m ctrl -k Return.
bool GreeterCompositor::keys(const QStringList& names) const
{
    QStringList arguments { QStringLiteral("-s"), QStringLiteral("300") };
    for (const QString& name : names) {
        // "ctrl+a": the modifiers held while the key goes down and up.
        QStringList parts = name.split(QLatin1Char('+'));
        const QString key = parts.takeLast();
        for (const QString& modifier : qAsConst(parts))
            arguments << QStringLiteral("-M") << modifier;
        arguments << QStringLiteral("-k") << key;
        for (const QString& modifier : qAsConst(parts))
            arguments << QStringLiteral("-m") << modifier;
    }
    return run(QStringLiteral("wtype"), arguments) == 0;
}

bool GreeterCompositor::sway(const QString& command) const
{
    return swayAt(m_swaySocket, command);
}

bool GreeterCompositor::swayAt(const QString& socket, const QString& command) const
{
    QByteArray answer;
    // Success needs both a zero exit and an answer containing "success": true, matched as text,
    // space included.
    return run(QStringLiteral("swaymsg"), { QStringLiteral("-s"), socket, QStringLiteral("--"), command }, &answer) == 0
        && answer.contains("\"success\": true");
}

// Returns the share of 2x2 blocks whose four pixels are not all equal, and skips an odd last row
// or column: a 4x4 image with one odd pixel gives 1 of 4 blocks, 0.25; an image with no whole
// block gives 0.0.
double GreeterCompositor::fineDetail(const QImage& image)
{
    // Converting to RGB32 lets each scan line be read directly as QRgb values.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int blocks = 0;
    int detailed = 0;
    for (int y = 0; y + 1 < pixels.height(); y += 2) {
        const auto* top = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        const auto* bottom = reinterpret_cast<const QRgb*>(pixels.constScanLine(y + 1));
        for (int x = 0; x + 1 < pixels.width(); x += 2) {
            ++blocks;
            if (top[x] != top[x + 1] || top[x] != bottom[x] || top[x] != bottom[x + 1])
                ++detailed;
        }
    }
    return blocks ? double(detailed) / blocks : 0.0;
}

// True when every pixel equals the top-left one, and also for an image with no pixels.
bool GreeterCompositor::isUniform(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != pixels.pixel(0, 0))
                return false;
        }
    }
    return true;
}
