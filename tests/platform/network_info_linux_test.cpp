// The kernel backend on files laid out by the test: the resolver's files with and without the
// local caching resolver's stub, and the interface list as the kernel hands it over.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_addr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "network_info_fixture.h"

namespace kestro::test {
namespace {

// Reads the machine's domain name, with room kept for the final NUL; the kernel's "(none)" counts
// as no domain.
std::string systemDomainName() {
    char name[256] = {};
    ::getdomainname(name, sizeof name - 1);
    return std::string(name) == "(none)" ? "" : name;
}

// One layout of the two resolver files, with the servers and domain a read must give for it.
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
     {"fe80::1", "10.5.0.1"},
     "last.example"},
    {"only IPv6 servers, one reached through an interface",
     "nameserver 2001:db8:53::1\nnameserver fe80::53%wlp0s20f3\n",
     "nameserver 10.9.9.9\n",
     {"2001:db8:53::1", "fe80::53%wlp0s20f3"},
     "*"},
    {"lines that name no address are left out",
     "nameserver 2001:db8::zz\nnameserver fe80::1%\nnameserver fe80::1%abcdefghijklmnop\n"
     "nameserver 10.0.0.256\nnameserver\nnameserver ::ffff:10.6.0.1\n",
     std::nullopt,
     {"::ffff:10.6.0.1"},
     "*"},
    {"the stub beside an IPv6 server keeps both",
     "nameserver 127.0.0.53\nnameserver 2001:db8::1\n",
     "nameserver 10.9.9.9\n",
     {"127.0.0.53", "2001:db8::1"},
     "*"},
    {"only the stub: the caching resolver's IPv6 upstream servers",
     "nameserver 127.0.0.54\n",
     "nameserver 2001:db8:1::1\nnameserver 10.7.0.1\n",
     {"2001:db8:1::1", "10.7.0.1"},
     "*"},
    {"no resolver file at all", std::nullopt, std::nullopt, {}, "*"},
};

// Lets the test output name each case by its description instead of its bytes.
void PrintTo(const ResolverCase& c, std::ostream* out) {
    *out << c.what;
}

class ResolverFiles : public ::testing::TestWithParam<ResolverCase> {};

// Each case writes only the files it names, so a file it leaves out is absent from the test's
// folder.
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
    // "*" stands for the machine's own domain, expected when the files give none.
    EXPECT_EQ(params.domainName, c.domain == "*" ? systemDomainName() : c.domain);
    // The host name does not come from the files; it must match what the system reports.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(params.hostName, host);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolverFiles, ::testing::ValuesIn(kResolverCases));

// The caching resolver's own answer, as its bus client would give it.
class ScriptedStubResolver final : public linux_backend::DnsServerSource {
  public:
    // The answer is fixed at construction: nullopt stands for a resolver that cannot be asked, an
    // empty list for one that has no servers.
    explicit ScriptedStubResolver(std::optional<std::vector<std::string>> answer)
        : answer_(std::move(answer)) {}
    std::optional<std::vector<std::string>> currentServers() override {
        // Counts every question, so each case can check how often the resolver was asked.
        ++asked;
        return answer_;
    }
    int asked = 0;

  private:
    std::optional<std::vector<std::string>> answer_;
};

struct StubCase {
    const char* what;
    std::string resolvConf;
    std::optional<std::vector<std::string>> resolverAnswer;  // none: it cannot be asked
    bool upstreamFile;  // the caching resolver's file names 10.9.9.9
    std::vector<std::string> servers;
    int asked;
};

// Only a resolv.conf that names just the stub leads to the resolver, asked once per read. Its
// answer, even an empty one, wins over its file, and the file serves only when the resolver cannot
// be asked. A real server keeps resolv.conf as written, and the resolver goes unasked.
const StubCase kStubCases[] = {
    {"the resolver's answer wins over its file",
     "nameserver 127.0.0.53\n",
     std::vector<std::string>{"2001:db8::53", "10.8.0.1"},
     true,
     {"2001:db8::53", "10.8.0.1"},
     1},
    {"a resolver that cannot be asked leaves its file",
     "nameserver 127.0.0.53\n",
     std::nullopt,
     true,
     {"10.9.9.9"},
     1},
    {"a resolver without servers has none, whatever its file says",
     "nameserver 127.0.0.53\n",
     std::vector<std::string>{},
     true,
     {},
     1},
    {"neither answer nor file: no servers", "nameserver 127.0.0.53\n", std::nullopt, false, {}, 1},
    {"a real server in resolv.conf: the resolver is not asked",
     "nameserver 2001:db8::1\n",
     std::vector<std::string>{"10.8.0.1"},
     true,
     {"2001:db8::1"},
     0},
};

void PrintTo(const StubCase& c, std::ostream* out) {
    *out << c.what;
}

class StubResolver : public ::testing::TestWithParam<StubCase> {};

TEST_P(StubResolver, OnlyTheStubAsksTheCachingResolverFirst) {
    const StubCase& c = GetParam();
    LinuxNetworkFixture disk;
    writeFile(disk.paths().resolvConf, c.resolvConf);
    if (c.upstreamFile) {
        writeFile(disk.paths().resolvedConf, "nameserver 10.9.9.9\n");
    }
    // Declared before the backend, so it outlives the pointer the backend is given.
    ScriptedStubResolver resolver(c.resolverAnswer);
    auto net = disk.make();
    net.askStubResolver(&resolver);
    NetworkParameters params;
    ASSERT_EQ(net.readNetworkParameters(params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers, c.servers);
    EXPECT_EQ(resolver.asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(Cases, StubResolver, ::testing::ValuesIn(kStubCases));

// Uses EXPECT, not ASSERT, so after a failed read the caller still compares the servers.
std::vector<std::string> dnsServers(linux_backend::LinuxNetworkInfo& net) {
    NetworkParameters params;
    EXPECT_EQ(net.readNetworkParameters(params), NetStatus::Ok);
    return params.dnsServers;
}

// The file is parsed again only when it changed; every kind of change is seen at the next read.
TEST(ResolverFileChanges, EveryChangeIsSeenAtTheNextRead) {
    LinuxNetworkFixture disk;
    const std::string path = disk.paths().resolvConf;
    auto net = disk.make();
    // A missing file reads as no servers with an Ok status, not as a failure.
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{}) << "no file yet";

    writeFile(path, "nameserver 10.0.0.1\n");
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.1"}) << "unchanged";

    // Same size, and its modification time put back: its change time still tells.
    struct stat before {};
    // Both contents are 20 bytes long; with the old access and modification times put back, only
    // the change time, which utimensat cannot set, tells the rewrite apart.
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    writeFile(path, "nameserver 10.0.0.2\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.2"});

    // Replaced by a renamed file, as resolver managers write it.
    writeFile(path + ".new", "nameserver 2001:db8::3\n");
    // The rename swaps a different file in at the same path; its new server must be read.
    std::filesystem::rename(path + ".new", path);
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"2001:db8::3"});

    std::filesystem::remove(path);
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{}) << "removed";

    // A directory at the path fails the read with EISDIR; once a file is back, the next read
    // succeeds again.
    std::filesystem::create_directories(path);
    NetworkParameters params;
    EXPECT_EQ(net.readNetworkParameters(params), NetStatus{EISDIR});
    std::filesystem::remove(path);
    writeFile(path, "nameserver 10.0.0.4\n");
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.4"}) << "back after a failure";
}

// A file that has not changed for a while is kept as parsed; a rewrite of the same size with
// its modification time put back still tells by its change time.
TEST(ResolverFileChanges, ASettledFileKeptAsParsedStillSeesItsNextChange) {
    LinuxNetworkFixture disk;
    const std::string path = disk.paths().resolvConf;
    writeFile(path, "nameserver 10.0.0.1\n");
    // Over two seconds pass between the write and the first read, so the file's times are already
    // old when it is first parsed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // let it settle
    auto net = disk.make();
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.1"});

    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    writeFile(path, "nameserver 10.0.0.2\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // Same size, with the old modification time restored, as in the test above, but this time
    // after the file had settled.
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{"10.0.0.2"});
}

TEST(ResolverFileChanges, AFifoInPlaceOfTheFileNeverHoldsTheReadUp) {
    LinuxNetworkFixture disk;
    // Opening a FIFO for reading waits for a writer; none ever opens this one, yet the read must
    // return no servers.
    ASSERT_EQ(::mkfifo(disk.paths().resolvConf.c_str(), 0600), 0);
    auto net = disk.make();
    EXPECT_EQ(dnsServers(net), std::vector<std::string>{});
}

TEST(LinuxInterfaceTable, LeavesOutTheLoopbackKeepsDownLinksAndSortsByIndex) {
    LinuxNetworkFixture disk;
    // Listed out of index order, with the loopback and a down interface among them.
    disk.listInterface("veth9", 9, LinuxNetworkFixture::kUpFlags, {}, {{"10.0.0.9", "255.0.0.0"}},
                       1, 2);
    disk.listInterface("lo", 1, IFF_UP | IFF_LOOPBACK, {}, {}, 3, 4);
    // Flags 0 means down, yet the interface is kept in this table; its received counter is 2^64 -
    // 1, which must come through whole.
    disk.listInterface("eth0", 2, 0, {}, {}, 18446744073709551615ULL, 0);
    std::vector<InterfaceInfo> rows;
    ASSERT_EQ(disk.make().readInterfaces(rows), NetStatus::Ok);
    // The loopback is left out; eth0 (index 2) comes before veth9 (index 9), though it was listed
    // after it.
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
    // The fixture's listing returns ENOBUFS and no entries; the status carries that errno value,
    // and the text includes strerror's wording for it.
    disk.listError = ENOBUFS;
    auto net = disk.make();
    // The stale row checks that a failed read empties the output.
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
    // eth1 has only IFF_BROADCAST, so it is not up and is left out along with the loopback.
    disk.listInterface("eth1", 3, IFF_BROADCAST, {0xCC}, {{"10.1.0.2", "255.255.0.0"}});
    // An IPv4 entry labelled "eth0:1" on index 2, with no link entry of its own; it must join eth0
    // as its second address.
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
    // Both the name and the description are the interface's name.
    EXPECT_EQ(rows[0].name, "eth0");
    ASSERT_EQ(rows[0].addresses.size(), 2u);
    EXPECT_EQ(rows[0].addresses[1].address, "172.16.0.2");
    EXPECT_EQ(rows[0].addresses[1].mask, "255.240.0.0");
}

struct CarrierCase {
    const char* what;
    unsigned flags;
    bool counts;
};

// The kernel's flags as one number (its header declares them in two enumerations).
constexpr unsigned flags(std::initializer_list<unsigned> bits) {
    unsigned all = 0;
    for (unsigned bit : bits) {
        all |= bit;
    }
    return all;
}

// As these rows expect, addresses count only when the flags hold both IFF_RUNNING and
// IFF_LOWER_UP: the first row and the running point-to-point row.
const CarrierCase kCarrierCases[] = {
    {"running with carrier", LinuxNetworkFixture::kUpFlags, true},
    {"cable unplugged", LinuxNetworkFixture::kNoCarrierFlags, false},
    {"carrier, but the operational state is not up yet", flags({IFF_UP, IFF_LOWER_UP}), false},
    {"waiting for authentication", flags({IFF_UP, IFF_LOWER_UP, IFF_DORMANT}), false},
    {"running without carrier", flags({IFF_UP, IFF_RUNNING}), false},
    {"point-to-point link in the unknown state",
     flags({IFF_UP, IFF_POINTOPOINT, IFF_NOARP, IFF_RUNNING, IFF_LOWER_UP}), true},
    {"tun device nobody opened", flags({IFF_UP, IFF_POINTOPOINT, IFF_NOARP}), false},
};

void PrintTo(const CarrierCase& c, std::ostream* out) {
    *out << c.what;
}

class AdapterCarrier : public ::testing::TestWithParam<CarrierCase> {};

// The adapter stays in the list (it is up), but its addresses count only with carrier.
TEST_P(AdapterCarrier, AddressesCountOnlyWhileTheLinkHasCarrier) {
    LinuxNetworkFixture disk;
    disk.listInterface("eth0", 2, GetParam().flags, {0xAA},
                       {{"10.0.0.2", "255.0.0.0"}, {"2001:db8::2", "64"}});
    std::vector<AdapterInfo> rows;
    ASSERT_EQ(disk.make().readAdapters(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 1u);
    std::vector<std::string> addresses;
    for (const NetAddress& a : rows[0].addresses) {
        addresses.push_back(a.address + "/" + a.mask);
    }
    const std::vector<std::string> expected =
        GetParam().counts ? std::vector<std::string>{"10.0.0.2/255.0.0.0", "2001:db8::2/64"}
                          : std::vector<std::string>{"0.0.0.0/0.0.0.0"};
    EXPECT_EQ(addresses, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdapterCarrier, ::testing::ValuesIn(kCarrierCases));

TEST(LinuxAdapterList, GlobalIPv6AddressesFollowTheIPv4OnesAndOthersAreLeftOut) {
    using Entry = LinuxNetworkFixture::Entry;
    LinuxNetworkFixture disk;
    const unsigned up = LinuxNetworkFixture::kUpFlags;
    // Besides the global 2001:db8::2, eth0 gets a link-local address, and wlan0 gets only a
    // link-local one.
    disk.listInterface("eth0", 2, up, {}, {{"2001:db8::2", "64"}, {"fe80::2", "64"}});
    disk.listInterface("wlan0", 3, up, {}, {{"fe80::3", "64"}});
    Entry tentative = LinuxNetworkFixture::addressEntry("eth0", 2, up, {"2001:db8::9", "64"});
    // Tentative, duplicate-detection-failed and host-scope addresses are expected to be left out;
    // the deprecated but permanent one is kept.
    tentative.addressFlags = IFA_F_TENTATIVE;
    Entry duplicate = LinuxNetworkFixture::addressEntry("eth0", 2, up, {"2001:db8::8", "64"});
    duplicate.addressFlags = IFA_F_DADFAILED;
    Entry host = LinuxNetworkFixture::addressEntry("eth0", 2, up, {"2001:db8::7", "128"});
    host.scope = RT_SCOPE_HOST;
    Entry deprecated = LinuxNetworkFixture::addressEntry("eth0", 2, up, {"2001:db8:1::6", "56"});
    deprecated.addressFlags = IFA_F_DEPRECATED | IFA_F_PERMANENT;
    for (const Entry& e : {tentative, duplicate, host, deprecated}) {
        disk.entries.push_back(e);
    }
    // The IPv4 address is listed last, yet it is expected first, ahead of the IPv6 ones in their
    // listing order.
    disk.entries.push_back(
        LinuxNetworkFixture::addressEntry("eth0", 2, up, {"10.0.0.2", "255.0.0.0"}));

    std::vector<AdapterInfo> rows;
    ASSERT_EQ(disk.make().readAdapters(rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> eth;
    for (const NetAddress& a : rows[0].addresses) {
        eth.push_back(a.address + "/" + a.mask);
    }
    EXPECT_EQ(eth, (std::vector<std::string>{"10.0.0.2/255.0.0.0", "2001:db8::2/64",
                                             "2001:db8:1::6/56"}));
    ASSERT_EQ(rows[1].addresses.size(), 1u);
    EXPECT_EQ(rows[1].addresses[0].address, "0.0.0.0") << "a link-local address is no address";
}

TEST(LinuxAdapterList, AnAdapterCarryingADialUpConnectionIsDescribedByTheConnection) {
    LinuxNetworkFixture disk;
    const unsigned up = LinuxNetworkFixture::kUpFlags;
    disk.listInterface("eth0", 2, up, {0xAA}, {{"10.0.0.2", "255.0.0.0"}});
    disk.listInterface("ppp0", 7, up | IFF_POINTOPOINT, {}, {{"100.64.3.9", "255.255.255.255"}});
    auto net = disk.make();
    // The callback names only ppp0 with this address; for eth0 it returns nullopt, and eth0 keeps
    // its interface name as description.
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
