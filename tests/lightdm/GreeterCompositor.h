// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

/**
 * The Wayland compositor a greeter started with --wayland runs in, seen from a test: headless
 * sway with outputs of its own, found by its sockets in the greeter's runtime directory, and
 * the tools that look at it and type into it (grim, wtype, swaymsg), run as the greeter's
 * user. sway refuses to run as root, so a test run as root starts the greeter as nobody.
 */
class GreeterCompositor
{
public:
    GreeterCompositor();
    ~GreeterCompositor();

    /// What is missing for a compositor here (sway, grim, wtype, swaymsg), or nothing.
    static QString missingTools();
    /// Whether the greeter and its tools run as nobody (the test runs as root).
    static bool asNobody();
    /**
     * Prepares @p environment and @p runtimeDir (owned by the greeter's user, mode 0700) for
     * a greeter that starts headless sway with @p outputs outputs, and turns @p program and
     * @p arguments into the command that runs it as the greeter's user.
     */
    static void prepare(QProcessEnvironment& environment, const QString& runtimeDir, int outputs, QString& program,
        QStringList& arguments);

    /**
     * Gives the greeter's compositor, prepared in @p environment and @p runtimeDir, outputs that
     * can be unplugged: headless sway cannot remove one, so its outputs become windows of a host
     * compositor of the test's own, named "WL-1" and on instead of "HEADLESS-1".
     */
    bool nestInHost(QProcessEnvironment& environment, const QString& runtimeDir, int outputs);
    /// Unplugs @p output of a nested compositor, as a monitor pulled out.
    bool unplug(const QString& output) const;

    /// Waits until the greeter's compositor listens in @p runtimeDir; false on timeout.
    bool waitForCompositor(const QString& runtimeDir, int timeoutMs = 15000);
    /// Waits until sway shows a window of the greeter that has the keyboard.
    bool waitForFocusedWindow(int timeoutMs = 15000);
    /// The title of the window that has the keyboard; empty when none has it.
    QString focusedTitle() const;

    /// Starts @p program in the compositor as the greeter's user, to run beside the test.
    void start(QProcess& process, const QString& program, const QStringList& arguments) const;
    /// Runs @p program in the compositor as the greeter's user; its exit code, or -1.
    int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
        const QByteArray& input = QByteArray()) const;
    /// One output's picture (grim -o); null when it cannot be taken.
    QImage shoot(const QString& output) const;
    /// Types @p text, or presses the keys named in @p names ("Tab", "shift+Tab") with @p keys (wtype).
    bool type(const QString& text) const;
    bool keys(const QStringList& names) const;
    /// A sway command ("create_output"); true when sway took it.
    bool sway(const QString& command) const;
    /// The compositor's environment for programs run in it.
    QProcessEnvironment environment() const;

    /// The fraction of 2×2 blocks of @p image whose pixels differ: 0 for a picture drawn at half the resolution.
    static double fineDetail(const QImage& image);
    /// Whether @p image shows one colour alone (an output nothing covers).
    static bool isUniform(const QImage& image);

private:
    /// Runs swaymsg @p command against the compositor listening on @p socket.
    bool swayAt(const QString& socket, const QString& command) const;

    std::unique_ptr<QProcess> m_host; ///< the host compositor of nested outputs
    QString m_hostSocket;
    QString m_display;
    QString m_swaySocket;
    QString m_runtimeDir;
};
