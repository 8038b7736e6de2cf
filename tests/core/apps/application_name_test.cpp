/*
 * Checks how a process's application name is found. applicationIdOfCgroup reads the unified line
 * starting "0::" in cgroup text and takes the id from an app- unit under app.slice. executableName
 * takes the last part of the executable's path. applicationName prefers the id and falls back to
 * the executable.
 */
#include "core/apps/application_name.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

struct CgroupCase {
    const char* name;
    const char* cgroup;  // the text of /proc/PID/cgroup
    const char* id;
};

class ApplicationIdOfCgroup : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(ApplicationIdOfCgroup, Unit) {
    EXPECT_EQ(applicationIdOfCgroup(GetParam().cgroup), GetParam().id);
}

// The user's app.slice path; a unit name appended to it forms a cgroup line.
constexpr const char* kUserSlice = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";

// The app- prefix is dropped from each unit, along with a launcher part such as gnome, flatpak or
// kde when one is present. The ending after the last dash before .scope, or after @ before
// .service, is dropped too, and the escaped \x2d becomes a dash. Units outside app.slice, text
// with no unified line and empty text give an empty id.
INSTANTIATE_TEST_SUITE_P(
    Units, ApplicationIdOfCgroup,
    ::testing::Values(CgroupCase{"LauncherAndReverseDomainId",
                                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                 "app-gnome-org.example.Browser-4242.scope\n",
                                 "org.example.Browser"},
                      CgroupCase{"LauncherAndPlainId",
                                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                 "app-gnome-firefox-4242.scope\n",
                                 "firefox"},
                      CgroupCase{"NoLauncher",
                                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                 "app-org.example.Mail-9f3a.scope\n",
                                 "org.example.Mail"},
                      CgroupCase{"EscapedDashInId",
                                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                 "app-flatpak-org.example.Chat\\x2dDesktop-77.scope\n",
                                 "org.example.Chat-Desktop"},
                      CgroupCase{"ServiceWithRandomAfterAt",
                                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                 "app-kde-org.example.Editor@0a1b2c.service\n",
                                 "org.example.Editor"},
                      CgroupCase{"TerminalSession",
                                 "0::/user.slice/user-1000.slice/session-3.scope\n", ""},
                      CgroupCase{"SystemService", "0::/system.slice/cron.service\n", ""},
                      CgroupCase{"HybridHierarchyReadsUnifiedLine",
                                 "12:cpu,cpuacct:/\n1:name=systemd:/user.slice\n"
                                 "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                 "app-gnome-org.example.Notes-1.scope\n",
                                 "org.example.Notes"},
                      CgroupCase{"NoUnifiedLine", "1:name=systemd:/app-gnome-x-1.scope\n", ""},
                      CgroupCase{"Empty", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The slice itself, with no unit below it, names no application.
TEST(ApplicationIdOfCgroupSlice, AppSliceItselfIsNoApplication) {
    EXPECT_EQ(applicationIdOfCgroup(std::string("0::") + kUserSlice), "");
}

struct ExeCase {
    const char* name;
    const char* exe;
    const char* expected;
};

class ExecutableName : public ::testing::TestWithParam<ExeCase> {};

TEST_P(ExecutableName, Path) {
    EXPECT_EQ(executableName(GetParam().exe), GetParam().expected);
}

// A trailing " (deleted)" is dropped, while spaces inside the name stay.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecutableName,
    ::testing::Values(ExeCase{"Plain", "/usr/bin/curl", "curl"},
                      ExeCase{"Replaced", "/usr/lib/app/app-bin (deleted)", "app-bin"},
                      ExeCase{"NoFolder", "wget", "wget"},
                      ExeCase{"SpaceInName", "/opt/My Tool/my tool", "my tool"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ApplicationName, IdWinsOverExecutable) {
    const std::string cgroup =
        std::string("0::") + kUserSlice + "app-gnome-org.example.Web-5.scope";
    EXPECT_EQ(applicationName(cgroup, "/usr/lib/web/web-bin"), "org.example.Web");
    // With no app unit in the cgroup, the name comes from the executable.
    EXPECT_EQ(applicationName("0::/user.slice/session-2.scope", "/usr/bin/ssh"), "ssh");
}

}  // namespace
}  // namespace kestro
