// The Debian package on this machine, for real: installed with apt, its programs run from the
// PATH, its menu entry resolves, the installed program starts from the menu entry on a virtual
// display with a tray host, writes an autostart entry that starts the installed program at
// logon, and after the purge no file of the package is left. The package comes from
// scripts/package through KESTRO_PACKAGE; scripts/test always sets it, so there a missing
// package fails the test.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QPluginLoader>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/desktop/sound_module.h"
#include "program_rig.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

const std::string kAppId = KESTRO_APP_ID;
const std::string kMenuEntry = "/usr/share/applications/" + kAppId + ".desktop";

template <class Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = 20s) {
    for (auto waited = 0ms; waited < limit; waited += 200ms) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(200ms);
    }
    return condition();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The value of `key` in a desktop entry's main group.
std::string entryValue(const std::string& entry, const std::string& key) {
    for (const std::string& line : linesOf(readFile(entry))) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// The ids of the running processes whose executable is `program`.
std::vector<pid_t> processesOf(const std::string& program) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        std::error_code gone;
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            std::filesystem::read_symlink(entry.path() / "exe", gone).string() == program) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

// Ends every process of `program`; whether they all ended on SIGTERM.
bool endAll(const std::string& program) {
    for (const pid_t pid : processesOf(program)) {
        ::kill(pid, SIGTERM);
    }
    if (waitFor([&] { return processesOf(program).empty(); }, 10s)) {
        return true;
    }
    for (const pid_t pid : processesOf(program)) {
        ::kill(pid, SIGKILL);
    }
    return false;
}

class InstalledPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* package = std::getenv("KESTRO_PACKAGE");
        if (package == nullptr) {
            GTEST_SKIP() << "KESTRO_PACKAGE names no package: scripts/test makes one with "
                            "scripts/package and names it";
        }
        deb_ = package;
        ASSERT_TRUE(std::filesystem::is_regular_file(deb_))
            << "the package " << deb_ << " is missing: scripts/package makes it";
        if (::geteuid() != 0) {
            GTEST_SKIP() << "installing a package needs root";
        }
        name_ = runCommand("dpkg-deb -f '" + deb_ + "' Package").output;
        name_ = name_.substr(0, name_.find('\n'));
        ASSERT_FALSE(name_.empty());
        ASSERT_NE(runCommand("dpkg-query -W -f='${Status}' " + name_ +
                             " | grep -q 'install ok installed'")
                      .exitCode,
                  0)
            << name_ << " is installed already; the test would remove it";
    }

    void TearDown() override {
        if (installed_) {
            endAll("/usr/bin/zuraravid");
            runCommand("apt-get purge -y -q " + name_);
        }
    }

    CommandResult apt(const std::string& arguments) const {
        return runCommand("DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 " +
                          arguments);
    }

    std::string deb_;
    std::string name_;
    bool installed_ = false;
};

TEST_F(InstalledPackage, InstallsRunsStartsAtLogonAndPurgesClean) {
    const std::string absolute = std::filesystem::absolute(deb_).string();
    installed_ = true;
    const CommandResult install = apt("install -y -q '" + absolute + "'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const std::vector<std::string> files = linesOf(runCommand("dpkg -L " + name_).output);
    ASSERT_FALSE(files.empty());

    // The sound module lies where the installed program looks for it, and loads with what the
    // package depends on.
    const std::string module =
        (std::filesystem::path("/usr/bin") / KESTRO_SOUND_MODULE_FROM_BIN).lexically_normal();
    EXPECT_NE(std::find(files.begin(), files.end(), module), files.end()) << module;
    QPluginLoader loader(QString::fromStdString(module));
    EXPECT_NE(qobject_cast<SoundModule*>(loader.instance()), nullptr)
        << loader.errorString().toStdString();

    // The programs from the PATH, without a display.
    const CommandResult version =
        runCommand("env -u DISPLAY -u QT_QPA_PLATFORM zuraravid --version");
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_EQ(version.output, "zuraravid (Qor Kestro) " KESTRO_VERSION "\n");
    const CommandResult help = runCommand("kestro-report --help");
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_EQ(help.output.rfind("Usage: kestro-report", 0), 0u) << help.output;
    const CommandResult manual = runCommand("MANWIDTH=80 man --warnings zuraravid >/dev/null");
    EXPECT_EQ(manual.exitCode, 0) << manual.output;
    EXPECT_EQ(manual.output, "");

    // The menu entry: its program is on the PATH and its icon in the icon theme.
    const std::string exec = entryValue(kMenuEntry, "Exec");
    const CommandResult onPath = runCommand("command -v '" + exec + "'");
    EXPECT_EQ(onPath.output, "/usr/bin/zuraravid\n") << "Exec=" << exec;
    const std::string icon = entryValue(kMenuEntry, "Icon");
    EXPECT_TRUE(
        std::filesystem::is_regular_file("/usr/share/icons/hicolor/scalable/apps/" + icon + ".svg"))
        << "Icon=" << icon;
    EXPECT_TRUE(
        std::filesystem::is_regular_file("/usr/share/icons/hicolor/48x48/apps/" + icon + ".png"))
        << "Icon=" << icon;

    // Started from the menu entry by the desktop's launcher, on a display with a tray host; it
    // was told to start at logon, so it writes its autostart entry.
    ProgramRig rig;
    if (!rig.skipReason().empty()) {
        GTEST_SKIP() << rig.skipReason();
    }
    ASSERT_EQ(rig.setupError(), "");
    ASSERT_TRUE(rig.seedSettingsAndPersonalFile(true));
    const auto trayHost = rig.startTrayHost();
    const CommandResult fromMenu = rig.launchEntry(kMenuEntry);
    ASSERT_EQ(fromMenu.exitCode, 0) << readFile(rig.homeFile("launch.log"));
    EXPECT_TRUE(waitFor([&] { return rig.iconInTray(); })) << "no tray icon";
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(rig.autostartEntry()); }));
    std::filesystem::create_directories(KESTRO_ARTEFACTS_DIR);
    rig.onDisplay("import -window root " KESTRO_ARTEFACTS_DIR "/installed-program.png");
    // Its help page and sound are the installed ones.
    EXPECT_TRUE(
        waitFor([&] { return std::filesystem::exists(rig.programFolder() + "Kestro.htm"); }));
    EXPECT_EQ(readFile(rig.programFolder() + "Kestro.htm"),
              readFile("/usr/share/qor-kestro/Kestro.htm"));
    EXPECT_EQ(readFile(rig.programFolder() + "alertB.wav"),
              readFile("/usr/share/qor-kestro/alertB.wav"));
    EXPECT_TRUE(endAll("/usr/bin/zuraravid")) << "the program did not end on SIGTERM";
    ASSERT_TRUE(waitFor([&] { return !rig.iconInTray(); }));

    // At logon the session starts the autostart entry: the installed program comes up in the
    // tray.
    EXPECT_EQ(entryValue(rig.autostartEntry(), "Exec"), "/usr/bin/zuraravid");
    EXPECT_EQ(entryValue(rig.autostartEntry(), "Icon"), icon);
    const CommandResult atLogon = rig.launchEntry(rig.autostartEntry());
    ASSERT_EQ(atLogon.exitCode, 0) << readFile(rig.homeFile("launch.log"));
    EXPECT_TRUE(waitFor([] { return processesOf("/usr/bin/zuraravid").size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return rig.iconInTray(); })) << "no tray icon after logon";
    EXPECT_TRUE(endAll("/usr/bin/zuraravid")) << "the program did not end on SIGTERM";

    // Purged: no file of the package is left.
    const CommandResult purge = apt("purge -y -q " + name_);
    EXPECT_EQ(purge.exitCode, 0) << purge.output;
    installed_ = purge.exitCode != 0;
    for (const std::string& path : files) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (std::filesystem::is_directory(status)) {
            continue;  // folders the package shares with others (/usr/bin) stay
        }
        EXPECT_FALSE(std::filesystem::exists(status)) << path << " is left after the purge";
    }
    for (const std::string& folder : std::vector<std::string>{
             "/usr/share/qor-kestro", "/usr/lib/qor-kestro", "/usr/share/doc/" + name_}) {
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " is left after the purge";
    }
}

}  // namespace
}  // namespace kestro::test
