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

#include "network_info_fixture.h"
#include "veth_namespaces.h"

namespace kestro::test {
namespace {

constexpr const char* kInnerMarker = "KESTRO_NETNS_INNER";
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
        const CommandResult r = run(std::string("env ") + kInnerMarker + "=1 " +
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
    rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(addressTexts(rows[0]),
              (std::vector<std::string>{"10.77.0.1/255.255.255.0", "10.88.5.1/255.255.0.0"}));

    mustRun("ip address delete 10.77.0.1/24 dev " + dev);
    rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(addressTexts(rows[0]), std::vector<std::string>{"10.88.5.1/255.255.0.0"});

    mustRun("ip link set " + dev + " down");
    EXPECT_TRUE(adapters(net).empty());
    EXPECT_EQ(interfaces(net).size(), 1u);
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
}

struct NamespaceResolver {
    const char* what;
    std::string resolvConf;
    std::vector<std::string> servers;
};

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
        NamespaceResolver{"stub", "nameserver 127.0.0.53\nsearch lab.example\n", {"10.77.0.254"}}));

}  // namespace
}  // namespace kestro::test
