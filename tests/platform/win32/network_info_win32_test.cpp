// The IP Helper backend against the system's own tables (Wine's, read from the kernel, where
// cross-built): the loopback adapter with its address and mask, its counters growing with the
// bytes sent through it, the host name, and the masks of prefix lengths.

#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/ip_helper_network_info.h"

namespace kestro::test {
namespace {

// Winsock is started for each test and cleaned up after it, because the socket calls and
// gethostname below need it.
class IpHelper : public ::testing::Test {
  protected:
    IpHelper() { ::WSAStartup(MAKEWORD(2, 2), &wsa_); }
    ~IpHelper() override { ::WSACleanup(); }

    // The adapter that has the loopback address; fails the test when there is none.
    AdapterInfo loopback() {
        std::vector<AdapterInfo> rows;
        EXPECT_EQ(network.readAdapters(rows), NetStatus::Ok);
        for (const AdapterInfo& row : rows) {
            for (const NetAddress& address : row.addresses) {
                if (address.address == "127.0.0.1") {
                    return row;
                }
            }
        }
        ADD_FAILURE() << "no adapter has 127.0.0.1 among " << rows.size();
        return {};
    }

    // The counters of the interface with this index.
    InterfaceInfo counters(std::uint32_t index) {
        std::vector<InterfaceInfo> rows;
        EXPECT_EQ(network.readInterfaces(rows), NetStatus::Ok);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const InterfaceInfo& r) { return r.index == index; });
        EXPECT_NE(row, rows.end()) << "no interface row " << index;
        return row != rows.end() ? *row : InterfaceInfo{};
    }

    win32::IpHelperNetworkInfo network;
    WSADATA wsa_{};
};

TEST_F(IpHelper, TheLoopbackAdapterHasItsAddressAndMaskAndAnInterfaceRow) {
    const AdapterInfo lo = loopback();
    ASSERT_FALSE(lo.addresses.empty());
    EXPECT_EQ(lo.addresses.front().address, "127.0.0.1");
    EXPECT_EQ(lo.addresses.front().mask, "255.0.0.0");
    EXPECT_FALSE(lo.description.empty());
    for (const NetAddress& address : lo.addresses) {
        // rfind starting at position 0 can only match at the start, so this checks whether the
        // address begins with the IPv6 link-local prefix.
        EXPECT_NE(address.address.rfind("fe80:", 0), 0u) << "a link-local address is never listed";
    }
    EXPECT_EQ(counters(lo.index).index, lo.index);
}

TEST_F(IpHelper, TheCountersGrowWithTheBytesSent) {
    const AdapterInfo lo = loopback();
    const InterfaceInfo before = counters(lo.index);

    // The receiver is bound to loopback port 0, so the system picks a port. getsockname writes
    // that port back into at, which then becomes the sender's destination.
    const SOCKET receiver = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const SOCKET sender = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
    int length = sizeof(at);
    ASSERT_EQ(::getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const std::vector<char> datagram(1000, 'k');
    constexpr int kDatagrams = 200;
    // The 2000-byte buffer holds a whole 1000-byte datagram, so each recv must return exactly one
    // full datagram.
    std::vector<char> got(2000);
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_EQ(::sendto(sender, datagram.data(), static_cast<int>(datagram.size()), 0,
                           reinterpret_cast<sockaddr*>(&at), sizeof(at)),
                  static_cast<int>(datagram.size()));
        ASSERT_EQ(::recv(receiver, got.data(), static_cast<int>(got.size()), 0),
                  static_cast<int>(datagram.size()));
    }
    ::closesocket(sender);
    ::closesocket(receiver);

    const InterfaceInfo after = counters(lo.index);
    // 200 datagrams of 1000 bytes is 200000 payload bytes. Headers make the real growth larger,
    // hence GE. Loopback carries both directions on one interface, so both in and out grow.
    constexpr std::uint64_t kSent = kDatagrams * 1000;
    EXPECT_GE(after.outOctets - before.outOctets, kSent);
    EXPECT_GE(after.inOctets - before.inOctets, kSent);
}

TEST_F(IpHelper, TheParametersNameThisHost) {
    NetworkParameters params;
    // The stale entry checks that reading replaces the list rather than appending to it, since a
    // leftover "stale" would fail the address parse below.
    params.dnsServers = {"stale"};
    ASSERT_EQ(network.readNetworkParameters(params), NetStatus::Ok);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof(host)), 0);
    // Host names are compared without regard to case.
    EXPECT_TRUE(::_stricmp(params.hostName.c_str(), host) == 0)
        << params.hostName << " vs " << host;
    for (const std::string& server : params.dnsServers) {
        in_addr parsed{};
        EXPECT_EQ(::inet_pton(AF_INET, server.c_str(), &parsed), 1) << server;
    }
}

TEST(IpHelperMasks, APrefixLengthBecomesItsDottedMask) {
    // Each prefix length sets that many leading one bits. For 20 the third byte is 11110000, which
    // is 240. A length beyond 32, such as an IPv6 128, is held at all ones.
    const std::pair<unsigned, const char*> rows[] = {
        {0, "0.0.0.0"},          {1, "128.0.0.0"},         {8, "255.0.0.0"},
        {20, "255.255.240.0"},   {24, "255.255.255.0"},    {31, "255.255.255.254"},
        {32, "255.255.255.255"}, {128, "255.255.255.255"},
    };
    for (const auto& [length, mask] : rows) {
        EXPECT_EQ(win32::dottedMask(length), mask) << length;
    }
}

TEST(IpHelperErrors, EveryCodeHasAText) {
    const win32::IpHelperNetworkInfo network;
    // Besides the named codes, the list has the plain numbers 87 and 65000, which must still get a
    // non-empty text.
    for (const NetStatus code : {NetStatus::NotSupported, NetStatus::BufferOverflow,
                                 NetStatus::InsufficientBuffer, NetStatus{87}, NetStatus{65000}}) {
        EXPECT_FALSE(network.errorText(code).empty()) << static_cast<std::uint32_t>(code);
    }
}

}  // namespace
}  // namespace kestro::test
