#pragma once
// A private sound server with one null sink ("kestro"), started and stopped by the test, and
// the choice of sound server for this process.

#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <string>

#include "desktop_wait.h"
#include "temp_folder.h"

namespace kestro::test {

class NullSinkServer {
  public:
    NullSinkServer() : socket_(folder_.file("native")) {}
    ~NullSinkServer() { stop(); }
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    // Empty when the server answers; otherwise why it could not be made.
    std::optional<std::string> start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            return "pulseaudio is not installed";
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = QString::fromStdString(folder_.path().string());
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), home + QStringLiteral("/run"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(program,
                      {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--system=false"), QStringLiteral("-n"),
                       QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=false"),
                       QStringLiteral("--log-target=stderr"),
                       QStringLiteral("--load=module-null-sink sink_name=kestro"),
                       QStringLiteral("--load=module-native-protocol-unix socket=") +
                           QString::fromStdString(socket_) + QStringLiteral(" auth-anonymous=1")});
        if (!server_.waitForStarted(5000)) {
            return "pulseaudio did not start: " + server_.errorString().toStdString();
        }
        if (!waitFor([this] { return answers() || server_.state() != QProcess::Running; }, 10000) ||
            !answers()) {
            const std::string log = server_.readAll().toStdString();
            stop();
            return "pulseaudio with a null sink did not come up as root here: " + log;
        }
        return std::nullopt;
    }

    std::string address() const { return "unix:" + socket_; }

  private:
    bool answers() {
        QProcess info;
        info.start(QStringLiteral("pactl"),
                   {QStringLiteral("--server=") + QString::fromStdString(address()),
                    QStringLiteral("info")});
        return info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit &&
               info.exitCode() == 0;
    }

    void stop() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }

    TempFolder folder_;
    std::string socket_;
    QProcess server_;
};

// The program's player connects to one sound server per process, at its first sound, and keeps
// it.
// Choosing a server records it; a later different choice in the same process gives the
// reason to skip.
inline std::optional<std::string> chooseSoundServer(const std::string& address) {
    static std::optional<std::string> chosen;
    if (chosen && *chosen != address) {
        return "this process already chose another sound server, which the player keeps; run "
               "in its own process, as CTest does";
    }
    chosen = address;
    ::setenv("PULSE_SERVER", address.c_str(), 1);
    return std::nullopt;
}

}  // namespace kestro::test
