/*
 * Reads the machine's network state from the IP Helper into the port's rows: adapters with their
 * addresses, interfaces with their byte counters, and the host's name, domain and name servers.
 * Each read clears its output first. On failure the caller gets the system's code as the status,
 * which errorText turns into the system's message. The size-driven reads allocate a zeroed buffer
 * of 8-byte words, call, and retry with the size the system reports, for as long as the answer is
 * ERROR_BUFFER_OVERFLOW and at most kAttempts times.
 */
#include "platform/win32/ip_helper_network_info.h"

// winsock2 before windows.h; the IP Helper after both.
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format off
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <vector>

#include "platform/win32/win32_text.h"

namespace kestro::win32 {

namespace {

constexpr int kAttempts = 4;  // a table that keeps growing while it is read fails after these

// Formats an IPv4 or IPv6 socket address; for any other family the zeroed buffer is left as it is
// and the result is an empty string.
std::string textOf(const SOCKADDR* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
    }
    return text;
}

// Tests the fe80::/10 prefix: a first byte of 0xfe and the top two bits of the second byte equal
// to 10. It reads the address as a sockaddr_in6, so it is only called on AF_INET6 addresses.
bool isLinkLocal(const SOCKADDR* address) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    return v6->sin6_addr.s6_addr[0] == 0xfe && (v6->sin6_addr.s6_addr[1] & 0xc0) == 0x80;
}

AdapterInfo rowOf(const IP_ADAPTER_ADDRESSES& adapter) {
    AdapterInfo row;
    row.name = adapter.AdapterName != nullptr ? adapter.AdapterName : "";
    row.description = adapter.Description != nullptr ? toUtf8(adapter.Description) : "";
    row.hardwareAddress.assign(adapter.PhysicalAddress,
                               adapter.PhysicalAddress + adapter.PhysicalAddressLength);
    // IfIndex is zero on an adapter without IPv4, so the IPv6 index stands in.
    row.index = adapter.IfIndex != 0 ? adapter.IfIndex : adapter.Ipv6IfIndex;
    if (adapter.OperStatus != IfOperStatusUp) {
        return row;  // no carrier: reachable by nothing now
    }
    // IPv6 addresses are gathered apart and appended after the loop, so all IPv4 addresses come
    // first, whatever order the system lists them in.
    std::vector<NetAddress> v6;
    for (auto* u = adapter.FirstUnicastAddress; u != nullptr; u = u->Next) {
        const SOCKADDR* address = u->Address.lpSockaddr;
        if (address->sa_family == AF_INET) {
            row.addresses.push_back({textOf(address), dottedMask(u->OnLinkPrefixLength)});
        } else if (address->sa_family == AF_INET6 && !isLinkLocal(address)) {
            // For IPv6 the mask column holds the prefix length as a decimal number, such as "64".
            v6.push_back({textOf(address), std::to_string(u->OnLinkPrefixLength)});
        }
    }
    row.addresses.insert(row.addresses.end(), v6.begin(), v6.end());
    if (row.addresses.empty()) {
        row.addresses.push_back({"0.0.0.0", "0.0.0.0"});
    }
    return row;
}

}  // namespace

std::string dottedMask(unsigned prefixLength) {
    // Lengths above 32 are clamped to 32. A prefix of 0 is handled apart because shifting a 32-bit
    // value by 32 is undefined. For 26, ~0 << 6 gives 0xFFFFFFC0, printed as 255.255.255.192.
    const unsigned bits = prefixLength > 32 ? 32 : prefixLength;
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return std::to_string(mask >> 24) + "." + std::to_string(mask >> 16 & 0xff) + "." +
           std::to_string(mask >> 8 & 0xff) + "." + std::to_string(mask & 0xff);
}

NetStatus IpHelperNetworkInfo::readAdapters(std::vector<AdapterInfo>& rows) {
    rows.clear();
    ULONG bytes = 16 * 1024;
    std::vector<std::uint64_t> buffer;  // 8-byte aligned, as the structures need
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < kAttempts && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        // The extra word covers a byte count that is not a multiple of 8. On overflow the call
        // rewrites bytes with the size it needs, which the next attempt allocates.
        buffer.assign(bytes / sizeof(std::uint64_t) + 1, 0);
        status = ::GetAdaptersAddresses(
            AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &bytes);
    }
    // Checked before the general failure test: having no adapters gives an empty list, not an
    // error.
    if (status == ERROR_NO_DATA) {
        return NetStatus::Ok;  // no adapter at all
    }
    if (status != ERROR_SUCCESS) {
        return NetStatus{status};
    }
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
         a = a->Next) {
        rows.push_back(rowOf(*a));
    }
    return NetStatus::Ok;
}

NetStatus IpHelperNetworkInfo::readInterfaces(std::vector<InterfaceInfo>& rows) {
    rows.clear();
    MIB_IF_TABLE2* table = nullptr;
    // The system allocates the table itself, and it is released with FreeMibTable once the rows
    // are copied.
    const DWORD status = ::GetIfTable2(&table);
    if (status != NO_ERROR) {
        return NetStatus{status};
    }
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        rows.push_back({row.InterfaceIndex, toUtf8(row.Description), row.InOctets, row.OutOctets});
    }
    ::FreeMibTable(table);
    return NetStatus::Ok;
}

NetStatus IpHelperNetworkInfo::readNetworkParameters(NetworkParameters& params) {
    params = {};
    ULONG bytes = sizeof(FIXED_INFO);
    std::vector<std::uint64_t> buffer;
    DWORD status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < kAttempts && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(bytes / sizeof(std::uint64_t) + 1, 0);
        status = ::GetNetworkParams(reinterpret_cast<FIXED_INFO*>(buffer.data()), &bytes);
    }
    if (status != ERROR_SUCCESS) {
        return NetStatus{status};
    }
    const auto* info = reinterpret_cast<const FIXED_INFO*>(buffer.data());
    params.hostName = info->HostName;
    params.domainName = info->DomainName;
    // The first server is embedded in the structure and the rest follow its Next links; entries
    // with an empty address are skipped.
    for (const IP_ADDR_STRING* s = &info->DnsServerList; s != nullptr; s = s->Next) {
        if (s->IpAddress.String[0] != '\0') {
            params.dnsServers.emplace_back(s->IpAddress.String);
        }
    }
    return NetStatus::Ok;
}

std::string IpHelperNetworkInfo::errorText(NetStatus status) const {
    return systemMessage(static_cast<unsigned long>(status));
}

}  // namespace kestro::win32
