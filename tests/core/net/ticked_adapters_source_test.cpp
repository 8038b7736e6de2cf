/*
 * Checks TickedAdaptersSource, which polls a NetworkInfo for the adapters in a ticked list and
 * treats phone-book names as online without a DNS server. Each poll() refreshes reading(), which
 * holds the matched adapters' texts and counters, and isUp(). When nothing matches or a read
 * fails, the counters become empty instead of keeping an earlier value.
 */
#include "core/net/ticked_adapters_source.h"

#include <gtest/gtest.h>

#include "fake_network_info.h"

namespace kestro {
namespace {

using test::FakeNetworkInfo;

constexpr std::uint64_t kFourGiB = 4ULL << 30;

class TickedAdaptersSourceTest : public testing::Test {
  protected:
    TickedAdaptersSourceTest() {
        net.addAdapter("eth0", 2, {{"192.168.1.5", "255.255.255.0"}}, 1000, 200);
        net.addAdapter("ppp0", 5, {{"10.64.0.9", "255.255.255.255"}}, 3000, 400);
    }

    const SourceReading& reading() const { return source.reading(); }

    FakeNetworkInfo net;
    std::vector<std::string> ticked{"eth0"};
    std::vector<std::string> phoneBook{"ppp0"};
    // Built last, over net, ticked and the phone book; tests reassign ticked after construction,
    // and the source follows the change.
    TickedAdaptersSource source{net, ticked, &phoneBook};
};

TEST_F(TickedAdaptersSourceTest, NothingTickedFindsNothing) {
    ticked.clear();
    source.poll();
    EXPECT_FALSE(source.isUp());
    EXPECT_EQ(reading().adapterText, "");
    EXPECT_EQ(reading().ipText, "");
    EXPECT_FALSE(reading().counters.has_value());
}

TEST_F(TickedAdaptersSourceTest, WatchesTheTickedAdaptersAndNeedsADnsServer) {
    source.poll();
    EXPECT_EQ(reading().adapterText, "eth0");
    EXPECT_EQ(reading().ipText, "192.168.1.5/255.255.255.0");
    // eth0 is not in the phone book, so it is offline without a DNS server, yet its texts and
    // counters are still filled in.
    EXPECT_FALSE(source.isUp());
    ASSERT_TRUE(reading().counters.has_value());
    EXPECT_EQ(reading().counters->uploaded, 200U);

    net.params.dnsServers = {"192.168.1.1"};
    source.poll();
    EXPECT_TRUE(source.isUp());
}

TEST_F(TickedAdaptersSourceTest, ATickedPhoneBookEntryIsOnlineByItsAddressAlone) {
    ticked = {"ppp0"};
    source.poll();
    EXPECT_TRUE(source.isUp());  // no DNS server, but a phone-book entry
    EXPECT_EQ(reading().adapterText, "ppp0");
    EXPECT_EQ(reading().ipText, "10.64.0.9/255.255.255.255");
    ASSERT_TRUE(reading().counters.has_value());
    EXPECT_EQ(reading().counters->downloaded, 3000U);
    EXPECT_EQ(reading().counters->uploaded, 400U);
}

TEST_F(TickedAdaptersSourceTest, AnAdapterThatComesAndGoes) {
    net.params.dnsServers = {"192.168.1.1"};
    const auto present = net.adapters;

    source.poll();
    EXPECT_TRUE(source.isUp());

    // With eth0 gone, its grown interface row is not read and the counters are empty; once
    // eth0returns, 99999 is read.
    net.adapters.erase(net.adapters.begin());
    net.interfaces[0].inOctets = 99999;
    source.poll();
    EXPECT_FALSE(source.isUp());
    EXPECT_EQ(reading().adapterText, "");
    EXPECT_EQ(reading().ipText, "");
    EXPECT_FALSE(reading().counters.has_value());

    net.adapters = present;
    source.poll();
    EXPECT_TRUE(source.isUp());
    ASSERT_TRUE(reading().counters.has_value());
    EXPECT_EQ(reading().counters->downloaded, 99999U);
}

TEST_F(TickedAdaptersSourceTest, FailingReadsMakeItOffline) {
    const NetStatus codes[] = {NetStatus::NotSupported, NetStatus::BufferOverflow,
                               NetStatus::InsufficientBuffer, NetStatus{31337}};
    ticked = {"eth0", "ppp0"};
    for (NetStatus code : codes) {
        SCOPED_TRACE(static_cast<std::uint32_t>(code));
        net.failAll(NetStatus::Ok);
        source.poll();
        // ppp0 keeps the source up while reads succeed, even with no DNS server.
        ASSERT_TRUE(source.isUp());
        net.failAll(code);
        source.poll();
        EXPECT_FALSE(source.isUp());
        EXPECT_EQ(reading().adapterText, "");
        // The counters are dropped for every failure code, including one without a name.
        EXPECT_FALSE(reading().counters.has_value());
    }
}

TEST_F(TickedAdaptersSourceTest, CountersPastFourGiBKeepTheirFullValue) {
    net.interfaces[0].inOctets = kFourGiB + 123;
    net.interfaces[0].outOctets = 2 * kFourGiB;
    source.poll();
    ASSERT_TRUE(reading().counters.has_value());
    // The counters keep all 64 bits.
    EXPECT_EQ(reading().counters->downloaded, kFourGiB + 123);
    EXPECT_EQ(reading().counters->uploaded, 2 * kFourGiB);
}

}  // namespace
}  // namespace kestro
