/*
 * Table tests of probeAdapters, which reads the adapter list, the network parameters and the
 * interface table from a NetworkInfo. It returns whether the watched adapters are online, their
 * names and addresses, an error text and the counters of a matched adapter. Each row starts from
 * twoAdapters, lets its script change the fake, and probes the listed names with an optional phone
 * book. A last test counts how often each table is read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/net/ip_helper.h"
#include "fake_network_info.h"

namespace kestro {
namespace {

using test::FakeNetworkInfo;

const NetAddress kLan{"192.168.1.5", "255.255.255.0"};
const NetAddress kVpn{"10.8.0.2", "255.255.0.0"};
// The all-zero address: the rows list it in the text, but it does not count as a usable address.
const NetAddress kNone{"0.0.0.0", "0.0.0.0"};
const NetAddress kGlobal6{"2001:db8:0:1:230:48ff:fe12:3456", "64"};

// eth0 (index 2) and wlan0 (index 3) with their counters, and one DNS server.
FakeNetworkInfo twoAdapters() {
    FakeNetworkInfo net;
    net.addAdapter("eth0", 2, {kLan}, 1000, 200);
    net.addAdapter("wlan0", 3, {kVpn}, 3000, 400);
    net.params.dnsServers = {"192.168.1.1"};
    return net;
}

struct ProbeCase {
    const char* name;
    std::function<void(FakeNetworkInfo&)> script;
    std::vector<std::string> watched;
    // Absent means no phone book: probeAdapters gets nullptr.
    std::optional<std::vector<std::string>> phoneBook;
    bool online;
    std::string adapterText;
    std::string ipText;
    std::string errorText;
    std::optional<std::uint64_t> received;  // counters read from the last match, if any
};

// Names each row by its name in gtest's output.
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.name;
}

void noChange(FakeNetworkInfo&) {}

class ProbeAdaptersTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeAdaptersTest, DecidesAndDescribesTheWatchedAdapters) {
    const ProbeCase& c = GetParam();
    FakeNetworkInfo net = twoAdapters();
    // Codes without an entry here come out in the rows below as "fake error" followed by the code.
    net.errorTexts[NetStatus::NotSupported] = "not supported";
    c.script(net);
    const std::vector<std::string>* phoneBook = c.phoneBook ? &*c.phoneBook : nullptr;

    const ProbeResult result = probeAdapters(net, c.watched, phoneBook);

    EXPECT_EQ(result.online, c.online);
    EXPECT_EQ(result.adapterText, c.adapterText);
    EXPECT_EQ(result.ipText, c.ipText);
    EXPECT_EQ(result.errorText, c.errorText);
    // Counters come from the last matched adapter that has an interface row. eth0 and wlan0 give
    // wlan0's 3000, or eth0's 1000 once wlan0's row is gone. No row for the index, or a failed
    // interface read, leaves none.
    ASSERT_EQ(result.counters.has_value(), c.received.has_value());
    if (c.received) {
        EXPECT_EQ(result.counters->counters.downloaded, *c.received);
    }
}

// Names match with their letter case. Texts follow the adapter list, not the watched list, so
// {wlan0, eth0} gives "eth0,wlan0". Adapters join with ",", and one adapter's addresses with " |
// ". A name watched twice is listed twice, and an adapter without addresses adds its name but no
// address text.
const std::vector<std::string> kEth{"eth0"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tables, ProbeAdaptersTest, testing::Values(
    ProbeCase{"OneWatchedWithDns", noChange, kEth, std::nullopt,
              true, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"NothingWatched", noChange, {}, std::nullopt,
              false, "", "", "", std::nullopt},
    ProbeCase{"WatchedNameAbsent", noChange, {"ppp0"}, std::nullopt,
              false, "", "", "", std::nullopt},
    ProbeCase{"LetterCaseDiffers", noChange, {"ETH0", "Eth0"}, std::nullopt,
              false, "", "", "", std::nullopt},
    ProbeCase{"NoAdapters", [](FakeNetworkInfo& n) { n.adapters.clear(); }, kEth, std::nullopt,
              false, "", "", "no entries.", std::nullopt},
    ProbeCase{"NotSupported", [](FakeNetworkInfo& n) { n.failAll(NetStatus::NotSupported); },
              kEth, std::nullopt, false, "", "", "not supported", std::nullopt},
    ProbeCase{"BufferOverflow", [](FakeNetworkInfo& n) { n.adaptersStatus = NetStatus::BufferOverflow; },
              kEth, std::nullopt, false, "", "", "fake error 111", std::nullopt},
    ProbeCase{"InsufficientBuffer", [](FakeNetworkInfo& n) { n.adaptersStatus = NetStatus::InsufficientBuffer; },
              kEth, std::nullopt, false, "", "", "fake error 122", std::nullopt},
    ProbeCase{"UnknownCode", [](FakeNetworkInfo& n) { n.adaptersStatus = NetStatus{4294967295U}; },
              kEth, std::nullopt, false, "", "", "fake error 4294967295", std::nullopt},
    ProbeCase{"OnlyNoAddress", [](FakeNetworkInfo& n) { n.adapters[0].addresses = {kNone}; },
              kEth, std::nullopt, false, "eth0", "0.0.0.0/0.0.0.0", "", 1000},
    ProbeCase{"NoAddressThenUsable", [](FakeNetworkInfo& n) { n.adapters[0].addresses = {kNone, kLan}; },
              kEth, std::nullopt, true, "eth0", "0.0.0.0/0.0.0.0 | 192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"TwoAddressesOneGroup", [](FakeNetworkInfo& n) { n.adapters[0].addresses = {kLan, kVpn}; },
              kEth, std::nullopt, true, "eth0", "192.168.1.5/255.255.255.0 | 10.8.0.2/255.255.0.0", "", 1000},
    ProbeCase{"NoDnsServer", [](FakeNetworkInfo& n) { n.params.dnsServers.clear(); },
              kEth, std::nullopt, false, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"EmptyDnsServer", [](FakeNetworkInfo& n) { n.params.dnsServers = {""}; },
              kEth, std::nullopt, false, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"ParametersUnreadable", [](FakeNetworkInfo& n) { n.parametersStatus = NetStatus::BufferOverflow; },
              kEth, std::nullopt, false, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"NoDnsButPhoneBookEntry", [](FakeNetworkInfo& n) { n.params.dnsServers.clear(); },
              kEth, std::vector<std::string>{"eth0"}, true, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"NoDnsOtherPhoneBookEntry", [](FakeNetworkInfo& n) { n.params.dnsServers.clear(); },
              kEth, std::vector<std::string>{"ETH0"}, false, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"TwoWatchedInAdapterOrder", noChange, {"wlan0", "eth0"}, std::nullopt,
              true, "eth0,wlan0", "192.168.1.5/255.255.255.0,10.8.0.2/255.255.0.0", "", 3000},
    ProbeCase{"NameListedTwice", noChange, {"eth0", "eth0"}, std::nullopt,
              true, "eth0,eth0", "192.168.1.5/255.255.255.0,192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"AdapterWithoutAddresses", [](FakeNetworkInfo& n) { n.adapters[1].addresses.clear(); },
              {"eth0", "wlan0"}, std::nullopt, true, "eth0,wlan0", "192.168.1.5/255.255.255.0", "", 3000},
    ProbeCase{"NoInterfaceRowForIndex", [](FakeNetworkInfo& n) { n.interfaces[0].index = 9; },
              kEth, std::nullopt, true, "eth0", "192.168.1.5/255.255.255.0", "", std::nullopt},
    ProbeCase{"LastReadableCountersWin", [](FakeNetworkInfo& n) { n.interfaces.pop_back(); },
              {"eth0", "wlan0"}, std::nullopt, true, "eth0,wlan0",
              "192.168.1.5/255.255.255.0,10.8.0.2/255.255.0.0", "", 1000},
    ProbeCase{"InterfaceTableFails", [](FakeNetworkInfo& n) { n.interfacesStatus = NetStatus::NotSupported; },
              kEth, std::nullopt, true, "eth0", "192.168.1.5/255.255.255.0", "", std::nullopt},
    ProbeCase{"OnlyAGlobalIPv6Address", [](FakeNetworkInfo& n) { n.adapters[0].addresses = {kGlobal6}; },
              kEth, std::nullopt, true, "eth0", "2001:db8:0:1:230:48ff:fe12:3456/64", "", 1000},
    ProbeCase{"OnlyAnIPv6DnsServer", [](FakeNetworkInfo& n) { n.params.dnsServers = {"2001:db8::53"}; },
              kEth, std::nullopt, true, "eth0", "192.168.1.5/255.255.255.0", "", 1000},
    ProbeCase{"CountersPastFourGiB", [](FakeNetworkInfo& n) { n.interfaces[0].inOctets = (5ULL << 30) + 7; },
              kEth, std::nullopt, true, "eth0", "192.168.1.5/255.255.255.0", "", (5ULL << 30) + 7}
), [](const testing::TestParamInfo<ProbeCase>& row) { return std::string(row.param.name); });
// clang-format on

TEST(probeAdapters, ReadsTheParametersAfreshForEveryUsableAddress) {
    // eth0 holds two usable addresses around 0.0.0.0. The adapter list and the interface table are
    // read once each; the parameters are read once per usable address, so twice.
    FakeNetworkInfo net = twoAdapters();
    net.adapters[0].addresses = {kLan, kNone, kVpn};
    static_cast<void>(probeAdapters(net, kEth, nullptr));
    EXPECT_EQ(net.adapterReads, 1);
    EXPECT_EQ(net.parameterReads, 2);
    EXPECT_EQ(net.interfaceReads, 1);
}

}  // namespace
}  // namespace kestro
