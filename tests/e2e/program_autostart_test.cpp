// "Run at system startup" on the real program: a copy of the program at a path with a space
// and a "%" writes its autostart entry at start; the session's launcher starts that entry, and
// the program comes up hidden with its icon in the tray.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_rig.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

// The processes whose executable is `program`.
std::vector<pid_t> processesOf(const std::string& program) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code gone;
        if (std::filesystem::read_symlink(entry.path() / "exe", gone).string() == program) {
            found.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return found;
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = 15s) {
    for (auto waited = 0ms; waited < limit; waited += 200ms) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(200ms);
    }
    return condition();
}

bool ends(pid_t pid) {
    ::kill(pid, SIGTERM);
    if (waitFor([pid] { return ::kill(pid, 0) != 0; }, 10s)) {
        return true;
    }
    ::kill(pid, SIGKILL);
    return false;
}

class ProgramAtLogon : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!rig_.skipReason().empty()) {
            GTEST_SKIP() << rig_.skipReason();
        }
        if (runCommand("command -v gio").exitCode != 0) {
            GTEST_SKIP() << "gio is not installed";
        }
        ASSERT_EQ(rig_.setupError(), "");
        ASSERT_TRUE(rig_.seedSettingsAndPersonalFile(true));
    }

    ProgramRig rig_;
};

TEST_F(ProgramAtLogon, TheAutostartEntryStartsThisProgramHiddenInTheTray) {
    // The program where a user may have put it: a space and a "%" in its folder's name.
    const std::string folder = rig_.homeFile("Qor Kestro 100%");
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/zuraravid";
    std::filesystem::copy_file(KESTRO_PROGRAM, program);
    const auto trayHost = rig_.startTrayHost();

    // An entry left by an older copy, for a file that does not exist.
    std::filesystem::create_directories(std::filesystem::path(rig_.autostartEntry()).parent_path());
    writeFile(rig_.autostartEntry(),
              "[Desktop Entry]\nType=Application\nName=Qor Kestro v3.2\nExec=" +
                  rig_.homeFile("data/qor-kestro/zuraravid.exe") + "\n");

    {
        const auto first = rig_.startProgram("'" + program + "'");
        ASSERT_TRUE(waitFor([&] { return rig_.iconInTray(); })) << readFile(rig_.logFile());
        EXPECT_TRUE(first->stop()) << "the program did not end on SIGTERM";
    }
    ASSERT_TRUE(waitFor([&] { return !rig_.iconInTray(); }));
    const std::string entry = readFile(rig_.autostartEntry());
    EXPECT_NE(entry.find("\nExec=/usr/bin/env \"" + folder + "%/zuraravid\"\n"), std::string::npos)
        << entry;
    const CommandResult valid = runCommand("desktop-file-validate '" + rig_.autostartEntry() + "'");
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
    EXPECT_EQ(valid.output, "");

    // The session starts the entry.
    ASSERT_TRUE(processesOf(program).empty());
    const CommandResult launched = rig_.launchEntry(rig_.autostartEntry());
    ASSERT_EQ(launched.exitCode, 0) << readFile(rig_.homeFile("launch.log"));
    ASSERT_TRUE(waitFor([&] { return processesOf(program).size() == 1; }))
        << readFile(rig_.homeFile("launch.log"));
    const pid_t started = processesOf(program).front();
    EXPECT_TRUE(waitFor([&] { return rig_.iconInTray(); }))
        << "the started program shows no tray icon";
    std::this_thread::sleep_for(1s);
    const CommandResult window = rig_.onDisplay("xwininfo -name 'Qor Kestro v3.2'");
    EXPECT_EQ(window.output.find("IsViewable"), std::string::npos) << "the main window shows:\n"
                                                                   << window.output;
    std::filesystem::create_directories(KESTRO_ARTEFACTS_DIR);
    rig_.onDisplay("import -window root " KESTRO_ARTEFACTS_DIR "/program-at-logon.png");
    EXPECT_TRUE(ends(started)) << "the started program did not end on SIGTERM";
}

}  // namespace
}  // namespace kestro::test
