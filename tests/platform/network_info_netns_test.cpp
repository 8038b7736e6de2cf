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

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "core/net/ip_helper.h"
#include "network_info_fixture.h"
#include "platform/linux/tunnel_source.h"
#include "veth_namespaces.h"

namespace kestro::test {
namespace {

// Checks the Linux network-info backend and its tunnel source against real kernel links. Each
// KernelInterfaces test runs twice. The outer process builds the veth pair and namespaces in
// SetUp. ranInsideNamespace then re-runs the same binary, filtered to the current test, inside the
// near namespace with kInnerMarker set and kFarMarker naming the peer namespace, and the outer run
// only checks that the inner run passed. In the inner run SetUp builds nothing and pair_ stays
// null, so test bodies use only the markers, `ip` commands and sysfs. The TunnelSource test uses a
// fixture and a temp folder instead of kernel links.
constexpr const char* kInnerMarker = "KESTRO_NETNS_INNER";
constexpr const char* kFarMarker = "KESTRO_NETNS_FAR";  // the peer's namespace, for the inner run
constexpr const char* kNear = "kva";  // in our namespace, 10.77.0.1 when given an address
constexpr const char* kFar = "kvb";   // in the peer namespace, 10.77.0.2/24 and up
// Address given to the far end in SetUp; the ping tests send to it across the veth pair.
constexpr const char* kFarAddress = "10.77.0.2";

CommandResult run(const std::string& command) {
    return runCommand(command);
}

// On a nonzero exit this fails the test with the command and its output, but ASSERT in a void
// helper returns only from the helper, so the caller's next line still runs.
void mustRun(const std::string& command) {
    const CommandResult r = run(command);
    ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
}

// Splits sysfs text such as the link's colon-separated address at each ':' and reads each part as
// hex, one byte per part; an empty text gives an empty vector, and a part that is not hex makes
// stoul throw.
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
    // In the inner run nothing is built: the namespaces already exist and the outer process holds
    // them, so pair_ stays null there.
    void SetUp() override {
        if (inner()) {
            return;
        }
        pair_ = std::make_unique<VethNamespaces>("kestro-test", kNear, kFar,
                                                 std::string(kFarAddress) + "/24");
        // A non-empty skipReason means this host cannot make the namespaces, which is a skip; any
        // other setupError fails the test.
        if (!pair_->skipReason().empty()) {
            GTEST_SKIP() << pair_->skipReason();
        }
        ASSERT_EQ(pair_->setupError(), "");
    }

    // True only in a re-run process, where the marker is present with any value.
    static bool inner() { return std::getenv(kInnerMarker) != nullptr; }

    // Outside: runs this test again inside our namespace, with `resolvConf` (when given) in
    // place of /etc/resolv.conf there, checks that it passed, and answers true. Inside: false.
    bool ranInsideNamespace(const std::optional<std::string>& resolvConf = std::nullopt) {
        // Inner run: the caller goes on to run the real checks.
        if (inner()) {
            return false;
        }
        if (resolvConf) {
            // Written before the inner run starts, so the namespace already sees this resolver
            // text when the checks read it.
            pair_->useResolverFile(*resolvConf);
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite.Name is used as an exact gtest filter; for KernelResolver gtest gives names like
        // Cases/KernelResolver and ServersOfTheNamespacesResolverFile/0, so each parameter case
        // re-runs alone.
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // The path of this very binary, so the inner run executes the same build.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        // env sets both markers for the child only, and inNear wraps the command so that it runs
        // in the near namespace.
        const CommandResult r = run(std::string("env ") + kInnerMarker + "=1 " + kFarMarker + "=" +
                                    pair_->farNamespace() + " " +
                                    pair_->inNear(self + " --gtest_filter='" + name + "'"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // A filter that matched no test still exits 0, so the test's own OK line must appear in
        // the output as well.
        EXPECT_NE(r.output.find("[       OK ] " + name), std::string::npos) << r.output;
        return true;
    }

    // Owns the namespaces for the test's length in the outer run; null in the inner run.
    std::unique_ptr<VethNamespaces> pair_;
};

// A failing status is only a non-fatal expectation; rows are returned anyway, possibly empty.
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
    // if_nametoindex answers 0 when there is no such interface.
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
    // An up link without addresses still gets one row, with the all-zero IPv4 placeholder as its
    // only address.
    EXPECT_EQ(addressTexts(rows[0]), std::vector<std::string>{"0.0.0.0/0.0.0.0"});

    mustRun("ip address add 10.77.0.1/24 dev " + dev);
    // The labelled alias kva:1 is folded into the same adapter row, after the first address.
    mustRun("ip address add 10.88.5.1/16 dev " + dev + " label " + dev + ":1");
    // A list of the links alone between the change and the next full list (as each poll
    // makes) must not swallow the kernel's notice of it.
    EXPECT_EQ(interfaces(net).size(), 1u);
    rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(addressTexts(rows[0]),
              (std::vector<std::string>{"10.77.0.1/255.255.255.0", "10.88.5.1/255.255.0.0"}));

    // Deleting one address leaves the other: the row drops exactly the deleted one.
    mustRun("ip address delete 10.77.0.1/24 dev " + dev);
    rows = adapters(net);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(addressTexts(rows[0]), std::vector<std::string>{"10.88.5.1/255.255.0.0"});

    // Down again: still listed as an interface, but no longer an adapter.
    mustRun("ip link set " + dev + " down");
    EXPECT_EQ(interfaces(net).size(), 1u);
    EXPECT_TRUE(adapters(net).empty());
}

TEST_F(KernelInterfaces, CountersGrowWithTrafficToThePeer) {
    // Checked only outside; the inner run relies on the outer one having found ping.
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
    // Three echoes 0.2 s apart, each waiting at most 2 s for its reply.
    mustRun(std::string("ping -c 3 -i 0.2 -W 2 ") + kFarAddress);
    const auto after = interfaces(net);
    ASSERT_EQ(after.size(), 1u);

    // 98 bytes per echo frame, three frames: the least that both directions must grow by.
    constexpr std::uint64_t kThreeEchoFrames = 3 * 98;
    EXPECT_GE(after[0].outOctets - before[0].outOctets, kThreeEchoFrames);
    EXPECT_GE(after[0].inOctets - before[0].inOctets, kThreeEchoFrames);
    // The counters are unsigned, so a counter that went down would wrap to a huge difference and
    // fail this upper bound.
    EXPECT_LT(after[0].outOctets - before[0].outOctets, 100'000u);
    // Once the traffic has stopped, the read must equal sysfs rx_bytes exactly, not just come
    // close.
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

// Gathered as a set, so the comparisons below ignore listing order.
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
    // Renaming keeps the index; the next list must show the new name, not a cached old one.
    mustRun(std::string("ip link set ") + kNear + " name kvr");
    EXPECT_EQ(interfaceNames(net), Names{"kvr"});
    // One command makes two links at once.
    mustRun("ip link add kvc type veth peer name kvd");
    EXPECT_EQ(interfaceNames(net), (Names{"kvr", "kvc", "kvd"}));
    // Deleting one end of a veth pair removes both ends, so only kvr remains.
    mustRun("ip link delete kvc");
    EXPECT_EQ(interfaceNames(net), Names{"kvr"});
}

// Runs in the peer's namespace (from the inner run).
void mustRunAtPeer(const std::string& command) {
    // Null outside the inner run; the fatal assertion returns from this helper only.
    const char* far = std::getenv(kFarMarker);
    ASSERT_NE(far, nullptr);
    // ip -n runs the command in the named namespace, here the peer's.
    mustRun("ip -n " + std::string(far) + " " + command);
}

std::string linkLine(const std::string& device) {
    // One-line link text, with flags such as NO-CARRIER, for checks and failure messages.
    return run("ip -o link show " + device).output;
}

std::string operState(const std::string& device) {
    // Keeps the first line only, so "unknown\n" becomes "unknown".
    std::string state = readFile("/sys/class/net/" + device + "/operstate");
    return state.substr(0, state.find('\n'));
}

// The kernel settles a link's state a moment after it changes: asks again until `done` holds
// or a few seconds have passed; answers whether it held.
bool eventually(const std::function<bool()>& done) {
    // A 10 s deadline; with 50 ms naps that is about 200 checks.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // done is tried before the first nap, so a condition that already holds costs no wait.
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
    // The wait's answer is ignored and the last probe is returned even on timeout, so the caller's
    // EXPECT shows what that probe saw.
    eventually([&] {
        result = probeAdapters(net, {watched}, nullptr);
        return result.online == online;
    });
    return result;
}

TEST_F(KernelInterfaces, AStaticAddressCountsOnlyWhileThePeerIsUp) {
    // The resolver text gives the namespace a nameserver while the probes run.
    if (ranInsideNamespace("nameserver 10.77.0.53\n")) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    const std::string dev = kNear;
    mustRun("ip address add 10.77.0.1/24 dev " + dev);
    mustRun("ip link set " + dev + " up");
    // Carrier on a veth needs both ends up; the far end was set up in SetUp.
    ProbeResult probe = probeUntil(net, dev, true);
    EXPECT_TRUE(probe.online) << linkLine(dev);
    EXPECT_EQ(probe.ipText, "10.77.0.1/255.255.255.0");

    // Taking the far end down drops carrier on kva while kva itself stays administratively up.
    mustRunAtPeer(std::string("link set ") + kFar + " down");
    probe = probeUntil(net, dev, false);
    EXPECT_FALSE(probe.online) << linkLine(dev);
    EXPECT_NE(linkLine(dev).find("NO-CARRIER"), std::string::npos) << linkLine(dev);
    EXPECT_NE(run("ip -o address show dev " + dev).output.find("10.77.0.1/24"), std::string::npos)
        << "the static address stays on the interface";
    EXPECT_EQ(probe.adapterText, dev) << "the adapter is still there";
    // Without carrier the probe shows the placeholder, although the address stays on the link.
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
    // Turns IPv6 on for this link so that a link-local address appears once it is up.
    mustRun("sysctl -qw net.ipv6.conf." + dev + ".disable_ipv6=0");
    mustRun("ip link set " + dev + " up");
    // Waits until the fe80:: address has left the tentative state of duplicate address detection,
    // so the probe sees a settled link-local address and no other.
    ASSERT_TRUE(eventually([&] {
        const std::string shown = run("ip -6 -o address show dev " + dev + " scope link").output;
        return shown.find("fe80::") != std::string::npos &&
               shown.find("tentative") == std::string::npos;
    })) << run("ip -6 address show dev " + dev).output;
    ProbeResult probe = probeAdapters(net, {dev}, nullptr);
    EXPECT_FALSE(probe.online) << "a link-local address is no address";
    EXPECT_EQ(probe.ipText, "0.0.0.0/0.0.0.0");

    // nodad skips duplicate address detection, so the global address is usable at once.
    mustRun("ip -6 address add 2001:db8:77::1/64 dev " + dev + " nodad");
    probe = probeUntil(net, dev, true);
    EXPECT_TRUE(probe.online) << run("ip -6 address show dev " + dev).output;
    // IPv6 text carries the prefix length where IPv4 carries a dotted mask.
    EXPECT_EQ(probe.ipText, "2001:db8:77::1/64");
    NetworkParameters params;
    ASSERT_EQ(net.readNetworkParameters(params), NetStatus::Ok);
    // The server from the namespace's resolver file comes back exactly as written.
    EXPECT_EQ(params.dnsServers, std::vector<std::string>{"2001:db8:77::53"});
}

// A link that tells no state of its own (ppp does the same) is "unknown" and counts while it
// is up.
TEST_F(KernelInterfaces, ALinkInTheUnknownStateCountsWhileUp) {
    // Only outside, where pair_ exists: makes and deletes an ifb in the near namespace to learn
    // whether this kernel supports the type before spending an inner run.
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
    // Once down, the adapter is not reported at all, so its text is empty.
    EXPECT_EQ(probeAdapters(net, {"kfb"}, nullptr).adapterText, "")
        << "a link that is down is gone";
}

// A tun device is up from the start but carries nothing until a program opens it: only then
// does the kernel give it carrier (its state is "unknown" on older kernels, "up" on newer).
TEST_F(KernelInterfaces, ATunDeviceCountsWhileAProgramHoldsItOpen) {
    // Inside, the check is skipped by the && !inner(), so a missing device fails the inner run
    // rather than skipping it.
    if (::access("/dev/net/tun", R_OK | W_OK) != 0 && !inner()) {
        GTEST_SKIP() << "no /dev/net/tun here";
    }
    if (ranInsideNamespace("nameserver 10.78.0.53\n")) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    // Made with no process attached, so it stays NO-CARRIER even after being set up.
    mustRun("ip tuntap add dev ktn mode tun");
    mustRun("ip address add 10.78.0.1/24 dev ktn");
    mustRun("ip link set ktn up");
    ProbeResult probe = probeUntil(net, "ktn", false);
    EXPECT_FALSE(probe.online) << linkLine("ktn");
    EXPECT_NE(linkLine("ktn").find("NO-CARRIER"), std::string::npos) << linkLine("ktn");
    EXPECT_EQ(probe.ipText, "0.0.0.0/0.0.0.0");

    // TUNSETIFF with the same name attaches this descriptor to the existing ktn, which gives it
    // carrier.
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
    // The only holder has closed the device, so carrier drops and the probe must go offline again.
    probe = probeUntil(net, "ktn", false);
    EXPECT_FALSE(probe.online) << linkLine("ktn");
}

// The tunnel source on a real tun device, whichever program makes it: it lists the device once
// it is there, is up while a program holds it open with its address, counts what the device
// carries both ways, and is down again when the program lets go.
class TunDevice {
  public:
    // name_ only borrows the pointer, so the string must outlive the object; callers pass
    // literals.
    explicit TunDevice(const char* name) : name_(name) {}
    ~TunDevice() { close(); }
    TunDevice(const TunDevice&) = delete;
    TunDevice& operator=(const TunDevice&) = delete;

    bool open() {
        // Non-blocking, so readAll stops at an empty queue instead of waiting.
        fd_ = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
        ifreq request{};
        std::strncpy(request.ifr_name, name_, IFNAMSIZ - 1);
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        // fd_ keeps the descriptor even when the ioctl fails, so close() in the destructor still
        // releases it.
        return fd_ >= 0 && ::ioctl(fd_, TUNSETIFF, &request) == 0;
    }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // What the kernel sends out through the device, as the holding program reads it.
    std::size_t readAll() {
        std::array<char, 2048> packet{};
        std::size_t total = 0;
        // Stops at the first read that returns 0 or -1; with O_NONBLOCK an empty queue gives -1
        // (EAGAIN) and ends the loop.
        for (ssize_t n; (n = ::read(fd_, packet.data(), packet.size())) > 0;) {
            total += static_cast<std::size_t>(n);
        }
        return total;
    }
    // A packet that comes in through the device, as a program hands it to the kernel.
    bool write(const std::vector<std::uint8_t>& packet) {
        // True only when the whole packet goes through in one write.
        return ::write(fd_, packet.data(), packet.size()) == static_cast<ssize_t>(packet.size());
    }

  private:
    const char* name_;
    int fd_ = -1;
};

// An IPv4 header of 20 bytes and 8 bytes of UDP from 10.80.0.9 to 10.80.0.1, port 9.
std::vector<std::uint8_t> udpPacketToTheDevice() {
    std::vector<std::uint8_t> p{0x45, 0, 0,  28, 0, 1, 0, 0, 64, 17, 0, 0, 10, 80,
                                0,    9, 10, 80, 0, 1, 0, 9, 0,  9,  0, 8, 0,  0};
    // The IPv4 header checksum: sums the ten 16-bit big-endian words of the header while bytes 10
    // and 11 are still zero, folds the carry back once, then stores the one's complement
    // big-endian in bytes 10 and 11.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) {
        sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    const auto check = static_cast<std::uint16_t>(~sum);
    p[10] = static_cast<std::uint8_t>(check >> 8);
    p[11] = static_cast<std::uint8_t>(check & 0xFF);
    return p;
}

bool sendDatagramTo(const char* address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    // Each step runs only if the one before succeeded; the descriptor is closed whenever it was
    // opened.
    const bool sent =
        fd >= 0 && ::inet_pton(AF_INET, address, &to.sin_addr) == 1 &&
        ::sendto(fd, "kestro", 6, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 6;
    if (fd >= 0) {
        ::close(fd);
    }
    return sent;
}

// Polls until isUp matches or eventually's deadline passes; callers check isUp themselves
// afterwards.
void pollUntil(linux_backend::TunnelSource& source, bool up) {
    eventually([&] {
        source.poll();
        return source.isUp() == up;
    });
}

TEST_F(KernelInterfaces, TheTunnelSourceFollowsARealTunDevice) {
    if (::access("/dev/net/tun", R_OK | W_OK) != 0 && !inner()) {
        GTEST_SKIP() << "no /dev/net/tun here";
    }
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxNetworkInfo net;
    linux_backend::TunnelSource source(net);
    // Before the tun device exists, the namespace holds only the veth end and the loopback.
    source.poll();
    EXPECT_FALSE(source.isUp());
    EXPECT_EQ(source.reading().adapterText, "") << "a veth pair is no tunnel";

    mustRun("ip tuntap add dev ktu mode tun");
    mustRun("ip address add 10.80.0.1/24 dev ktu");
    mustRun("ip link set ktu up");
    // One poll is enough to list the device, but with no holder it is not up.
    source.poll();
    EXPECT_EQ(source.reading().adapterText, "ktu");
    EXPECT_FALSE(source.isUp()) << "no program holds it: " << linkLine("ktu");

    // The destructor closes the descriptor if an assertion ends the test early.
    TunDevice device("ktu");
    ASSERT_TRUE(device.open()) << std::strerror(errno);
    pollUntil(source, true);
    ASSERT_TRUE(source.isUp()) << linkLine("ktu");
    EXPECT_EQ(source.reading().ipText, "10.80.0.1/255.255.255.0");
    ASSERT_TRUE(source.reading().counters.has_value());
    // Counters taken once the device is up, as the base for the growth checks below.
    const Usage before = *source.reading().counters;

    // The 28-byte packet enters the kernel through ktu, so it counts as received.
    ASSERT_TRUE(device.write(udpPacketToTheDevice())) << std::strerror(errno);
    ASSERT_TRUE(sendDatagramTo("10.80.0.2")) << std::strerror(errno);  // leaves through it
    // Drains what the kernel queued for ktu, including the datagram just sent; more than zero
    // bytes shows it left through the device.
    EXPECT_GT(device.readAll(), 0u);
    EXPECT_TRUE(eventually([&] {
        source.poll();
        // downloaded must grow by at least the 28 bytes written; uploaded need only grow.
        return source.reading().counters->downloaded >= before.downloaded + 28 &&
               source.reading().counters->uploaded > before.uploaded;
    })) << "downloaded "
        << source.reading().counters->downloaded << ", uploaded "
        << source.reading().counters->uploaded;

    // Letting go of the device drops carrier, and the source must report down.
    device.close();
    pollUntil(source, false);
    EXPECT_FALSE(source.isUp()) << linkLine("ktu");
}

// Only the interfaces whose folder holds "tun_flags" are tunnels; a folder that cannot be read
// lists none.
TEST(TunnelSource, ListsTheInterfacesThatAreTunOrTapDevices) {
    // One subfolder per name; only tun0 and tap3 get a tun_flags file below.
    TempFolder folder;
    for (const char* name : {"eth0", "tun0", "tap3"}) {
        std::filesystem::create_directories(folder.file(name));
    }
    writeFile(folder.file("tun0") + "/tun_flags", "0x1001\n");
    writeFile(folder.file("tap3") + "/tun_flags", "0x1002\n");
    LinuxNetworkFixture machine;
    // The fixture lists eth0 and tun0 but not tap3, so tun0 is the only interface with tun_flags
    // that the source can pick.
    machine.listInterface("eth0", 2, LinuxNetworkFixture::kUpFlags, {},
                          {{"192.168.1.5", "255.255.255.0"}});
    machine.listInterface("tun0", 7, LinuxNetworkFixture::kUpFlags, {},
                          {{"10.8.0.2", "255.255.255.0"}}, 500, 60);
    linux_backend::LinuxNetworkInfo net = machine.make();
    linux_backend::TunnelSource source(net, folder.path().string());
    source.poll();
    EXPECT_TRUE(source.isUp()) << "by its address alone, with no DNS server";
    EXPECT_EQ(source.reading().adapterText, "tun0");
    ASSERT_TRUE(source.reading().counters.has_value());
    // The 500 given to the fixture for tun0 comes back as downloaded.
    EXPECT_EQ(source.reading().counters->downloaded, 500u);

    // A folder that does not exist: no interface can count as a tunnel.
    linux_backend::TunnelSource nowhere(net, folder.file("missing"));
    nowhere.poll();
    EXPECT_FALSE(nowhere.isUp());
    EXPECT_EQ(nowhere.reading().adapterText, "");
}

// One resolver case: a label, the namespace's resolv.conf text, and the servers expected from it.
struct NamespaceResolver {
    const char* what;
    std::string resolvConf;
    std::vector<std::string> servers;
};

// gtest prints a case by its label in failure output.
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
    // Every case has "search lab.example", so the domain name is the same even where no server is
    // listed.
    EXPECT_EQ(params.domainName, "lab.example");
}

// Cases: two IPv4 servers kept in order; none; a local stub redirected to the resolved file; IPv6
// with a scoped link-local kept with its %kva suffix; mixed families kept in file order.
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
