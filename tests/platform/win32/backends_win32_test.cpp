// The program's backends on Windows as the composition root gets them: each port is the Win32
// one, the demo run's network and phone book are the scripted ones, and the program folder is
// the executable's.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backends.h"
#include "platform/sim/demo_network.h"
#include "platform/win32/desktop_services.h"
#include "platform/win32/win32_text.h"

namespace kestro::test {
namespace {

// Each port is checked against the real system. The file system uses a backslash and finds the
// executable's folder. The clock gives a plausible year of at least 2024. One adapter's first
// address is loopback, and the dial-up entries can be listed.
TEST(Win32Backends, EveryPortReachesTheSystem) {
    const auto backends = platform::makeBackends({});
    EXPECT_EQ(backends->fileSystem().separator(), '\\');
    EXPECT_TRUE(backends->fileSystem().folderExists(win32::executableFolder()));
    EXPECT_GE(backends->clock().now().year, 2024);

    std::vector<AdapterInfo> adapters;
    EXPECT_EQ(backends->network().readAdapters(adapters), NetStatus::Ok);
    EXPECT_TRUE(std::any_of(adapters.begin(), adapters.end(), [](const AdapterInfo& a) {
        return !a.addresses.empty() && a.addresses.front().address == "127.0.0.1";
    }));
    EXPECT_TRUE(backends->dialup().enumEntries().ok());

    // The values go under a key used only by this test, and the parent key is deleted at the end
    // so nothing stays behind.
    const std::string key = "Software\\Kestro tests\\backends";
    ASSERT_TRUE(backends->settings().writeValue(key, "Check In Tray", "1"));
    EXPECT_EQ(backends->settings().readValue(key, "Check In Tray"), "1");
    EXPECT_TRUE(backends->settings().deleteKey("Software\\Kestro tests"));
}

TEST(Win32Backends, TheDemoRunHasTheScriptedNetworkAndPhoneBook) {
    // The demo flag swaps in the scripted network and phone book: the scripted adapter is among
    // those read, and the phone book holds exactly one entry.
    const auto backends = platform::makeBackends({.demo = true});
    std::vector<AdapterInfo> adapters;
    ASSERT_EQ(backends->network().readAdapters(adapters), NetStatus::Ok);
    EXPECT_TRUE(std::any_of(adapters.begin(), adapters.end(), [](const AdapterInfo& a) {
        return a.description == sim::kDemoAdapter;
    }));
    const auto entries = backends->dialup().enumEntries();
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries.value.size(), 1u);
}

TEST(Win32Backends, TheProgramFolderIsTheExecutablesFolder) {
    const std::string folder = win32::executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // GetModuleFileNameW with a null module gives the running executable. Its path must equal the
    // folder, which ends in a backslash, followed by this test's own file name.
    wchar_t self[1024] = {};
    ::GetModuleFileNameW(nullptr, self, 1024);
    EXPECT_EQ(win32::toWide(folder) + L"test_platform_win32_backends.exe", std::wstring(self));
}

}  // namespace
}  // namespace kestro::test
