/*
 * Checks NetworkPoll against a fake network: which names it watches in RAS and list mode, when it
 * calls the adapter online, and what its NetworkStatus keeps when nothing is watched, an adapter
 * vanishes or every read fails. The fixture builds eth0 (index 2, 1000 octets in, 200 out) and
 * ppp0 (index 5, 3000 in, 400 out) with no DNS server. Tests change the fake, the WatchMode or the
 * attached phone book between pollNetwork calls and read status() after each one.
 */
#include "core/net/network_poll.h"

#include <gtest/gtest.h>

#include "core/store/stamp.h"
#include "fake_network_info.h"

namespace kestro {
namespace {

using test::FakeNetworkInfo;

// 2^32 bytes, the first value a 32-bit counter cannot hold.
constexpr std::uint64_t kFourGiB = 4ULL << 30;

class NetworkPollTest : public testing::Test {
  protected:
    NetworkPollTest() {
        // Each adapter gets its {address, mask} pairs and an interface row under its index; the
        // last two arguments are that row's received and sent octets.
        net.addAdapter("eth0", 2, {{"192.168.1.5", "255.255.255.0"}}, 1000, 200);
        net.addAdapter("ppp0", 5, {{"10.64.0.9", "255.255.255.255"}}, 3000, 400);
    }

    // Expected texts go through the same locale the poll was given, so they match whatever that
    // locale prints.
    std::string friendly(std::uint64_t count) const { return friendlyBytes(count, locale); }
    // Leaves RAS mode and watches exactly the named adapters; without it, the fixture's default
    // mode watches the phone book.
    void listMode(std::vector<std::string> checked) {
        mode.dialupMode = false;
        mode.listMode = true;
        mode.checkedAdapters = std::move(checked);
    }
    const NetworkStatus& status() const { return poll.status(); }

    FakeNetworkInfo net;
    WatchMode mode;
    StoredFormLocale locale;
    std::vector<std::string> phoneBook{"ppp0"};
    // Declared last so that net, mode and locale exist before the poll is built over them.
    NetworkPoll poll{net, mode, locale};
};

TEST_F(NetworkPollTest, NothingWatchedKeepsTheLastCounters) {
    struct Case {
        const char* name;
        bool ras;
        bool list;
        bool phoneBookAttached;
    };
    // Every case leaves nothing to watch: the RAS case has no phone book attached yet, and list
    // mode has no adapter ticked.
    const Case cases[] = {
        {"RAS mode before the dial-up window exists", true, false, false},
        {"neither mode", false, false, true},
        {"list mode with nothing ticked", false, true, true},
    };
    // A first poll of eth0 loads 1000 and 200, so each case can show that those counters survive.
    listMode({"eth0"});
    poll.pollNetwork();
    ASSERT_TRUE(status().CountersRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode = WatchMode{c.ras, c.list, {}};
        poll.attachPhoneBook(c.phoneBookAttached ? &phoneBook : nullptr);
        poll.pollNetwork();
        EXPECT_TRUE(poll.watchedNames().empty());
        EXPECT_FALSE(status().adapterOnline);
        EXPECT_EQ(status().AdapterText, "");
        EXPECT_EQ(status().IpText, "");
        EXPECT_FALSE(status().CountersRead);
        EXPECT_EQ(status().spanDownloaded(), 1000U);
        EXPECT_EQ(status().ReceivedText, friendly(1000));
        EXPECT_EQ(status().SentText, friendly(200));
    }
}

TEST_F(NetworkPollTest, RasModeWatchesThePhoneBookEntriesByAddressAlone) {
    poll.attachPhoneBook(&phoneBook);
    poll.pollNetwork();
    EXPECT_EQ(poll.watchedNames(), phoneBook);
    EXPECT_TRUE(status().adapterOnline);  // no DNS server, but a phone-book entry
    EXPECT_EQ(status().AdapterText, "ppp0");
    EXPECT_EQ(status().IpText, "10.64.0.9/255.255.255.255");
    EXPECT_EQ(status().spanDownloaded(), 3000U);
    EXPECT_EQ(status().spanUploaded(), 400U);
    EXPECT_EQ(status().ReceivedText, friendly(3000));
    // The interface index of ppp0 from the fixture, kept together with its counters.
    EXPECT_EQ(status().CountersIndex, 5U);
}

TEST_F(NetworkPollTest, ListModeWatchesTheCheckedAdaptersAndNeedsADnsServer) {
    listMode({"eth0"});
    poll.attachPhoneBook(&phoneBook);
    poll.pollNetwork();
    // List mode ignores the phone book, so eth0 needs a DNS server and stays offline until one is
    // set.
    EXPECT_EQ(poll.watchedNames(), mode.checkedAdapters);
    EXPECT_EQ(status().AdapterText, "eth0");
    EXPECT_FALSE(status().adapterOnline);
    EXPECT_EQ(status().spanUploaded(), 200U);

    net.params.dnsServers = {"192.168.1.1"};
    poll.pollNetwork();
    EXPECT_TRUE(status().adapterOnline);
}

TEST_F(NetworkPollTest, AnAdapterThatComesAndGoes) {
    listMode({"eth0"});
    net.params.dnsServers = {"192.168.1.1"};
    const auto present = net.adapters;

    poll.pollNetwork();
    EXPECT_TRUE(status().adapterOnline);

    // eth0 leaves the adapter list while its interface row grows; the poll must not read that row
    // for an adapter it did not find.
    net.adapters.erase(net.adapters.begin());
    net.interfaces[0].inOctets = 99999;
    poll.pollNetwork();
    EXPECT_FALSE(status().adapterOnline);
    EXPECT_EQ(status().AdapterText, "");
    EXPECT_EQ(status().IpText, "");
    EXPECT_EQ(status().ReceivedOctets, 1000U);  // kept from the last poll that found it

    net.adapters.clear();
    poll.pollNetwork();
    EXPECT_FALSE(status().adapterOnline);

    net.adapters = present;
    poll.pollNetwork();
    EXPECT_TRUE(status().adapterOnline);
    EXPECT_EQ(status().ReceivedOctets, 99999U);
}

TEST_F(NetworkPollTest, FailingReadsMakeItOfflineAndKeepTheCounters) {
    const NetStatus codes[] = {NetStatus::NotSupported, NetStatus::BufferOverflow,
                               NetStatus::InsufficientBuffer, NetStatus{31337}};
    listMode({"eth0", "ppp0"});
    poll.attachPhoneBook(&phoneBook);
    for (NetStatus code : codes) {
        SCOPED_TRACE(static_cast<std::uint32_t>(code));
        // Each round first polls with every read succeeding; ppp0, a phone-book entry, makes it
        // online without a DNS server.
        net.failAll(NetStatus::Ok);
        poll.pollNetwork();
        ASSERT_TRUE(status().adapterOnline);
        net.failAll(code);
        poll.pollNetwork();
        EXPECT_FALSE(status().adapterOnline);
        EXPECT_EQ(status().AdapterText, "");
        // 3000 is ppp0's figure: with both adapters watched, the counters kept are those of the
        // later adapter in the list.
        EXPECT_EQ(status().ReceivedOctets, 3000U);
        EXPECT_EQ(status().ReceivedText, friendly(3000));
    }
}

TEST_F(NetworkPollTest, CountersPastFourGiBKeepTheirFullValue) {
    listMode({"eth0"});
    net.interfaces[0].inOctets = kFourGiB + 123;
    net.interfaces[0].outOctets = 2 * kFourGiB;
    poll.pollNetwork();
    // The octet counts keep all 64 bits, but the span figures keep only the low 32: 2^32 + 123
    // leaves 123, and 2 × 2^32 leaves 0.
    EXPECT_EQ(status().ReceivedOctets, kFourGiB + 123);
    EXPECT_EQ(status().SentOctets, 2 * kFourGiB);
    EXPECT_EQ(status().spanDownloaded(), 123U);  // the width of the record's field
    EXPECT_EQ(status().spanUploaded(), 0U);
    EXPECT_EQ(status().ReceivedText, "4.00 GB");
    EXPECT_EQ(status().SentText, "8.00 GB");
}

}  // namespace
}  // namespace kestro
