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
#include "core/ports/usage.h"

namespace kestro {

// The single line that stands for an empty table.
inline constexpr std::string_view kNoEntries = "no entries.";
// The address of an adapter that has none assigned; it never makes the adapter online.
inline constexpr std::string_view kNoAddress = "0.0.0.0";
inline constexpr std::size_t kMaxDnsServers = 10;

// Both ends of `text` lose their characters of code 32 or below (blanks, NULs, controls).
std::string trimControls(std::string_view text);
// A dotted-address field: up to its first NUL, at most 16 characters; an IPv6 address text
// (one with a ":") is kept whole, up to 64 characters.
std::string dottedText(std::string_view text);
// The port's message for a failure code; never empty.
std::string failureText(const NetworkInfo& net, NetStatus status);

// The reads below answer the port's rows with their texts cleaned: names lose surrounding
// controls and blanks, addresses end at their first NUL. The parameters keep at most
// kMaxDnsServers servers, and an empty first server does not count.
NetStatus readNetworkParams(NetworkInfo& net, NetworkParameters& params);
NetStatus readInterfaceRows(NetworkInfo& net, std::vector<InterfaceInfo>& rows);
NetStatus readAdapterRows(NetworkInfo& net, std::vector<AdapterInfo>& rows);

// "00-1A-2B-3C-4D-5E": at most the first 8 bytes; no bytes give "00-00-00-00-00-00".
std::string macText(std::span<const std::uint8_t> bytes);

// The sums of the counters of every interface row with this index, bytes received as downloaded
// and bytes sent as uploaded; nullopt when the table cannot be read, is empty, or has no row
// with the index.
std::optional<Usage> readAdapterCounters(NetworkInfo& net, std::uint32_t index);

// The interface descriptions for the selection list, in table order; a failure or an empty
// table gives one line that says so.
std::vector<std::string> listInterfaceNames(NetworkInfo& net);

struct InterfaceCounters {
    std::uint32_t index = 0;  // the interface the counters belong to
    Usage counters;
};

struct ProbeResult {
    bool online = false;
    std::string adapterText;  // descriptions of the watched adapters found, joined by ","
    std::string ipText;       // one "address/mask | address/mask" group per such adapter
    std::string errorText;
    // The counters of the last watched adapter whose interface rows were read, if any.
    std::optional<InterfaceCounters> counters;
};

// `phoneBookNames` is null while there is no phone book to compare with. An adapter is online
// when its description is watched and it has an address other than "0.0.0.0", and either its
// description is a phone-book entry name or the machine has a DNS server configured.
ProbeResult probeAdapters(NetworkInfo& net, const std::vector<std::string>& watchedNames,
                          const std::vector<std::string>* phoneBookNames);

}  // namespace kestro
