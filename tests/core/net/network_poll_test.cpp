#include "core/net/network_poll.h"

#include <gtest/gtest.h>

#include "fake_network_info.h"

namespace kestro {
namespace {

using test::FakeNetworkInfo;

constexpr std::uint64_t kFourGiB = 4ULL << 30;

class NetworkPollTest : public testing::Test {
  protected:
    NetworkPollTest() {
        net.addAdapter("eth0", 2, {{"192.168.1.5", "255.255.255.0"}}, 1000, 200);
        net.addAdapter("ppp0", 5, {{"10.64.0.9", "255.255.255.255"}}, 3000, 400);
    }

    void listMode(std::vector<std::string> checked) {
        mode.dialupMode = false;
        mode.listMode = true;
        mode.checkedAdapters = std::move(checked);
    }
    const NetworkReading& reading() const { return poll.reading(); }

    FakeNetworkInfo net;
    WatchMode mode;
    std::vector<std::string> phoneBook{"ppp0"};
    NetworkPoll poll{net, mode};
};

TEST_F(NetworkPollTest, NothingWatchedKeepsTheLastCounters) {
    struct Case {
        const char* name;
        bool ras;
        bool list;
        bool phoneBookAttached;
    };
    const Case cases[] = {
        {"RAS mode before the dial-up window exists", true, false, false},
        {"neither mode", false, false, true},
        {"list mode with nothing ticked", false, true, true},
    };
    listMode({"eth0"});
    poll.poll();
    ASSERT_EQ(reading().downloadedCounter, 1000U);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode = WatchMode{c.ras, c.list, {}};
        poll.attachPhoneBook(c.phoneBookAttached ? &phoneBook : nullptr);
        poll.poll();
        EXPECT_TRUE(poll.watchedNames().empty());
        EXPECT_FALSE(reading().adapterOnline);
        EXPECT_EQ(reading().adapterText, "");
        EXPECT_EQ(reading().ipText, "");
        EXPECT_EQ(reading().downloadedCounter, 1000U);
        EXPECT_EQ(reading().uploadedCounter, 200U);
    }
}

TEST_F(NetworkPollTest, RasModeWatchesThePhoneBookEntriesByAddressAlone) {
    poll.attachPhoneBook(&phoneBook);
    poll.poll();
    EXPECT_EQ(poll.watchedNames(), phoneBook);
    EXPECT_TRUE(reading().adapterOnline);  // no DNS server, but a phone-book entry
    EXPECT_EQ(reading().adapterText, "ppp0");
    EXPECT_EQ(reading().ipText, "10.64.0.9/255.255.255.255");
    EXPECT_EQ(reading().downloadedCounter, 3000U);
    EXPECT_EQ(reading().uploadedCounter, 400U);
}

TEST_F(NetworkPollTest, ListModeWatchesTheCheckedAdaptersAndNeedsADnsServer) {
    listMode({"eth0"});
    poll.attachPhoneBook(&phoneBook);
    poll.poll();
    EXPECT_EQ(poll.watchedNames(), mode.checkedAdapters);
    EXPECT_EQ(reading().adapterText, "eth0");
    EXPECT_FALSE(reading().adapterOnline);
    EXPECT_EQ(reading().uploadedCounter, 200U);

    net.params.dnsServers = {"192.168.1.1"};
    poll.poll();
    EXPECT_TRUE(reading().adapterOnline);
}

TEST_F(NetworkPollTest, AnAdapterThatComesAndGoes) {
    listMode({"eth0"});
    net.params.dnsServers = {"192.168.1.1"};
    const auto present = net.adapters;

    poll.poll();
    EXPECT_TRUE(reading().adapterOnline);

    net.adapters.erase(net.adapters.begin());
    net.interfaces[0].inOctets = 99999;
    poll.poll();
    EXPECT_FALSE(reading().adapterOnline);
    EXPECT_EQ(reading().adapterText, "");
    EXPECT_EQ(reading().ipText, "");
    EXPECT_EQ(reading().downloadedCounter, 1000U);  // kept from the last poll that found it

    net.adapters.clear();
    poll.poll();
    EXPECT_FALSE(reading().adapterOnline);

    net.adapters = present;
    poll.poll();
    EXPECT_TRUE(reading().adapterOnline);
    EXPECT_EQ(reading().downloadedCounter, 99999U);
}

TEST_F(NetworkPollTest, FailingReadsMakeItOfflineAndKeepTheCounters) {
    const NetStatus codes[] = {NetStatus::NotSupported, NetStatus::BufferOverflow,
                               NetStatus::InsufficientBuffer, NetStatus{31337}};
    listMode({"eth0", "ppp0"});
    poll.attachPhoneBook(&phoneBook);
    for (NetStatus code : codes) {
        SCOPED_TRACE(static_cast<std::uint32_t>(code));
        net.failAll(NetStatus::Ok);
        poll.poll();
        ASSERT_TRUE(reading().adapterOnline);
        net.failAll(code);
        poll.poll();
        EXPECT_FALSE(reading().adapterOnline);
        EXPECT_EQ(reading().adapterText, "");
        EXPECT_EQ(reading().downloadedCounter, 3000U);
    }
}

TEST_F(NetworkPollTest, CountersPastFourGiBKeepTheirFullValue) {
    listMode({"eth0"});
    net.interfaces[0].inOctets = kFourGiB + 123;
    net.interfaces[0].outOctets = 2 * kFourGiB;
    poll.poll();
    EXPECT_EQ(reading().downloadedCounter, kFourGiB + 123);
    EXPECT_EQ(reading().uploadedCounter, 2 * kFourGiB);
}

}  // namespace
}  // namespace kestro
