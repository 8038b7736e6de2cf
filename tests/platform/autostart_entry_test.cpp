/*
 * Tests the Linux autostart entry: a program path is turned into a desktop entry's Exec value and
 * read back unchanged, and the entry file is written, read, removed and checked by the desktop
 * tools. The validator and `gio launch` runs show that the written file is accepted and starts
 * exactly the given program with no arguments, and they are skipped where those tools are missing.
 * The settings store is checked to route the run key to the autostart entry and every other key to
 * its ini file. A named pipe at the entry's path must neither block nor be replaced.
 */
#include "platform/linux/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/linux/linux_settings_store.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

using linux_backend::AutostartEntry;

const std::string kName = "Qor Kestro v3.2";
const std::string kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The three paths go from plain to a space and then to quotes, a dollar sign, backquotes, a
// backslash and a percent sign; each must come back unchanged from programOfExecValue.
TEST(AutostartEntry, ExecQuotingRoundTripsAwkwardPaths) {
    const char* programs[] = {
        "/usr/bin/zuraravid",
        "/home/user/Qor Kestro/zuraravid",
        "/opt/it's \"quoted\"/$HOME/`cmd`/back\\slash/100%/zuraravid",
    };
    for (const char* program : programs) {
        const std::string exec = AutostartEntry::execValueFor(program);
        EXPECT_EQ(AutostartEntry::programOfExecValue(exec), program) << exec;
    }
    // A path with nothing to quote stays bare, while one with a space is wrapped in double quotes.
    EXPECT_EQ(AutostartEntry::execValueFor("/usr/bin/zuraravid"), "/usr/bin/zuraravid");
    EXPECT_EQ(AutostartEntry::execValueFor("/a b/c"), "\"/a b/c\"");
    // GLib looks for the program before it undoes "%%": a program path with "%" is started
    // through env, which every launcher finds.
    EXPECT_EQ(AutostartEntry::execValueFor("/a$b/%c"), "/usr/bin/env \"/a\\\\$b/%%c\"");
}

// Before anything is written, read gives nullopt and remove gives false, so the checks that follow
// show that write created the file.
TEST(AutostartEntry, WritingCreatesReadingGivesBackDeletingRemoves) {
    TempFolder folder;
    AutostartEntry entry(folder.file("autostart/qor-kestro.desktop"));
    EXPECT_EQ(entry.read(kName), std::nullopt);
    EXPECT_FALSE(entry.remove(kName));

    ASSERT_TRUE(entry.write(kName, "/home/user/Qor Kestro/zuraravid"));
    EXPECT_EQ(entry.read(kName), "/home/user/Qor Kestro/zuraravid");
    // The entry answers only for the name it was written with.
    EXPECT_EQ(entry.read("Another Program"), std::nullopt);
    const std::string text = readFile(entry.path());
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Icon=" KESTRO_APP_ID "\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/home/user/Qor Kestro/zuraravid\"\n"), std::string::npos);

    EXPECT_TRUE(entry.remove(kName));
    EXPECT_FALSE(entry.exists());
}

// `command -v` fails when the validator is absent, so std::system returns nonzero and the test is
// skipped rather than failed.
TEST(AutostartEntry, PassesTheDesktopEntryValidator) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    TempFolder folder;
    AutostartEntry entry(folder.file("qor-kestro.desktop"));
    ASSERT_TRUE(entry.write(kName, "/opt/it's \"quoted\"/$HOME/100%/zuraravid"));
    const std::string command = "desktop-file-validate '" + entry.path() + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string report;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        report += buffer;
    }
    // pclose gives the validator's exit status; warnings are printed with status 0, so an empty
    // report is also required.
    EXPECT_EQ(::pclose(out), 0) << report;
    EXPECT_EQ(report, "");
}

// Runs the command through the shell with stderr merged into stdout and returns all the text;
// exitCode is -1 if popen fails, otherwise pclose's wait status, which is 0 on a clean exit.
std::string outputOf(const std::string& command, int& exitCode) {
    FILE* out = ::popen((command + " 2>&1").c_str(), "r");
    std::string text;
    if (out == nullptr) {
        exitCode = -1;
        return text;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        text += buffer;
    }
    exitCode = ::pclose(out);
    return text;
}

// The session starts the entry the way the desktop's session manager does (GLib's desktop
// entry launcher, through `gio launch`): the program at an awkward path is the one that runs,
// with no arguments. A stand-in script tells its own path and its argument count.
class LaunchedEntry : public ::testing::TestWithParam<const char*> {};

TEST_P(LaunchedEntry, StartsExactlyTheProgramItWasWrittenFor) {
    if (std::system("command -v gio >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gio is not installed";
    }
    TempFolder folder;
    // The parameter names a folder, so the program's full path carries the awkward characters.
    const std::string place = folder.file(GetParam());
    std::filesystem::create_directories(place);
    const std::string program = place + "/zuraravid";
    const std::string told = folder.file("told");
    // The script writes its own path and its argument count, joined by '|', into `told`; program +
    // "|0" therefore means it ran from that exact path with no arguments.
    writeFile(program, "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" >'" + told + "'\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    AutostartEntry entry(folder.file("autostart/qor-kestro.desktop"));
    ASSERT_TRUE(entry.write(kName, program));
    EXPECT_EQ(entry.read(kName), program);
    int exitCode = 0;
    const std::string report = outputOf("desktop-file-validate '" + entry.path() + "'", exitCode);
    EXPECT_EQ(exitCode, 0) << report;
    EXPECT_EQ(report, "");

    // No session bus: the launcher then only starts the program.
    const std::string launch = outputOf(
        "env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: gio launch '" + entry.path() + "'",
        exitCode);
    ASSERT_EQ(exitCode, 0) << launch << "\n" << readFile(entry.path());
    // gio can return before the script has written anything, so this polls up to 100 times at 50
    // ms, about five seconds in all.
    for (int i = 0; i < 100 && readFile(told).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(readFile(told), program + "|0") << readFile(entry.path());
}

// Each character that is not alphanumeric becomes '_' and the index is appended to keep names
// distinct; "50%% off %f %u" at index 3 becomes "50___off__f__u_3".
INSTANTIATE_TEST_SUITE_P(AwkwardPaths, LaunchedEntry,
                         ::testing::Values("plain", "Qor Kestro", "Qor Kestro 100%",
                                           "50%% off %f %u",
                                           "it's \"quoted\" $HOME `cmd` back\\slash",
                                           "semi;colon & (sub) #hash ~tilde"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             std::string name;
                             for (const char* c = row.param; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name + "_" + std::to_string(row.index);
                         });

// The store gets the ini path, the entry path and the key that is to map to the entry.
TEST(LinuxSettingsStore, TheRunKeyIsTheAutostartEntryAndEveryOtherKeyTheFile) {
    TempFolder folder;
    linux_backend::LinuxSettingsStore store(folder.file("settings.ini"),
                                            folder.file("autostart/qor-kestro.desktop"), kRunKey);
    ASSERT_TRUE(store.writeValue(kRunKey, kName, "/usr/bin/zuraravid"));
    ASSERT_TRUE(store.writeValue("Software\\Qor\\Kestro v3.2", "MainTop", "4"));
    EXPECT_EQ(store.readValue(kRunKey, kName), "/usr/bin/zuraravid");
    // The ini file holds only the other key's section, so the run-key value went to the autostart
    // entry alone.
    EXPECT_EQ(readFile(folder.file("settings.ini")), "[Software\\Qor\\Kestro v3.2]\nMainTop=4\n");
    EXPECT_TRUE(store.deleteValue(kRunKey, kName));
    EXPECT_EQ(store.readValue(kRunKey, kName), std::nullopt);
}

TEST(AutostartEntry, ANamedPipeAtItsPathIsNeitherWaitedForNorReplaced) {
    TempFolder folder;
    AutostartEntry entry(folder.file("qor-kestro.desktop"));
    // Opening a FIFO for reading blocks until a writer appears, which is why the alarm bounds the
    // checks below.
    ASSERT_EQ(::mkfifo(entry.path().c_str(), 0600), 0);
    ::alarm(60);  // a read that blocks ends the test here instead of hanging the run
    // A FIFO does not count as an existing entry.
    EXPECT_FALSE(entry.exists());
    EXPECT_EQ(entry.read(kName), std::nullopt);
    EXPECT_FALSE(entry.write(kName, "/usr/bin/zuraravid"));
    ::alarm(0);
    // lstat looks at the path itself; finding it still a FIFO shows that write did not replace it.
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace kestro::test
