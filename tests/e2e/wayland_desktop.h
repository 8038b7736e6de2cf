// A user's Wayland desktop for the end-to-end tests: sway run headless as an unprivileged user
// (sway refuses root), with that user's session bus and, when asked, sway's own bar, whose tray
// is a real StatusNotifierItem host. The test runs as root and reaches the session bus, which
// lets every user in.

#pragma once

#include <pwd.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "temp_folder.h"

namespace kestro::test {

inline constexpr const char* kDesktopUser = "nobody";  // a desktop is a user's, never root's
inline constexpr int kStartMs = 30000;                 // a cold start on a busy machine

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

// A process of the test, ended (SIGTERM, then SIGKILL) when the test ends.
class Child {
  public:
    Child(const QString& program, const QStringList& arguments,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        process_.waitForStarted(10000);
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // No event loop runs here: the wait notices an end that has happened.
    bool running() { return process_.state() == QProcess::Running && !process_.waitForFinished(0); }
    QString output() {
        process_.waitForReadyRead(0);
        output_ += QString::fromLocal8Bit(process_.readAll());
        if (process_.state() == QProcess::NotRunning) {
            return output_ + QStringLiteral("\n(ended: exit code %1, %2)")
                                 .arg(process_.exitCode())
                                 .arg(process_.exitStatus() == QProcess::NormalExit
                                          ? QStringLiteral("normal exit")
                                          : QStringLiteral("crashed"));
        }
        return output_;
    }

  private:
    QProcess process_;
    QString output_;
};

inline QString waylandPlugin() {
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) +
           QStringLiteral("/platforms/libqwayland-generic.so");
}

// The command line that runs `program` as the desktop's user with exactly `variables` set.
inline QStringList asUser(const QStringList& variables, const QString& program,
                          const QStringList& arguments) {
    QStringList command{QStringLiteral("--reuid=") + kDesktopUser,
                        QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                        QStringLiteral("env"), QStringLiteral("-i")};
    return command + variables + QStringList{program} + arguments;
}

class WaylandDesktop {
  public:
    // Why this machine cannot run the desktop; empty when it can.
    static std::string missing() {
        if (::geteuid() != 0) {
            return std::string("runs the compositor as the user ") + kDesktopUser +
                   ", which needs root";
        }
        for (const char* tool : {"sway", "swaymsg", "grim", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return std::string(tool) + " is not installed";
            }
        }
        if (!QFile::exists(waylandPlugin())) {
            return "Qt's Wayland platform (qt6-wayland) is not installed";
        }
        return {};
    }

    // The folders the user owns: the session's runtime folder, which is also the home.
    WaylandDesktop() {
        const passwd* user = ::getpwnam(kDesktopUser);
        if (user == nullptr) {
            return;
        }
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
        owned_ = ::chown(runtime_.text().c_str(), uid_, gid_) == 0;
    }

    // Starts the session bus and the compositor, with sway's bar when `bar`; answers whether
    // both listen.
    bool start(bool bar) {
        if (!owned_) {
            return false;
        }
        const QString swayConfig = bar ? "bar {\n    position top\n    tray_output *\n}\n" : "";
        if (!writeOwned("bus.conf", busConfig()) || !writeOwned("sway.conf", swayConfig)) {
            return false;
        }
        bus_ = std::make_unique<Child>(QStringLiteral("setpriv"),
                                       asUser(session(), QStringLiteral("dbus-daemon"),
                                              {QStringLiteral("--config-file=") + file("bus.conf"),
                                               QStringLiteral("--nofork")}));
        if (!waitUntil([&] { return std::filesystem::exists(runtime_.file("bus")); }, kStartMs)) {
            return false;
        }
        compositor_ = std::make_unique<Child>(
            QStringLiteral("setpriv"),
            asUser(session() + QStringList{QStringLiteral("WLR_BACKENDS=headless"),
                                           QStringLiteral("WLR_RENDERER=pixman"),
                                           QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1")},
                   QStandardPaths::findExecutable(QStringLiteral("sway")),
                   {QStringLiteral("-c"), file("sway.conf")}));
        return waitUntil([&] { return !display().isEmpty() && !ipcSocket().isEmpty(); }, kStartMs);
    }

    QString compositorOutput() { return compositor_ ? compositor_->output() : QString(); }

    // The user's session: home, runtime folder and session bus.
    QStringList session() const {
        const QString runtime = QString::fromStdString(runtime_.text());
        return {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("HOME=") + runtime,
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + busAddress()};
    }
    // The session with the compositor's display.
    QStringList onDisplay() const {
        return session() + QStringList{QStringLiteral("WAYLAND_DISPLAY=") + display()};
    }
    QString busAddress() const { return QStringLiteral("unix:path=") + file("bus"); }

    // A file of the runtime folder.
    QString file(const std::string& name) const {
        return QString::fromStdString(runtime_.file(name));
    }
    // Hands the runtime folder's files, made by the test, to the user.
    bool giveToUser() const {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(runtime_.path(), error)) {
            if (::lchown(entry.path().c_str(), uid_, gid_) != 0) {
                return false;
            }
        }
        return !error;
    }

    // The compositor's display socket, once it listens.
    QString display() const { return runtimeEntry("wayland-", ".lock"); }
    QString ipcSocket() const {
        const QString name = runtimeEntry("sway-ipc.", "");
        return name.isEmpty() ? name : file(name.toStdString());
    }

    // The compositor's tree of windows as JSON.
    QString windows() const {
        QProcess query;
        query.start(QStringLiteral("setpriv"),
                    asUser(session(), QStringLiteral("swaymsg"),
                           {QStringLiteral("-s"), ipcSocket(), QStringLiteral("-t"),
                            QStringLiteral("get_tree"), QStringLiteral("-r")}));
        query.waitForFinished(10000);
        return QString::fromUtf8(query.readAllStandardOutput());
    }

    // A picture of the whole desktop, written to `path` (a folder the user may write to is
    // not needed: the picture goes through the test).
    bool screenshot(const std::string& path) const {
        QProcess grim;
        grim.start(QStringLiteral("setpriv"),
                   asUser(onDisplay(), QStringLiteral("grim"), {QStringLiteral("-")}));
        if (!grim.waitForFinished(15000) || grim.exitCode() != 0) {
            return false;
        }
        QFile out(QString::fromStdString(path));
        return out.open(QIODevice::WriteOnly) && out.write(grim.readAllStandardOutput()) > 0;
    }

  private:
    QString busConfig() const {
        return QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n  <type>session</type>\n  <listen>unix:path=%1</listen>\n"
                   "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                   "    <allow user=\"*\"/>\n    <allow send_destination=\"*\"/>\n"
                   "    <allow receive_sender=\"*\"/>\n"
                   "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n")
            .arg(file("bus"));
    }
    // A file of the runtime folder that the user owns: false when it cannot be handed over.
    bool writeOwned(const std::string& name, const QString& text) const {
        writeFile(runtime_.file(name), text.toStdString());
        return ::chown(runtime_.file(name).c_str(), uid_, gid_) == 0;
    }
    QString runtimeEntry(const std::string& prefix, const std::string& notSuffix) const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_.path(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 &&
                (notSuffix.empty() || entry.path().extension() != notSuffix)) {
                return QString::fromStdString(name);
            }
        }
        return {};
    }

    TempFolder runtime_;  // the session's runtime folder and home, the user's own
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool owned_ = false;
    std::unique_ptr<Child> bus_;
    std::unique_ptr<Child> compositor_;
};

}  // namespace kestro::test
