// The IP Helper backend in a network namespace with a veth pair (made by netns_wine.sh): the
// namespace's interface is an adapter with its address and mask, and its counters grow with
// the bytes sent through it. Skipped when not started inside such a namespace.

#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "platform/win32/ip_helper_network_info.h"

namespace kestro::test {
namespace {

TEST(IpHelperInANamespace, TheVethInterfaceIsAnAdapterWhoseCountersGrow) {
    const char* name = std::getenv("KESTRO_NETNS_INTERFACE");
    if (name == nullptr) {
        GTEST_SKIP() << "not inside the test's network namespace (see netns_wine.sh)";
    }
    WSADATA wsa{};
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    win32::IpHelperNetworkInfo network;
    std::vector<AdapterInfo> adapters;
    ASSERT_EQ(network.readAdapters(adapters), NetStatus::Ok);
    const auto veth = std::find_if(adapters.begin(), adapters.end(), [](const AdapterInfo& a) {
        return !a.addresses.empty() && a.addresses.front().address == "10.77.0.2";
    });
    ASSERT_NE(veth, adapters.end()) << adapters.size() << " adapters, none with 10.77.0.2";
    EXPECT_EQ(veth->addresses.front().mask, "255.255.255.0");
    EXPECT_EQ(veth->hardwareAddress.size(), 6u);
    std::cout << "adapter " << veth->name << " \"" << veth->description << "\" for " << name
              << "\n";

    const auto outOf = [&](std::uint32_t index) {
        std::vector<InterfaceInfo> rows;
        EXPECT_EQ(network.readInterfaces(rows), NetStatus::Ok);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const InterfaceInfo& r) { return r.index == index; });
        EXPECT_NE(row, rows.end());
        return row != rows.end() ? row->outOctets : 0;
    };
    const std::uint64_t before = outOf(veth->index);
    const SOCKET sender = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);
    ASSERT_EQ(::inet_pton(AF_INET, "10.77.0.1", &peer.sin_addr), 1);
    const std::vector<char> datagram(1000, 'k');
    constexpr int kDatagrams = 100;
    for (int i = 0; i < kDatagrams; ++i) {
        ::sendto(sender, datagram.data(), static_cast<int>(datagram.size()), 0,
                 reinterpret_cast<sockaddr*>(&peer), sizeof(peer));
    }
    ::closesocket(sender);
    EXPECT_GE(outOf(veth->index) - before, std::uint64_t{kDatagrams} * 1000);
    ::WSACleanup();
}

}  // namespace
}  // namespace kestro::test
