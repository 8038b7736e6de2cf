#include "core/net/ip_helper.h"

#include <algorithm>

namespace kestro {
namespace {

constexpr std::size_t kDottedWidth = 16;
// An IPv6 address text (at most 45 characters) with a "%" and an interface name after it.
constexpr std::size_t kIPv6TextWidth = 64;
constexpr std::size_t kMaxHardwareBytes = 8;
constexpr std::string_view kPairSeparator = " | ";
constexpr std::string_view kListSeparator = ",";

bool isControlOrBlank(char c) {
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

void fillDnsServers(const std::vector<std::string>& servers, TNetworkParams& params) {
    params.DnsServers[0] = servers.empty() ? std::string() : dottedText(servers.front());
    params.DnsServerCount = params.DnsServers[0].empty() ? 0 : 1;
    for (std::size_t i = 1; i < servers.size(); ++i) {
        if (params.DnsServerCount >= static_cast<std::int32_t>(kMaxDnsServers)) {
            break;
        }
        params.DnsServers[static_cast<std::size_t>(params.DnsServerCount)] = dottedText(servers[i]);
        ++params.DnsServerCount;
    }
}

AdapterInfo toRow(const AdapterInfo& adapter) {
    AdapterInfo row;
    row.AdapterName = trimControls(adapter.name);
    row.Description = trimControls(adapter.description);
    row.Address = macText(adapter.hardwareAddress);
    row.Index = adapter.index;
    row.Ips.reserve(adapter.addresses.size());
    for (const NetAddress& ip : adapter.addresses) {
        row.Ips.push_back({dottedText(ip.address), dottedText(ip.mask)});
    }
    return row;
}

// A machine-wide DNS server is what makes an address usable for an adapter that is not a
// phone-book entry; the parameters are read afresh for every address that asks.
bool dnsServerConfigured(NetworkInfo& net) {
    TNetworkParams params;
    return readNetworkParams(net, params) == NetStatus::Ok && params.DnsServerCount != 0 &&
           !params.DnsServers[0].empty();
}

// Appends the row's address group to ipText; true when one of its addresses is usable.
bool appendAddressGroup(NetworkInfo& net, const AdapterInfo& row,
                        const std::vector<std::string>* phoneBookNames, std::string& ipText) {
    bool usable = false;
    std::string group;
    for (const NetAddress& ip : row.Ips) {
        group.append(ip.address).append("/").append(ip.mask).append(kPairSeparator);
        if (ip.address == kNoAddress) {
            continue;
        }
        if (phoneBookNames != nullptr && contains(*phoneBookNames, row.Description)) {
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
    result.adapterText.append(row.Description).append(kListSeparator);
    if (!row.Ips.empty() && appendAddressGroup(net, row, phoneBook, result.ipText)) {
        result.online = true;
    }
    if (auto sums = readAdapterCounters(net, row.Index)) {
        result.octets = InterfaceOctets{row.Index, *sums};
    }
}

}  // namespace

std::string trimControls(std::string_view text) {
    auto first = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isControlOrBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string dottedText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const bool ipv6 = text.find(':') != std::string_view::npos;
    return std::string(text.substr(0, ipv6 ? kIPv6TextWidth : kDottedWidth));
}

std::string failureText(const NetworkInfo& net, NetStatus status) {
    std::string text = net.errorText(status);
    if (text.empty()) {
        text = "Network error " + std::to_string(static_cast<std::uint32_t>(status));
    }
    return text;
}

NetStatus readNetworkParams(NetworkInfo& net, TNetworkParams& params) {
    params = TNetworkParams{};
    NetworkParameters raw;
    const NetStatus status = net.readNetworkParameters(raw);
    if (status != NetStatus::Ok) {
        return status;
    }
    params.HostName = trimControls(raw.hostName);
    params.DomainName = trimControls(raw.domainName);
    fillDnsServers(raw.dnsServers, params);
    return NetStatus::Ok;
}

NetStatus readInterfaceRows(NetworkInfo& net, TIfRows& rows) {
    rows.clear();
    const NetStatus status = net.readInterfaces(rows);
    if (status != NetStatus::Ok) {
        rows.clear();
    }
    return status;
}

NetStatus readAdapterRows(NetworkInfo& net, TAdaptorRows& rows) {
    rows.clear();
    std::vector<AdapterInfo> adapters;
    const NetStatus status = net.readAdapters(adapters);
    if (status != NetStatus::Ok) {
        return status;
    }
    rows.reserve(adapters.size());
    for (const AdapterInfo& adapter : adapters) {
        rows.push_back(toRow(adapter));
    }
    return NetStatus::Ok;
}

std::string macText(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return "00-00-00-00-00-00";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < std::min(bytes.size(), kMaxHardwareBytes); ++i) {
        if (i > 0) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<OctetSums> readAdapterCounters(NetworkInfo& net, std::uint32_t index) {
    TIfRows rows;
    if (readInterfaceRows(net, rows) != NetStatus::Ok || rows.empty()) {
        return std::nullopt;
    }
    OctetSums sums;
    bool matched = false;
    for (const InterfaceInfo& row : rows) {
        if (row.index == index) {
            sums.received += row.inOctets;
            sums.sent += row.outOctets;
            matched = true;
        }
    }
    return matched ? std::optional<OctetSums>(sums) : std::nullopt;
}

std::vector<std::string> listInterfaceNames(NetworkInfo& net) {
    TIfRows rows;
    const NetStatus status = readInterfaceRows(net, rows);
    if (status != NetStatus::Ok) {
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
    TAdaptorRows rows;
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
        for (const std::string& name : watchedNames) {
            if (name == row.Description) {
                probeRow(net, row, phoneBookNames, result);
            }
        }
    }
    cutTrailing(result.adapterText, kListSeparator);
    cutTrailing(result.ipText, kListSeparator);
    return result;
}

}  // namespace kestro
