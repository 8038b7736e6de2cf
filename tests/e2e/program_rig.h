#pragma once
// The real program on a real interface: a network namespace of its own whose veth end the
// program watches from the adapter list, a virtual display with a tray host, user folders of
// its own with the settings and a personal file whose period holds today. For the end-to-end
// tests and the program's benchmark.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/settings/setting_values.h"
#include "core/settings/settings_access.h"
#include "core/store/record_writer.h"
#include "core/store/stamp.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "temp_folder.h"
#include "veth_namespaces.h"
#include "virtual_display.h"

namespace kestro::test {

inline std::time_t now() {
    return std::time(nullptr);
}

// "2026/12/13, 02:10:05 am" as the moment it names, in local time.
inline std::optional<std::time_t> stampTime(const std::string& stamp) {
    std::tm t{};
    char half[3] = {};
    if (std::sscanf(stamp.c_str(), "%d/%d/%d, %d:%d:%d %2s", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, half) != 7) {
        return std::nullopt;
    }
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_hour = t.tm_hour % 12 + (std::string(half) == "pm" ? 12 : 0);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A process started in the background in a session of its own (its process id is the
// command's, through every exec), ended with SIGTERM.
class BackgroundProcess {
  public:
    explicit BackgroundProcess(const std::string& command) {
        const CommandResult started = runCommand("setsid " + command + " & echo $!");
        pid_ = std::atoi(started.output.c_str());
    }
    ~BackgroundProcess() { stop(); }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

    // Answers whether it ended within ten seconds of being asked to.
    bool stop() {
        if (pid_ <= 0) {
            return true;
        }
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const bool ended = !running();
        if (!ended) {
            ::kill(pid_, SIGKILL);
        }
        pid_ = -1;
        return ended;
    }

  private:
    pid_t pid_ = -1;
};

class ProgramRig {
  public:
    static constexpr const char* kWatched = "ke0";
    static constexpr const char* kAddress = "10.55.0.2/24";
    static constexpr const char* kPeerAddress = "10.55.0.1";
    static constexpr const char* kPersonalFile = "e2e.kst";

    // `name` makes the names of the rig's network namespaces: rigs side by side in one process
    // are given names of their own.
    explicit ProgramRig(const std::string& name = "kestro-e2e")
        : pair_(name, kWatched, "ke1", std::string(kPeerAddress) + "/24") {
        if (!pair_.skipReason().empty() || !pair_.setupError().empty()) {
            return;
        }
        for (const char* folder : {"config", "data", "run"}) {
            std::filesystem::create_directories(home_.file(folder));
            ::chmod(home_.file(folder).c_str(), 0700);
        }
        pair_.useResolverFile("nameserver 10.55.0.53\n");
        if (inNamespace(std::string("ip link set ") + kWatched + " up").exitCode != 0) {
            setupError_ = "the watched interface does not come up";
        }
    }

    // Why the machine cannot run the rig, or empty.
    const std::string& skipReason() const { return pair_.skipReason(); }
    // What went wrong in setting it up, or empty.
    std::string setupError() const {
        if (!pair_.setupError().empty()) {
            return pair_.setupError();
        }
        if (display_.state() != VirtualDisplay::State::Ready) {
            return "Xvfb did not start";
        }
        return setupError_;
    }

    CommandResult inNamespace(const std::string& command) const {
        return runCommand(pair_.inNear(command));
    }
    // The command line that runs `command` inside the namespace.
    std::string inNamespaceCommand(const std::string& command) const {
        return pair_.inNear(command);
    }
    CommandResult onDisplay(const std::string& command) const {
        return runCommand("env DISPLAY=" + display_.name() + " " + command);
    }

    std::string programFolder() const { return home_.file("data") + "/qor-kestro/"; }
    std::string logFile() const { return home_.file("program.log"); }

    // Watches the veth end from the adapter list and records into a personal file whose period
    // holds today; with `inTray` the program starts the way it does at logon, hidden with its
    // tray icon, else its window is shown.
    bool seedSettingsAndPersonalFile(bool inTray) {
        linux_backend::IniSettingsStore store(home_.file("config") + "/qor-kestro/settings.ini");
        Settings settings(store, SettingsKeys::decode());
        settings.write(Setting::PersonalAccount, kPersonalFile);
        settings.writeNumber(Setting::CheckOptionsAdapters, kWatchModeFromList);
        settings.writeFlag(Setting::CheckRunWhenWinStarts, inTray);
        settings.writeFlag(Setting::CheckInTray, inTray);
        writeSetting(store, settings.keys().adaptersKey, "0", kWatched);

        std::filesystem::create_directories(programFolder());
        const LocalDateTime day = today();
        const LocalDateTime periodStart{day.year, day.month, 1, 0, 0, 0};
        const LocalDateTime nextPeriod{
            day.month == 12 ? day.year + 1 : day.year, day.month % 12 + 1, 1, 0, 0, 0};
        posix::PosixFileSystem fs;
        FsStatus status;
        auto file = fs.open(programFolder() + kPersonalFile, OpenMode::CreateReadWrite, status);
        if (!file) {
            return false;
        }
        writeRecordDurably(
            *file, 0, makeHeaderRecord(formatDate(periodStart), formatDate(nextPeriod), 1, 31));
        return true;
    }

    // Turns an option of the program on or off in its settings, before it starts.
    void writeOption(Setting option, bool on) const {
        linux_backend::IniSettingsStore store(home_.file("config") + "/qor-kestro/settings.ini");
        Settings(store, SettingsKeys::decode()).writeFlag(option, on);
    }

    // A program on the rig's display, such as a window manager.
    std::unique_ptr<BackgroundProcess> startOnDisplay(const std::string& command) const {
        return std::make_unique<BackgroundProcess>("env DISPLAY=" + display_.name() + " " +
                                                   command);
    }

    std::unique_ptr<BackgroundProcess> startTrayHost() const {
        return std::make_unique<BackgroundProcess>(
            "env DISPLAY=" + display_.name() +
            " trayer --edge top --align right --widthtype request --height 32 "
            "--SetDockType true --transparent false >/dev/null 2>&1");
    }

    // The user's session as the program meets it: the display and the rig's user folders.
    std::string environment() const {
        return "env DISPLAY=" + display_.name() + " XDG_CONFIG_HOME=" + home_.file("config") +
               " XDG_DATA_HOME=" + home_.file("data") + " XDG_RUNTIME_DIR=" + home_.file("run") +
               " QT_QPA_PLATFORM=xcb";
    }

    std::unique_ptr<BackgroundProcess> startProgram(const std::string& program) const {
        return std::make_unique<BackgroundProcess>(environment() + " " + pair_.inNear(program) +
                                                   " >" + logFile() + " 2>&1");
    }

    // A file or folder of the rig's own temporary home.
    std::string homeFile(const std::string& name) const { return home_.file(name); }
    std::string autostartEntry() const {
        return home_.file("config") + "/autostart/qor-kestro.desktop";
    }
    // Starts a desktop entry the way the session starts the autostart entries: GLib's launcher
    // (`gio launch`), which parses the Exec line and starts its program in the background.
    // Its own words go to launch.log; there is no session bus.
    CommandResult launchEntry(const std::string& entry) const {
        return runCommand(environment() + " DBUS_SESSION_BUS_ADDRESS=disabled: " +
                          pair_.inNear("gio launch '" + entry + "'") + " >" +
                          home_.file("launch.log") + " 2>&1");
    }

    // The program's icon is docked in the tray host.
    bool iconInTray() const { return iconInTray("Qor Kestro", "zuraravid"); }
    // The icon window of the application named `title`, whose executable is `instance`.
    bool iconInTray(const std::string& title, const std::string& instance) const {
        const CommandResult tree = onDisplay("xwininfo -root -tree");
        return tree.output.find("\"" + title + "\": (\"" + instance + "\"") != std::string::npos;
    }

    bool giveAddress() const {
        return inNamespace(std::string("ip address add ") + kAddress + " dev " + kWatched)
                   .exitCode == 0;
    }
    bool takeAddress() const {
        return inNamespace(std::string("ip address delete ") + kAddress + " dev " + kWatched)
                   .exitCode == 0;
    }

    std::optional<ProfileRecord> record(std::uint64_t number) const {
        posix::PosixFileSystem fs;
        FsStatus status;
        auto file = fs.open(programFolder() + kPersonalFile, OpenMode::Read, status);
        ProfileRecord read;
        if (!file || !readRecord(*file, number, read)) {
            return std::nullopt;
        }
        return read;
    }

  private:
    static LocalDateTime today() {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&t, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
    }

    VethNamespaces pair_;
    VirtualDisplay display_{1024, 768};
    TempFolder home_;
    std::string setupError_;
};

}  // namespace kestro::test
