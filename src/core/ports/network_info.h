#pragma once
// What the machine tells about its network: the adapters with their usable addresses, the
// interfaces with their byte counters, and the machine-wide network parameters. Every read
// answers a status code; nothing throws. A read that fails leaves its output empty.

#include <cstdint>
#include <string>
#include <vector>

namespace kestro {

// The answer of a read. Codes other than those named here are the platform's own failure
// codes and pass through unchanged (NetStatus{1234} is a valid value).
enum class NetStatus : std::uint32_t {
    Ok = 0,
    NotSupported = 50,         // the platform cannot answer this kind of request at all
    BufferOverflow = 111,      // the parameters changed size while they were read
    InsufficientBuffer = 122,  // a table grew while it was read
};

// An IPv4 address in dotted text with its dotted mask ("192.168.1.20", "255.255.255.0"), or an
// IPv6 address in its usual text with its prefix length as the mask ("2001:db8::20", "64").
struct NetAddress {
    std::string address;  // "0.0.0.0" when the adapter has no usable address
    std::string mask;
};

struct AdapterInfo {
    std::string name;         // the platform's own identifier of the adapter
    std::string description;  // the name users see and tick; on Linux the interface name
    std::vector<std::uint8_t> hardwareAddress;  // may be empty
    std::uint32_t index = 0;                    // key into the interface table
    // The addresses the adapter can be reached by now, first one included: every IPv4 address,
    // then every global IPv6 address (a link-local one is never listed). An adapter whose link
    // has no carrier (a cable unplugged, a peer gone) has none; an adapter without any answers
    // the one address "0.0.0.0".
    std::vector<NetAddress> addresses;
};

struct InterfaceInfo {
    std::uint32_t index = 0;
    std::string description;
    std::uint64_t inOctets = 0;   // bytes received since the interface came up, never truncated
    std::uint64_t outOctets = 0;  // bytes sent likewise
};

struct NetworkParameters {
    std::string hostName;
    std::string domainName;
    std::vector<std::string> dnsServers;  // IPv4 or IPv6 texts in the resolver's order
};

class NetworkInfo {
  public:
    virtual ~NetworkInfo() = default;
    // Replaces `rows` with the adapters in the platform's order.
    virtual NetStatus readAdapters(std::vector<AdapterInfo>& rows) = 0;
    // Replaces `rows` with the interface table in table order.
    virtual NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) = 0;
    // Replaces `params` with the machine's network parameters.
    virtual NetStatus readNetworkParameters(NetworkParameters& params) = 0;
    // Replaces `servers` with the parameters' DNS servers alone; a platform where the other
    // parameters cost a read of their own answers this without them.
    virtual NetStatus readDnsServers(std::vector<std::string>& servers) {
        NetworkParameters params;
        const NetStatus status = readNetworkParameters(params);
        servers = std::move(params.dnsServers);
        return status;
    }
    // A readable message for a code that one of the reads answered; any code gets a text.
    virtual std::string errorText(NetStatus status) const = 0;
};

}  // namespace kestro
