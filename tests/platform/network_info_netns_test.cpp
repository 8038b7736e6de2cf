// The kernel backend on real interfaces: each test makes two network namespaces joined by a
// veth pair, runs its own checks again inside the first namespace (the binary re-runs itself
// there with a marker in its environment), and deletes the namespaces afterwards.

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include <fcntl.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "core/net/ip_helper.h"
#include "network_info_fixture.h"
#include "veth_namespaces.h"

namespace kestro::test {
namespace {

constexpr const char* kInnerMarker = "KESTRO_NETNS_INNER";
constexpr const char* kFarMarker = "KESTRO_NETNS_FAR";  // the peer's namespace, for the inner run
constexpr const char* kNear = "kva";  // in our namespace, 10.77.0.1 when given an address
constexpr const char* kFar = "kvb";   // in the peer namespace, 10.77.0.2/24 and up
constexpr const char* kFarAddress = "10.77.0.2";

CommandResult run(const std::string& command) {
    return runCommand(command);
}

void mustRun(const std::string& command) {
    const CommandResult r = run(command);
    ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
}

std::vector<std::uint8_t> sysfsHardwareAddress(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(readFile("/sys/class/net/" + name + "/address"));
    for (std::string part; std::getline(in, part, ':');) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(part, nullptr, 16)));
    }
    return bytes;
}

class KernelInterfaces : public ::testing::Test {
  protected:
    void SetUp() override {
        if (inner()) {
            return;
        }
        pair_ = std::make_unique<VethNamespaces>("kestro-test", kNear, kFar,
                                                 std::string(kFarAddress) + "/24");
        if (!pair_->skipReason().empty()) {
            GTEST_SKIP() << pair_->skipReason();
        }
        ASSERT_EQ(pair_->setupError(), "");
    }

    static bool inner() { return std::getenv(kInnerMarker) != nullptr; }

    // Outside: runs this test again inside our namespace, with `resolvConf` (when given) in
    // place of /etc/resolv.conf there, checks that it passed, and answers true. Inside: false.
    bool ranInsideNamespace(const std::optional<std::string>& resolvConf = std::nullopt) {
        if (inner()) {
            return false;
        }
        if (resolvConf) {
            pair_->useResolverFile(*resolvConf);
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        const CommandResult r = run(std::string("env ") + kInnerMarker + "=1 " + kFarMarker + "=" +
                                    pair_->farNamespace() + " " +
                                    pair_->inNear(self + " --gtest_filter='" + name + "'"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("[       OK ] " + name), std::string::npos) << r.output;
        return true;
    }

    std::unique_ptr<VethNamespaces> pair_;
};

std::vector<AdapterInfo> adapters(linux_backend::LinuxNetworkInfo& net) {
    std::vector<AdapterInfo> rows;
    EXPECT_EQ(net.readAdapters(rows), NetStatus::Ok);
    return rows;
}

std::vector<InterfaceInfo> interfaces(linux_backend::LinuxNetworkInfo& net) {
    std::vector<InterfaceInfo> rows;
    EXPECT_EQ(net.readInterfaces(rows), NetStatus::Ok);
    return rows;
}

std::vector<std::string> addressTexts(const AdapterInfo& row) {
    std::vector<std::string> texts;
    for (const NetAddress& a : row.addresses) {
        texts.push_back(a.address + "/" + a.mask);
    }
    return texts;
}

TEST_F(KernelInterfaces, AdapterRowsFollowTheLinkAndItsAddresses) {
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    const std::string dev = kNear;
    const std::uint32_t index = ::if_nametoindex(kNear);
    ASSERT_NE(index, 0u);

    EXPECT_TRUE(adapters(net).empty()) << "a link that is down is no adapter";
    auto table = interfaces(net);
    ASSERT_EQ(table.size(), 1u) << "the loopback is left out";
    EXPECT_EQ(table[0].description, dev);
    EXPECT_EQ(table[0].index, index);

    mustRun("ip link set " + dev + " up");
    auto rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, dev);
    EXPECT_EQ(rows[0].index, index);
    EXPECT_EQ(rows[0].hardwareAddress, sysfsHardwareAddress(dev));
    EXPECT_EQ(addressTexts(rows[0]), std::vector<std::string>{"0.0.0.0/0.0.0.0"});

    mustRun("ip address add 10.77.0.1/24 dev " + dev);
    mustRun("ip address add 10.88.5.1/16 dev " + dev + " label " + dev + ":1");
    // A list of the links alone between the change and the next full list (as each poll
    // makes) must not swallow the kernel's notice of it.
    EXPECT_EQ(interfaces(net).size(), 1u);
    rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(addressTexts(rows[0]),
              (std::vector<std::string>{"10.77.0.1/255.255.255.0", "10.88.5.1/255.255.0.0"}));

    mustRun("ip address delete 10.77.0.1/24 dev " + dev);
    rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(addressTexts(rows[0]), std::vector<std::string>{"10.88.5.1/255.255.0.0"});

    mustRun("ip link set " + dev + " down");
    EXPECT_EQ(interfaces(net).size(), 1u);
    EXPECT_TRUE(adapters(net).empty());
}

TEST_F(KernelInterfaces, CountersGrowWithTrafficToThePeer) {
    if (!inner() && run("command -v ping").exitCode != 0) {
        GTEST_SKIP() << "ping is not installed";
    }
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    const std::string dev = kNear;
    mustRun("ip address add 10.77.0.1/24 dev " + dev);
    mustRun("ip link set " + dev + " up");
    const auto before = interfaces(net);
    ASSERT_EQ(before.size(), 1u);
    mustRun(std::string("ping -c 3 -i 0.2 -W 2 ") + kFarAddress);
    const auto after = interfaces(net);
    ASSERT_EQ(after.size(), 1u);

    constexpr std::uint64_t kThreeEchoFrames = 3 * 98;
    EXPECT_GE(after[0].outOctets - before[0].outOctets, kThreeEchoFrames);
    EXPECT_GE(after[0].inOctets - before[0].inOctets, kThreeEchoFrames);
    EXPECT_LT(after[0].outOctets - before[0].outOctets, 100'000u);
    EXPECT_EQ(after[0].inOctets,
              std::stoull(readFile("/sys/class/net/" + dev + "/statistics/rx_bytes")));

    // Traffic tells the kernel's notices nothing: the next lists still see it.
    for (int round = 0; round < 2; ++round) {
        mustRun(std::string("ping -c 1 -W 2 ") + kFarAddress);
        const auto later = interfaces(net);
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(later[0].inOctets,
                  std::stoull(readFile("/sys/class/net/" + dev + "/statistics/rx_bytes")));
        EXPECT_EQ(later[0].outOctets,
                  std::stoull(readFile("/sys/class/net/" + dev + "/statistics/tx_bytes")));
    }
}

std::set<std::string> interfaceNames(linux_backend::LinuxNetworkInfo& net) {
    std::set<std::string> names;
    for (const InterfaceInfo& row : interfaces(net)) {
        names.insert(row.description);
    }
    return names;
}

// Polls list the links alone, one after another, without the addresses between them.
TEST_F(KernelInterfaces, ListsOfTheLinksAloneFollowNamesAndInterfacesThatComeAndGo) {
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    using Names = std::set<std::string>;
    EXPECT_EQ(interfaceNames(net), Names{kNear});
    mustRun(std::string("ip link set ") + kNear + " name kvr");
    EXPECT_EQ(interfaceNames(net), Names{"kvr"});
    mustRun("ip link add kvc type veth peer name kvd");
    EXPECT_EQ(interfaceNames(net), (Names{"kvr", "kvc", "kvd"}));
    mustRun("ip link delete kvc");
    EXPECT_EQ(interfaceNames(net), Names{"kvr"});
}

// Runs in the peer's namespace (from the inner run).
void mustRunAtPeer(const std::string& command) {
    const char* far = std::getenv(kFarMarker);
    ASSERT_NE(far, nullptr);
    mustRun("ip -n " + std::string(far) + " " + command);
}

std::string linkLine(const std::string& device) {
    return run("ip -o link show " + device).output;
}

std::string operState(const std::string& device) {
    std::string state = readFile("/sys/class/net/" + device + "/operstate");
    return state.substr(0, state.find('\n'));
}

// The kernel settles a link's state a moment after it changes: asks again until `done` holds
// or a few seconds have passed; answers whether it held.
bool eventually(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The probe of one watched adapter once it answers `online`, or the last one after the wait.
ProbeResult probeUntil(linux_backend::LinuxNetworkInfo& net, const std::string& watched,
                       bool online) {
    ProbeResult result;
    eventually([&] {
        result = probeAdapters(net, {watched}, nullptr);
        return result.online == online;
    });
    return result;
}

TEST_F(KernelInterfaces, AStaticAddressCountsOnlyWhileThePeerIsUp) {
    if (ranInsideNamespace("nameserver 10.77.0.53\n")) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    const std::string dev = kNear;
    mustRun("ip address add 10.77.0.1/24 dev " + dev);
    mustRun("ip link set " + dev + " up");
    ProbeResult probe = probeUntil(net, dev, true);
    EXPECT_TRUE(probe.online) << linkLine(dev);
    EXPECT_EQ(probe.ipText, "10.77.0.1/255.255.255.0");

    mustRunAtPeer(std::string("link set ") + kFar + " down");
    probe = probeUntil(net, dev, false);
    EXPECT_FALSE(probe.online) << linkLine(dev);
    EXPECT_NE(linkLine(dev).find("NO-CARRIER"), std::string::npos) << linkLine(dev);
    EXPECT_NE(run("ip -o address show dev " + dev).output.find("10.77.0.1/24"), std::string::npos)
        << "the static address stays on the interface";
    EXPECT_EQ(probe.adapterText, dev) << "the adapter is still there";
    EXPECT_EQ(probe.ipText, "0.0.0.0/0.0.0.0");

    mustRunAtPeer(std::string("link set ") + kFar + " up");
    probe = probeUntil(net, dev, true);
    EXPECT_TRUE(probe.online) << linkLine(dev);
    EXPECT_EQ(probe.ipText, "10.77.0.1/255.255.255.0");
}

TEST_F(KernelInterfaces, AnIPv6OnlyAdapterShowsItsGlobalAddressAndCountsOnline) {
    if (ranInsideNamespace("nameserver 2001:db8:77::53\n")) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    const std::string dev = kNear;
    mustRun("sysctl -qw net.ipv6.conf." + dev + ".disable_ipv6=0");
    mustRun("ip link set " + dev + " up");
    ASSERT_TRUE(eventually([&] {
        const std::string shown = run("ip -6 -o address show dev " + dev + " scope link").output;
        return shown.find("fe80::") != std::string::npos &&
               shown.find("tentative") == std::string::npos;
    })) << run("ip -6 address show dev " + dev).output;
    ProbeResult probe = probeAdapters(net, {dev}, nullptr);
    EXPECT_FALSE(probe.online) << "a link-local address is no address";
    EXPECT_EQ(probe.ipText, "0.0.0.0/0.0.0.0");

    mustRun("ip -6 address add 2001:db8:77::1/64 dev " + dev + " nodad");
    probe = probeUntil(net, dev, true);
    EXPECT_TRUE(probe.online) << run("ip -6 address show dev " + dev).output;
    EXPECT_EQ(probe.ipText, "2001:db8:77::1/64");
    NetworkParameters params;
    ASSERT_EQ(net.readNetworkParameters(params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers, std::vector<std::string>{"2001:db8:77::53"});
}

// A link that tells no state of its own (ppp does the same) is "unknown" and counts while it
// is up.
TEST_F(KernelInterfaces, ALinkInTheUnknownStateCountsWhileUp) {
    if (!inner() && run("ip -n " + pair_->nearNamespace() + " link add kfb type ifb && ip -n " +
                        pair_->nearNamespace() + " link delete kfb")
                            .exitCode != 0) {
        GTEST_SKIP() << "this kernel makes no ifb device";
    }
    if (ranInsideNamespace("nameserver 10.79.0.53\n")) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    mustRun("ip link add kfb type ifb");
    mustRun("ip address add 10.79.0.1/24 dev kfb");
    mustRun("ip link set kfb up");
    const ProbeResult probe = probeUntil(net, "kfb", true);
    EXPECT_EQ(operState("kfb"), "unknown");
    EXPECT_TRUE(probe.online) << linkLine("kfb");
    EXPECT_EQ(probe.ipText, "10.79.0.1/255.255.255.0");
    mustRun("ip link set kfb down");
    EXPECT_EQ(probeAdapters(net, {"kfb"}, nullptr).adapterText, "")
        << "a link that is down is gone";
}

// A tun device is up from the start but carries nothing until a program opens it: only then
// does the kernel give it carrier (its state is "unknown" on older kernels, "up" on newer).
TEST_F(KernelInterfaces, ATunDeviceCountsWhileAProgramHoldsItOpen) {
    if (::access("/dev/net/tun", R_OK | W_OK) != 0 && !inner()) {
        GTEST_SKIP() << "no /dev/net/tun here";
    }
    if (ranInsideNamespace("nameserver 10.78.0.53\n")) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    mustRun("ip tuntap add dev ktn mode tun");
    mustRun("ip address add 10.78.0.1/24 dev ktn");
    mustRun("ip link set ktn up");
    ProbeResult probe = probeUntil(net, "ktn", false);
    EXPECT_FALSE(probe.online) << linkLine("ktn");
    EXPECT_NE(linkLine("ktn").find("NO-CARRIER"), std::string::npos) << linkLine("ktn");
    EXPECT_EQ(probe.ipText, "0.0.0.0/0.0.0.0");

    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "ktn", IFNAMSIZ - 1);
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    ASSERT_EQ(::ioctl(fd, TUNSETIFF, &request), 0) << std::strerror(errno);
    probe = probeUntil(net, "ktn", true);
    EXPECT_TRUE(probe.online) << linkLine("ktn");
    EXPECT_TRUE(operState("ktn") == "unknown" || operState("ktn") == "up") << operState("ktn");
    EXPECT_EQ(probe.ipText, "10.78.0.1/255.255.255.0");

    ::close(fd);
    probe = probeUntil(net, "ktn", false);
    EXPECT_FALSE(probe.online) << linkLine("ktn");
}

struct NamespaceResolver {
    const char* what;
    std::string resolvConf;
    std::vector<std::string> servers;
};

void PrintTo(const NamespaceResolver& c, std::ostream* out) {
    *out << c.what;
}

class KernelResolver : public KernelInterfaces,
                       public ::testing::WithParamInterface<NamespaceResolver> {};

TEST_P(KernelResolver, ServersOfTheNamespacesResolverFile) {
    if (ranInsideNamespace(GetParam().resolvConf)) {
        return;
    }
    TempFolder folder;
    linux_backend::LinuxNetworkPaths paths;
    paths.resolvedConf = folder.file("resolved.conf");
    writeFile(paths.resolvedConf, "nameserver 10.77.0.254\n");
    linux_backend::LinuxNetworkInfo net(paths);
    NetworkParameters params;
    ASSERT_EQ(net.readNetworkParameters(params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers, GetParam().servers);
    EXPECT_EQ(params.domainName, "lab.example");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelResolver,
    ::testing::Values(
        NamespaceResolver{"with servers",
                          "nameserver 10.77.0.53\nnameserver 10.77.0.54\nsearch lab.example\n",
                          {"10.77.0.53", "10.77.0.54"}},
        NamespaceResolver{"without servers", "search lab.example\n", {}},
        NamespaceResolver{"stub", "nameserver 127.0.0.53\nsearch lab.example\n", {"10.77.0.254"}},
        NamespaceResolver{
            "only IPv6 servers",
            "nameserver 2001:db8:77::53\nnameserver fe80::1%kva\nsearch lab.example\n",
            {"2001:db8:77::53", "fe80::1%kva"}},
        NamespaceResolver{"mixed",
                          "nameserver 10.77.0.53\nnameserver 2001:db8:77::53\nsearch lab.example\n",
                          {"10.77.0.53", "2001:db8:77::53"}}));

}  // namespace
}  // namespace kestro::test
