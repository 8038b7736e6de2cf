// The same network-information contract against the core's fake, the scripted backend and the
// kernel backend on an interface list and resolver files laid out by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "core/net/ip_helper.h"
#include "fake_clock.h"
#include "fake_network_info.h"
#include "network_info_fixture.h"
#include "platform/sim/sim_network_info.h"

namespace kestro::test {
namespace {

// 2^30 bytes; 4 * kGiB is 2^32, the first value a 32-bit counter cannot hold, so counters at or
// past it show whether a backend keeps them whole.
constexpr std::uint64_t kGiB = 1ULL << 30;

// One adapter described once, which each backend below turns into its own setup so all three are
// checked against the same plan.
struct PlannedAdapter {
    std::string name;
    std::uint32_t index = 0;
    std::vector<NetAddress> addresses;  // none: the adapter is up without an address
    std::vector<std::uint8_t> hardwareAddress;
    std::uint64_t in = 0;
    std::uint64_t out = 0;
};

std::vector<NetAddress> orNoAddress(std::vector<NetAddress> addresses) {
    if (addresses.empty()) {
        addresses.push_back({"0.0.0.0", "0.0.0.0"});
    }
    return addresses;
}

class FakeBackend {
  public:
    void add(const PlannedAdapter& a) {
        // The fake keeps two separate tables: the adapter row uses the name as both name and
        // description, and the interface row carries the counters.
        fake_.adapters.push_back(
            {a.name, a.name, a.hardwareAddress, a.index, orNoAddress(a.addresses)});
        fake_.interfaces.push_back({a.index, a.name, a.in, a.out});
    }
    void setDnsServers(std::vector<std::string> servers) { fake_.params.dnsServers = servers; }
    // Code 5 is also the one EveryCodeHasItsOwnText compares with an unknown code.
    void failEveryRead() { fake_.failAll(NetStatus{5}); }
    NetworkInfo& net() { return fake_; }

  private:
    FakeNetworkInfo fake_;
};

class SimBackend {
  public:
    void add(const PlannedAdapter& a) {
        script_.adapters.push_back(
            {a.name, a.index, a.addresses, a.hardwareAddress, 0, std::nullopt, a.in, a.out, 0, 0});
        // Each change to the script drops the built backend, so the next net() builds a new one
        // from the script as it now stands.
        sim_.reset();
    }
    void setDnsServers(std::vector<std::string> servers) {
        script_.params.dnsServers = servers;
        sim_.reset();
    }
    void failEveryRead() {
        // An outage from 0 to 3600 with code 1234; these tests never move the fake clock.
        script_.outages.push_back({0, 3600, NetStatus{1234}});
        sim_.reset();
    }
    NetworkInfo& net() {
        if (!sim_) {
            sim_.emplace(clock_, script_);
        }
        return *sim_;
    }

  private:
    FakeClock clock_;
    sim::SimNetworkScript script_;
    std::optional<sim::SimNetworkInfo> sim_;
};

// The loopback is always there in the kernel's list and never shows.
class LinuxBackend {
  public:
    // The loopback gets counters of 777 so that it would show if it leaked into any result; every
    // test expects it absent.
    LinuxBackend() {
        disk_.listInterface("lo", 1, IFF_UP | IFF_LOOPBACK, {}, {{"127.0.0.1", "255.0.0.0"}}, 777,
                            777);
    }
    void add(const PlannedAdapter& a) {
        disk_.listInterface(a.name, a.index, LinuxNetworkFixture::kUpFlags, a.hardwareAddress,
                            a.addresses, a.in, a.out);
    }
    void setDnsServers(const std::vector<std::string>& servers) {
        // The comment and search lines come first; an empty server list writes a file with no
        // nameserver line at all.
        std::string content = "# written by the test\nsearch lab.example\n";
        for (const std::string& server : servers) {
            content += "nameserver " + server + "\n";
        }
        writeFile(disk_.paths().resolvConf, content);
    }
    void failEveryRead() {
        // The kernel list then fails with EIO and hands back no entries, and a directory in place
        // of resolv.conf makes the resolver reads fail.
        disk_.listError = EIO;
        std::filesystem::remove(disk_.paths().resolvConf);
        std::filesystem::create_directories(disk_.paths().resolvConf);
    }
    NetworkInfo& net() {
        if (!linux_) {
            // Built once, on first use; the fixture's listing walks its entries at each call, so
            // later listings still show.
            linux_ = std::make_unique<linux_backend::LinuxNetworkInfo>(disk_.make());
        }
        return *linux_;
    }

  private:
    LinuxNetworkFixture disk_;
    std::unique_ptr<linux_backend::LinuxNetworkInfo> linux_;
};

template <class Backend>
class NetworkInfoContract : public ::testing::Test {
  protected:
    Backend backend;
};

using Backends = ::testing::Types<FakeBackend, SimBackend, LinuxBackend>;
// Each typed test runs once per backend, each time with a fresh backend in its fixture.
TYPED_TEST_SUITE(NetworkInfoContract, Backends);

// Two IPv4 addresses and both counters above 4 GiB; kWlan has no address, and kPpp receives
// exactly 4 GiB.
const PlannedAdapter kEth{"eth0",
                          2,
                          {{"192.168.1.20", "255.255.255.0"}, {"10.8.0.5", "255.255.0.0"}},
                          {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02},
                          5 * kGiB + 7,
                          (4 * kGiB) + 3};
const PlannedAdapter kWlan{"wlan0", 3, {}, {0x02, 0x00, 0x5E, 0x00, 0x00, 0x09}, 100, 200};
const PlannedAdapter kPpp{"ppp0", 7, {{"10.64.0.2", "255.255.255.255"}}, {}, 4 * kGiB, 1};

TYPED_TEST(NetworkInfoContract, AdaptersInOrderWithEveryAddressAndNoAddressAsZeros) {
    const std::vector<PlannedAdapter> plan{kEth, kWlan, kPpp};
    for (const PlannedAdapter& a : plan) {
        this->backend.add(a);
    }
    // The stale row checks that the read replaces the vector's content instead of appending to it.
    std::vector<AdapterInfo> rows{{"stale", "stale", {}, 99, {}}};
    ASSERT_EQ(this->backend.net().readAdapters(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlannedAdapter& planned = plan[i];
        SCOPED_TRACE(planned.name);
        EXPECT_EQ(rows[i].description, planned.name);
        EXPECT_EQ(rows[i].index, planned.index);
        EXPECT_EQ(rows[i].hardwareAddress, planned.hardwareAddress);
        ASSERT_EQ(rows[i].addresses.size(), orNoAddress(planned.addresses).size());
        for (std::size_t k = 0; k < rows[i].addresses.size(); ++k) {
            EXPECT_EQ(rows[i].addresses[k].address, orNoAddress(planned.addresses)[k].address);
            EXPECT_EQ(rows[i].addresses[k].mask, orNoAddress(planned.addresses)[k].mask);
        }
    }
}

// An adapter reached only over IPv6, and one with both kinds: IPv4 first, then IPv6, each
// address whole, and the probe shows it and counts it.
TYPED_TEST(NetworkInfoContract, GlobalIPv6AddressesAreCarriedAfterTheIPv4Ones) {
    const PlannedAdapter v6Only{"tun0", 9, {{"2001:db8:0:1:230:48ff:fe12:3456", "64"}}, {}, 1, 2};
    const PlannedAdapter dual{
        "eth1", 4, {{"192.168.7.2", "255.255.255.0"}, {"2001:db8:7::2", "56"}}, {0x02}, 3, 4};
    this->backend.add(v6Only);
    this->backend.add(dual);
    this->backend.setDnsServers({"2001:db8::53"});
    std::vector<AdapterInfo> rows;
    ASSERT_EQ(this->backend.net().readAdapters(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const PlannedAdapter& planned = i == 0 ? v6Only : dual;
        ASSERT_EQ(rows[i].addresses.size(), planned.addresses.size());
        for (std::size_t k = 0; k < planned.addresses.size(); ++k) {
            EXPECT_EQ(rows[i].addresses[k].address, planned.addresses[k].address);
            EXPECT_EQ(rows[i].addresses[k].mask, planned.addresses[k].mask);
        }
    }
    const ProbeResult probe = probeAdapters(this->backend.net(), {"tun0", "eth1"}, nullptr);
    EXPECT_TRUE(probe.online);
    // Within an adapter the addresses are joined by " | " and adapters by ","; an IPv6 address
    // carries its prefix length in place of a mask.
    EXPECT_EQ(probe.ipText,
              "2001:db8:0:1:230:48ff:fe12:3456/64,"
              "192.168.7.2/255.255.255.0 | 2001:db8:7::2/56");
}

TYPED_TEST(NetworkInfoContract, CountersPastFourGiBAreWhole) {
    for (const PlannedAdapter& a : {kEth, kWlan, kPpp}) {
        this->backend.add(a);
    }
    std::vector<InterfaceInfo> rows;
    ASSERT_EQ(this->backend.net().readInterfaces(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].description, "eth0");
    EXPECT_EQ(rows[0].inOctets, 5 * kGiB + 7);
    EXPECT_EQ(rows[0].outOctets, 4 * kGiB + 3);
    EXPECT_EQ(rows[2].index, 7u);
    EXPECT_EQ(rows[2].inOctets, 4 * kGiB);

    // Index 2 is eth0, so its downloaded sum is eth0's received counter, 5 GiB + 7.
    const auto sums = readAdapterCounters(this->backend.net(), 2);
    ASSERT_TRUE(sums.has_value());
    EXPECT_EQ(sums->downloaded, 5 * kGiB + 7);
    EXPECT_EQ(listInterfaceNames(this->backend.net()),
              (std::vector<std::string>{"eth0", "wlan0", "ppp0"}));
}

TYPED_TEST(NetworkInfoContract, EmptyTablesReadWithoutFailure) {
    std::vector<AdapterInfo> adapters{{"stale", "stale", {}, 1, {}}};
    std::vector<InterfaceInfo> interfaces{{1, "stale", 1, 1}};
    // Nothing is added here; for the kernel backend the loopback is still listed, yet every table
    // must read empty.
    EXPECT_EQ(this->backend.net().readAdapters(adapters), NetStatus::Ok);
    EXPECT_EQ(this->backend.net().readInterfaces(interfaces), NetStatus::Ok);
    EXPECT_TRUE(adapters.empty());
    EXPECT_TRUE(interfaces.empty());
    EXPECT_EQ(listInterfaceNames(this->backend.net()), std::vector<std::string>{"no entries."});
    EXPECT_EQ(probeAdapters(this->backend.net(), {"eth0"}, nullptr).errorText, "no entries.");
}

TYPED_TEST(NetworkInfoContract, DnsServersInTheResolversOrder) {
    const std::vector<std::string> none;
    std::vector<std::string> twelve;
    // Twelve servers in descending order, so any sorting of the full reads would show.
    for (int i = 12; i >= 1; --i) {
        twelve.push_back("10.0.0." + std::to_string(i));
    }
    for (const auto& servers : {none, twelve}) {
        this->backend.setDnsServers(servers);
        // The stale values check that an empty resolver list clears them instead of leaving them.
        NetworkParameters params{"stale", "stale", {"1.1.1.1"}};
        ASSERT_EQ(this->backend.net().readNetworkParameters(params), NetStatus::Ok);
        EXPECT_EQ(params.dnsServers, servers);
        std::vector<std::string> alone{"1.1.1.1"};
        ASSERT_EQ(this->backend.net().readDnsServers(alone), NetStatus::Ok);
        EXPECT_EQ(alone, servers);
    }
    NetworkParameters kept;
    // After the loop the twelve servers are still set; this reader keeps ten of them, starting
    // with 10.0.0.12.
    ASSERT_EQ(readNetworkParams(this->backend.net(), kept), NetStatus::Ok);
    EXPECT_EQ(kept.dnsServers.size(), 10u);
    EXPECT_EQ(kept.dnsServers[0], "10.0.0.12");
}

TYPED_TEST(NetworkInfoContract, FailedReadsAnswerACodeWithATextAndNoRows) {
    this->backend.add(kEth);
    this->backend.setDnsServers({"10.0.0.1"});
    this->backend.failEveryRead();
    NetworkInfo& net = this->backend.net();

    std::vector<AdapterInfo> adapters{{"stale", "stale", {}, 1, {}}};
    std::vector<InterfaceInfo> interfaces{{1, "stale", 1, 1}};
    NetworkParameters params{"stale", "stale", {"1.1.1.1"}};
    std::vector<std::string> servers{"1.1.1.1"};
    // All four reads fail together; each must answer a non-Ok code with a non-empty text and leave
    // its output empty.
    const NetStatus statuses[] = {net.readAdapters(adapters), net.readInterfaces(interfaces),
                                  net.readNetworkParameters(params), net.readDnsServers(servers)};
    for (NetStatus status : statuses) {
        EXPECT_NE(status, NetStatus::Ok);
        EXPECT_FALSE(net.errorText(status).empty());
    }
    EXPECT_TRUE(adapters.empty());
    EXPECT_TRUE(interfaces.empty());
    EXPECT_TRUE(params.dnsServers.empty());
    EXPECT_TRUE(servers.empty());
    // The probe reports the adapters read's failure text, and the name list the interfaces read's.
    EXPECT_EQ(probeAdapters(net, {"eth0"}, nullptr).errorText, net.errorText(statuses[0]));
    EXPECT_EQ(listInterfaceNames(net), std::vector<std::string>{net.errorText(statuses[1])});
}

TYPED_TEST(NetworkInfoContract, EveryCodeHasItsOwnText) {
    const NetworkInfo& net = this->backend.net();
    // 1234 is also the sim's outage code and 5 the fake's failure code; each must yield a
    // non-empty text different from the other.
    const std::string unknown = net.errorText(NetStatus{1234});
    EXPECT_FALSE(unknown.empty());
    EXPECT_NE(unknown, net.errorText(NetStatus{5}));
    EXPECT_NE(net.errorText(NetStatus::NotSupported), net.errorText(NetStatus::InsufficientBuffer));
}

}  // namespace
}  // namespace kestro::test
