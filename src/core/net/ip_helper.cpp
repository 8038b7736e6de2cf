/*
 * Reads the machine's network parameters, interface table and adapter table through the
 * NetworkInfo port, cleans their texts, and builds the probe result for the watched adapters.
 * probeAdapters reads the adapter rows and hands each row whose description equals a watched name
 * to probeRow. probeRow appends the row's description and address group, decides whether the row
 * is online, and reads that row's byte counters. Nothing is cached: the DNS servers are re-read
 * for every address checked, and the interface table is re-read for every probed row.
 */
#include "core/net/ip_helper.h"

#include <algorithm>

namespace kestro {
namespace {

constexpr std::size_t kDottedWidth = 16;
// An IPv6 address text (at most 45 characters) with a "%" and an interface name after it.
constexpr std::size_t kIPv6TextWidth = 64;
constexpr std::size_t kMaxHardwareBytes = 8;
// Goes between the address/mask pairs of one adapter, while kListSeparator goes between adapters
// and between their groups.
constexpr std::string_view kPairSeparator = " | ";
constexpr std::string_view kListSeparator = ",";

bool isControlOrBlank(char c) {
    // The cast keeps bytes above 127 from turning negative and being taken for controls.
    return static_cast<unsigned char>(c) <= 32;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void cutTrailing(std::string& text, std::string_view tail) {
    if (text.ends_with(tail)) {
        text.resize(text.size() - tail.size());
    }
}

std::vector<std::string> keptDnsServers(const std::vector<std::string>& servers) {
    std::vector<std::string> kept;
    // Stops after kMaxDnsServers kept texts, so of 12 servers only the first 10 are read.
    for (std::size_t i = 0; i < servers.size() && kept.size() < kMaxDnsServers; ++i) {
        std::string text = dottedText(servers[i]);
        if (i > 0 || !text.empty()) {  // only an empty first server is left out
            kept.push_back(std::move(text));
        }
    }
    return kept;
}

AdapterInfo cleaned(AdapterInfo adapter) {
    adapter.name = trimControls(adapter.name);
    adapter.description = trimControls(adapter.description);
    for (NetAddress& ip : adapter.addresses) {
        // Both the address and its mask are cut at their first NUL and to their width.
        ip = {dottedText(ip.address), dottedText(ip.mask)};
    }
    return adapter;
}

// A machine-wide DNS server is what makes an address usable for an adapter that is not a
// phone-book entry; the servers are read afresh for every address that asks.
bool dnsServerConfigured(NetworkInfo& net) {
    std::vector<std::string> servers;
    if (net.readDnsServers(servers) != NetStatus::Ok) {
        return false;
    }
    servers = keptDnsServers(servers);
    // The front can still be empty: {"", ""} keeps {""}, because only index 0 is skipped, and
    // gives false.
    return !servers.empty() && !servers.front().empty();
}

// Appends the row's address group to ipText; true when one of its addresses is usable.
bool appendAddressGroup(NetworkInfo& net, const AdapterInfo& row,
                        const std::vector<std::string>* phoneBookNames, std::string& ipText) {
    bool usable = false;
    std::string group;
    for (const NetAddress& ip : row.addresses) {
        group.append(ip.address).append("/").append(ip.mask).append(kPairSeparator);
        if (ip.address == kNoAddress) {
            continue;
        }
        // The DNS servers are read only when the description is not a phone-book name, and once
        // for each such address, since the loop never stops early.
        if (phoneBookNames != nullptr && contains(*phoneBookNames, row.description)) {
            usable = true;
        } else if (dnsServerConfigured(net)) {
            usable = true;
        }
    }
    cutTrailing(group, kPairSeparator);
    ipText.append(group).append(kListSeparator);
    return usable;
}

void probeRow(NetworkInfo& net, const AdapterInfo& row, const std::vector<std::string>* phoneBook,
              ProbeResult& result) {
    result.adapterText.append(row.description).append(kListSeparator);
    // A row with no addresses adds no group, so the groups in ipText need not line up one-to-one
    // with the names in adapterText.
    if (!row.addresses.empty() && appendAddressGroup(net, row, phoneBook, result.ipText)) {
        result.online = true;
    }
    // Counters are read whether or not the row is online; each later matching row overwrites them.
    if (auto counters = readAdapterCounters(net, row.index)) {
        result.counters = InterfaceCounters{row.index, *counters};
    }
}

}  // namespace

std::string trimControls(std::string_view text) {
    auto first = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    // base() turns the reverse iterator into one past the last kept character; "\t eth0 \0" gives
    // "eth0", and a text of only controls makes first >= last and gives "".
    auto last = std::find_if_not(text.rbegin(), text.rend(), isControlOrBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string dottedText(std::string_view text) {
    // With no NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    const bool ipv6 = text.find(':') != std::string_view::npos;
    return std::string(text.substr(0, ipv6 ? kIPv6TextWidth : kDottedWidth));
}

std::string failureText(const NetworkInfo& net, NetStatus status) {
    std::string text = net.errorText(status);
    if (text.empty()) {
        // The fallback names the numeric code, so the text is never empty.
        text = "Network error " + std::to_string(static_cast<std::uint32_t>(status));
    }
    return text;
}

NetStatus readNetworkParams(NetworkInfo& net, NetworkParameters& params) {
    // Reset first so that a failed read leaves defaults, not the caller's old values.
    params = NetworkParameters{};
    NetworkParameters raw;
    const NetStatus status = net.readNetworkParameters(raw);
    if (status != NetStatus::Ok) {
        return status;
    }
    params.hostName = trimControls(raw.hostName);
    params.domainName = trimControls(raw.domainName);
    params.dnsServers = keptDnsServers(raw.dnsServers);
    return NetStatus::Ok;
}

NetStatus readInterfaceRows(NetworkInfo& net, std::vector<InterfaceInfo>& rows) {
    rows.clear();
    const NetStatus status = net.readInterfaces(rows);
    if (status != NetStatus::Ok) {
        // Cleared again so a failing port can leave no partial rows behind.
        rows.clear();
    }
    return status;
}

NetStatus readAdapterRows(NetworkInfo& net, std::vector<AdapterInfo>& rows) {
    rows.clear();
    const NetStatus status = net.readAdapters(rows);
    if (status != NetStatus::Ok) {
        rows.clear();
        return status;
    }
    for (AdapterInfo& row : rows) {
        row = cleaned(std::move(row));
    }
    return NetStatus::Ok;
}

std::string macText(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        // The empty case gives six zero pairs, while real bytes give as many pairs as there are
        // bytes, up to 8.
        return "00-00-00-00-00-00";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    // {0x00, 0x1A, 0x2B} gives "00-1A-2B"; any bytes after the eighth are ignored.
    for (std::size_t i = 0; i < std::min(bytes.size(), kMaxHardwareBytes); ++i) {
        if (i > 0) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<Usage> readAdapterCounters(NetworkInfo& net, std::uint32_t index) {
    std::vector<InterfaceInfo> rows;
    if (readInterfaceRows(net, rows) != NetStatus::Ok || rows.empty()) {
        return std::nullopt;
    }
    Usage counters;
    bool matched = false;
    for (const InterfaceInfo& row : rows) {
        // Several rows with the same index are summed.
        if (row.index == index) {
            counters.downloaded += row.inOctets;
            counters.uploaded += row.outOctets;
            matched = true;
        }
    }
    return matched ? std::optional<Usage>(counters) : std::nullopt;
}

std::vector<std::string> listInterfaceNames(NetworkInfo& net) {
    std::vector<InterfaceInfo> rows;
    const NetStatus status = readInterfaceRows(net, rows);
    if (status != NetStatus::Ok) {
        // A single line holding the message, so the list shows the failure in place of names.
        return {failureText(net, status)};
    }
    if (rows.empty()) {
        return {std::string(kNoEntries)};
    }
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const InterfaceInfo& row : rows) {
        names.push_back(trimControls(row.description));
    }
    return names;
}

ProbeResult probeAdapters(NetworkInfo& net, const std::vector<std::string>& watchedNames,
                          const std::vector<std::string>* phoneBookNames) {
    ProbeResult result;
    std::vector<AdapterInfo> rows;
    const NetStatus status = readAdapterRows(net, rows);
    if (status != NetStatus::Ok) {
        result.errorText = failureText(net, status);
        return result;
    }
    if (rows.empty()) {
        result.errorText = kNoEntries;
        return result;
    }
    for (const AdapterInfo& row : rows) {
        // A watched name given twice probes its row twice, so its texts appear twice.
        for (const std::string& name : watchedNames) {
            if (name == row.description) {
                probeRow(net, row, phoneBookNames, result);
            }
        }
    }
    // The trailing "," of the last row's texts is cut only after every row has been appended.
    cutTrailing(result.adapterText, kListSeparator);
    cutTrailing(result.ipText, kListSeparator);
    return result;
}

}  // namespace kestro
