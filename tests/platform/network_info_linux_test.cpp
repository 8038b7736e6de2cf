// The kernel backend on files laid out by the test: the resolver's files with and without the
// local caching resolver's stub, and the interface list as the kernel hands it over.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "network_info_fixture.h"

namespace kestro::test {
namespace {

std::string systemDomainName() {
    char name[256] = {};
    ::getdomainname(name, sizeof name - 1);
    return std::string(name) == "(none)" ? "" : name;
}

struct ResolverCase {
    const char* what;
    std::optional<std::string> resolvConf;    // none: the file is missing
    std::optional<std::string> resolvedConf;  // likewise
    std::vector<std::string> servers;
    std::string domain;  // "*": the system's own domain name
};

const ResolverCase kResolverCases[] = {
    {"plain servers with a search list",
     "nameserver 10.1.0.1\nnameserver 10.1.0.2\nsearch a.example b.example\n",
     "nameserver 10.9.9.9\n",
     {"10.1.0.1", "10.1.0.2"},
     "a.example"},
    {"only the stub: the caching resolver's upstream servers",
     "nameserver 127.0.0.53\noptions edns0 trust-ad\nsearch lan\n",
     "nameserver 10.2.0.1\nnameserver 10.2.0.2\n",
     {"10.2.0.1", "10.2.0.2"},
     "lan"},
    {"both stub addresses",
     "nameserver 127.0.0.53\nnameserver 127.0.0.54\n",
     "# upstream\nnameserver 10.3.0.1\n",
     {"10.3.0.1"},
     "*"},
    {"stub without the caching resolver's file", "nameserver 127.0.0.53\n", std::nullopt, {}, "*"},
    {"stub beside a real server keeps both",
     "nameserver 127.0.0.53\nnameserver 10.4.0.1\n",
     "nameserver 10.9.9.9\n",
     {"127.0.0.53", "10.4.0.1"},
     "*"},
    {"comments, IPv6 servers and the last domain line",
     "# nameserver 10.5.0.9\nnameserver fe80::1\n; x\nnameserver 10.5.0.1 # office\n"
     "domain first.example\nsearch last.example\n",
     std::nullopt,
     {"10.5.0.1"},
     "last.example"},
    {"no resolver file at all", std::nullopt, std::nullopt, {}, "*"},
};

class ResolverFiles : public ::testing::TestWithParam<ResolverCase> {};

TEST_P(ResolverFiles, ServersAndDomainAsTheResolverSeesThem) {
    const ResolverCase& c = GetParam();
    LinuxNetworkFixture disk;
    if (c.resolvConf) {
        writeFile(disk.paths().resolvConf, *c.resolvConf);
    }
    if (c.resolvedConf) {
        writeFile(disk.paths().resolvedConf, *c.resolvedConf);
    }
    NetworkParameters params;
    ASSERT_EQ(disk.make().readNetworkParameters(params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers, c.servers);
    EXPECT_EQ(params.domainName, c.domain == "*" ? systemDomainName() : c.domain);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(params.hostName, host);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolverFiles, ::testing::ValuesIn(kResolverCases));

TEST(LinuxInterfaceTable, LeavesOutTheLoopbackKeepsDownLinksAndSortsByIndex) {
    LinuxNetworkFixture disk;
    disk.listInterface("veth9", 9, LinuxNetworkFixture::kUpFlags, {}, {{"10.0.0.9", "255.0.0.0"}},
                       1, 2);
    disk.listInterface("lo", 1, IFF_UP | IFF_LOOPBACK, {}, {}, 3, 4);
    disk.listInterface("eth0", 2, 0, {}, {}, 18446744073709551615ULL, 0);
    std::vector<InterfaceInfo> rows;
    ASSERT_EQ(disk.make().readInterfaces(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].description, "eth0");
    EXPECT_EQ(rows[0].index, 2u);
    EXPECT_EQ(rows[0].inOctets, 18446744073709551615ULL);
    EXPECT_EQ(rows[1].description, "veth9");
    EXPECT_EQ(rows[1].outOctets, 2u);
}

TEST(LinuxInterfaceTable, AFailingKernelListFailsTheReadWithItsErrorText) {
    LinuxNetworkFixture disk;
    disk.listInterface("eth0", 2, LinuxNetworkFixture::kUpFlags, {}, {}, 1, 2);
    disk.listError = ENOBUFS;
    auto net = disk.make();
    std::vector<InterfaceInfo> rows{{7, "stale", 1, 1}};
    const NetStatus status = net.readInterfaces(rows);
    EXPECT_EQ(status, NetStatus{ENOBUFS});
    EXPECT_TRUE(rows.empty());
    EXPECT_NE(net.errorText(status).find(std::strerror(ENOBUFS)), std::string::npos);
}

TEST(LinuxAdapterList, AddressLabelsJoinTheirInterfaceAndDownOrLoopbackAreLeftOut) {
    LinuxNetworkFixture disk;
    const unsigned up = LinuxNetworkFixture::kUpFlags;
    disk.listInterface("lo", 1, IFF_UP | IFF_LOOPBACK, {}, {{"127.0.0.1", "255.0.0.0"}});
    disk.listInterface("eth0", 2, up, {0xAA, 0xBB}, {{"10.0.0.2", "255.0.0.0"}});
    disk.listInterface("eth1", 3, IFF_BROADCAST, {0xCC}, {{"10.1.0.2", "255.255.0.0"}});
    disk.entries.push_back({"eth0:1",
                            2,
                            up,
                            LinuxNetworkFixture::Entry::Kind::IPv4,
                            {"172.16.0.2", "255.240.0.0"},
                            {}});
    std::vector<AdapterInfo> rows;
    ASSERT_EQ(disk.make().readAdapters(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].description, "eth0");
    EXPECT_EQ(rows[0].name, "eth0");
    ASSERT_EQ(rows[0].addresses.size(), 2u);
    EXPECT_EQ(rows[0].addresses[1].address, "172.16.0.2");
    EXPECT_EQ(rows[0].addresses[1].mask, "255.240.0.0");
}

TEST(LinuxAdapterList, AnAdapterCarryingADialUpConnectionIsDescribedByTheConnection) {
    LinuxNetworkFixture disk;
    const unsigned up = LinuxNetworkFixture::kUpFlags;
    disk.listInterface("eth0", 2, up, {0xAA}, {{"10.0.0.2", "255.0.0.0"}});
    disk.listInterface("ppp0", 7, up | IFF_POINTOPOINT, {}, {{"100.64.3.9", "255.255.255.255"}});
    auto net = disk.make();
    net.nameDialupAdapters([](const AdapterInfo& adapter) {
        return adapter.name == "ppp0" && adapter.addresses.at(0).address == "100.64.3.9"
                   ? std::optional<std::string>("Home ISP")
                   : std::nullopt;
    });
    std::vector<AdapterInfo> rows;
    ASSERT_EQ(net.readAdapters(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].description, "eth0");
    EXPECT_EQ(rows[1].description, "Home ISP");
    EXPECT_EQ(rows[1].name, "ppp0") << "the platform's identifier stays the interface";
    EXPECT_EQ(rows[1].index, 7u);
}

}  // namespace
}  // namespace kestro::test
