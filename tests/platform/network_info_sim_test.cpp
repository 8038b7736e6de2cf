// The scripted network follows the program's clock: adapters come and go on their timetable and
// their counters grow while they are up.

#include <gtest/gtest.h>

#include "fake_clock.h"
#include "platform/sim/sim_network_info.h"

namespace kestro::test {
namespace {

// Checks the simulated network info, which answers from a script against a fake clock. The first
// test walks the clock through Moment rows, each giving a second, whether the adapter is listed,
// and the counters expected then. The second test checks that an outage window fails every read
// inside it and no read outside it.
struct Moment {
    long second;
    bool up;
    std::uint64_t in;
    std::uint64_t out;
};

TEST(SimNetworkInfo, AdapterFollowsItsTimetableAcrossMidnight) {
    FakeClock clock({2024, 12, 31, 23, 59, 50});
    sim::SimNetworkScript script;
    script.adapters.push_back(
        {"ppp0", 5, {{"10.64.0.2", "255.255.255.255"}}, {}, 10, 40, (5ULL << 30), 100, 6000, 1000});
    sim::SimNetworkInfo net(clock, script);
    // The clock starts at 23:59:50, so second 10 is midnight. ppp0 is listed from 10 up to, but
    // not including, 40. It starts at 5<<30 in and 100 out and grows 6000 and 1000 per second, so
    // at 25 the in counter is (5<<30) + 15*6000.
    const Moment moments[] = {{0, false, 0, 0},
                              {10, true, 5ULL << 30, 100},
                              {25, true, (5ULL << 30) + 15 * 6000, 100 + 15 * 1000},
                              {39, true, (5ULL << 30) + 29 * 6000, 100 + 29 * 1000},
                              {40, false, 0, 0}};
    long at = 0;
    for (const Moment& m : moments) {
        // Advances by the gap from the previous moment, so the clock stands exactly at each listed
        // second.
        clock.advanceSeconds(m.second - at);
        at = m.second;
        SCOPED_TRACE(m.second);
        std::vector<AdapterInfo> adapters;
        std::vector<InterfaceInfo> interfaces;
        ASSERT_EQ(net.readAdapters(adapters), NetStatus::Ok);
        ASSERT_EQ(net.readInterfaces(interfaces), NetStatus::Ok);
        ASSERT_EQ(adapters.size(), m.up ? 1u : 0u);
        ASSERT_EQ(interfaces.size(), m.up ? 1u : 0u);
        if (m.up) {
            EXPECT_EQ(adapters[0].description, "ppp0");
            EXPECT_EQ(interfaces[0].inOctets, m.in);
            EXPECT_EQ(interfaces[0].outOctets, m.out);
        }
    }
}

TEST(SimNetworkInfo, OutageFailsEveryReadForItsStretchOnly) {
    FakeClock clock;
    sim::SimNetworkScript script = sim::demoNetworkScript();
    // With the steps below the clock stands at 4, 5, 6 and 7, so 5 and 6 fail and 7 is Ok again:
    // the window's end is excluded.
    script.outages.push_back({5, 7, NetStatus::NotSupported});
    sim::SimNetworkInfo net(clock, script);
    const struct {
        long advance;
        NetStatus expected;
    } steps[] = {{4, NetStatus::Ok},
                 {1, NetStatus::NotSupported},
                 {1, NetStatus::NotSupported},
                 {1, NetStatus::Ok}};
    for (const auto& step : steps) {
        clock.advanceSeconds(step.advance);
        std::vector<AdapterInfo> adapters;
        NetworkParameters params;
        EXPECT_EQ(net.readAdapters(adapters), step.expected);
        EXPECT_EQ(net.readNetworkParameters(params), step.expected);
        // A failed read also leaves the adapter list empty.
        EXPECT_EQ(adapters.empty(), step.expected != NetStatus::Ok);
    }
}

}  // namespace
}  // namespace kestro::test
