// The household over the whole program and the real store: the household's cap counts this
// machine's running span with the other machines' synced files, and each threshold warns once
// per period, a restart included.

#include <gtest/gtest.h>

#include "../program/program_rig.h"

namespace kestro::test {
namespace {

constexpr std::uint32_t MiB = 1024 * 1024;

class HouseholdStory : public ::testing::Test {
  protected:
    HouseholdStory() {
        rig.personalFile();
        rig.setting("Check Options Adapters", "2");
        rig.setting("0", "eth0", "Adapters");
        rig.setting("CheckAlertNoSound", "1");
        rig.setting("Cap Household", "1 GB");
        rig.setting("0", rig.store.path("house"), "Household Folders");
        rig.net.params.dnsServers = {"192.0.2.53"};
        rig.net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 0, 0);
        // The laptop's 700 MiB so far: 68 % of the cap.
        rig.store.putFile(
            "house/laptop/home.kst",
            {header("2024/03/01", "2024/04/01", 1, 31),
             span("2024/03/02, 10:00:00 am", "2024/03/02, 11:00:00 am", 60, 700 * MiB, 0)});
    }

    ProgramRig rig;
};

TEST_F(HouseholdStory, ThisMachinesSpanAndTheLaptopTogetherWarnOncePerThreshold) {
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.alertHost.alerts.empty());
    ASSERT_EQ(rig.program->household().household().machines.size(), 1u);

    rig.play({{"2024/03/20 10:00:00",
               [this] {
                   rig.net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}};
               }},
              {"2024/03/20 10:01:00", [this] { rig.net.interfaces[0].inOctets = 150 * MiB; }}},
             "2024/03/20 10:03:00");
    ASSERT_EQ(rig.alertTexts(),
              std::vector<std::string>{"Household cap warning\r\n\r\nHousehold: 83% of 1.00 GB"});
    EXPECT_EQ(rig.settings.keys[rig.key]["Household Cap Warnings home.kst 2024/03/01"],
              "household80");

    // The program starts again: the warning given is not given again; the next one is.
    rig.program->saveBeforeEnd();
    rig.program.reset();
    rig.lockHeld = false;
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 10:05:00");
    EXPECT_EQ(rig.alertHost.alerts.size(), 1u);
    rig.play({{"2024/03/20 10:05:30", [this] { rig.net.interfaces[0].inOctets = 400 * MiB; }}},
             "2024/03/20 10:08:00");
    ASSERT_EQ(rig.alertHost.alerts.size(), 2u);
    EXPECT_EQ(rig.alertTexts()[1], "Household cap warning\r\n\r\nHousehold: 107% of 1.00 GB");
}

}  // namespace
}  // namespace kestro::test
