/*
 * Tests the caching wrapper over a fake kernel source, with a manual clock that each test steps by
 * hand. The fake counts its reads, so a test can see when the wrapper went back to the source
 * instead of reusing its last reading. Reads within 100ms share one reading, while later reads,
 * failed reads and a clock that moved backward lead to a fresh read.
 */
#include "platform/linux/snapshot_network_info.h"

#include <gtest/gtest.h>

#include "fake_network_info.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;
using linux_backend::SnapshotNetworkInfo;

struct Snapshotted {
    FakeNetworkInfo kernel;
    std::chrono::steady_clock::time_point now{};
    // kernel and now are declared before net, so both exist when net is built. The lambda reads
    // now on each call, which lets changes to s.now steer the cache.
    SnapshotNetworkInfo net{kernel, 100ms, [this] { return now; }};
};

TEST(SnapshotNetworkInfo, ReadsWithinAMomentShareOneReading) {
    Snapshotted s;
    s.kernel.addAdapter("eth0", 2, {{"192.0.2.1", "255.255.255.0"}}, 100, 10);
    std::vector<InterfaceInfo> rows;
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(s.net.readInterfaces(rows), NetStatus::Ok);
        s.now += 1ms;
    }
    // Sixteen reads 1ms apart span 15ms, inside the 100ms window, so the fake is read only once.
    EXPECT_EQ(s.kernel.interfaceReads, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].inOctets, 100u);
}

TEST(SnapshotNetworkInfo, TheNextPollReadsAfresh) {
    Snapshotted s;
    s.kernel.addAdapter("eth0", 2, {{"192.0.2.1", "255.255.255.0"}}, 100, 10);
    std::vector<InterfaceInfo> rows;
    s.net.readInterfaces(rows);
    s.kernel.interfaces[0].inOctets = 5000;
    s.now += 1000ms;  // the next tick
    s.net.readInterfaces(rows);
    EXPECT_EQ(rows[0].inOctets, 5000u);
    EXPECT_EQ(s.kernel.interfaceReads, 2);
}

TEST(SnapshotNetworkInfo, FailuresAndAClockThatGoesBackAreNotKept) {
    Snapshotted s;
    s.kernel.failAll(NetStatus::NotSupported);
    std::vector<AdapterInfo> adapters;
    EXPECT_EQ(s.net.readAdapters(adapters), NetStatus::NotSupported);
    s.kernel.failAll(NetStatus::Ok);
    s.now += 150ms;
    EXPECT_EQ(s.net.readAdapters(adapters), NetStatus::Ok);
    s.now -= 10s;
    NetworkParameters params;
    s.net.readNetworkParameters(params);
    // A second backward step: had the first backward read been kept, this read would reuse it; two
    // parameter reads show neither was kept.
    s.now -= 1s;
    s.net.readNetworkParameters(params);
    EXPECT_EQ(s.kernel.parameterReads, 2);
}

}  // namespace
}  // namespace kestro::test
