#pragma once
// The reads over the machine's network information and the combined status probe: which
// watched adapters are present, their addresses, whether one of them is online, and the byte
// counters of their interfaces. Nothing is cached between calls.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/network_info.h"

namespace kestro {

// The single line that stands for an empty table.
inline constexpr std::string_view kNoEntries = "no entries.";
// The address of an adapter that has none assigned; it never makes the adapter online.
inline constexpr std::string_view kNoAddress = "0.0.0.0";
inline constexpr std::size_t kMaxDnsServers = 10;

struct TNetworkParams {
    std::string HostName;
    std::string DomainName;
    std::int32_t DnsServerCount = 0;  // entries of DnsServers in use
    std::array<std::string, kMaxDnsServers> DnsServers;
};

struct AdapterInfo {
    std::string AdapterName;
    std::string Description;  // what the watched names are compared with
    std::string Address;      // hardware address, macText form
    std::uint32_t Index = 0;  // key into the interface table
    std::vector<NetAddress> Ips;
};
using TAdaptorRows = std::vector<AdapterInfo>;
using TIfRows = std::vector<InterfaceInfo>;

// Both ends of `text` lose their characters of code 32 or below (blanks, NULs, controls).
std::string trimControls(std::string_view text);
// A dotted-address field: up to its first NUL, at most 16 characters; an IPv6 address text
// (one with a ":") is kept whole, up to 64 characters.
std::string dottedText(std::string_view text);
// The port's message for a failure code; never empty.
std::string failureText(const NetworkInfo& net, NetStatus status);

NetStatus readNetworkParams(NetworkInfo& net, TNetworkParams& params);
NetStatus readInterfaceRows(NetworkInfo& net, TIfRows& rows);
NetStatus readAdapterRows(NetworkInfo& net, TAdaptorRows& rows);

// "00-1A-2B-3C-4D-5E": at most the first 8 bytes; no bytes give "00-00-00-00-00-00".
std::string macText(std::span<const std::uint8_t> bytes);

struct OctetSums {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};
// The sums of the counters of every interface row with this index; nullopt when the table
// cannot be read, is empty, or has no row with the index.
std::optional<OctetSums> readAdapterCounters(NetworkInfo& net, std::uint32_t index);

// The interface descriptions for the selection list, in table order; a failure or an empty
// table gives one line that says so.
std::vector<std::string> listInterfaceNames(NetworkInfo& net);

struct InterfaceOctets {
    std::uint32_t index = 0;  // the interface the counters belong to
    OctetSums sums;
};

struct ProbeResult {
    bool online = false;
    std::string adapterText;  // descriptions of the watched adapters found, joined by ","
    std::string ipText;       // one "address/mask | address/mask" group per such adapter
    std::string errorText;
    // The counters of the last watched adapter whose interface rows were read, if any.
    std::optional<InterfaceOctets> octets;
};

// `phoneBookNames` is null while there is no phone book to compare with. An adapter is online
// when its description is watched and it has an address other than "0.0.0.0", and either its
// description is a phone-book entry name or the machine has a DNS server configured.
ProbeResult probeAdapters(NetworkInfo& net, const std::vector<std::string>& watchedNames,
                          const std::vector<std::string>* phoneBookNames);

}  // namespace kestro
