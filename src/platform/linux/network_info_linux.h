#pragma once
// The machine's network information as the kernel tells it: the adapters with their IPv4
// addresses and the interfaces with their 64-bit byte counters from the kernel's routing
// tables, and the resolver's name servers from resolv.conf. The loopback interface is left out
// of both tables. A failed read answers the C library's error number as its code.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/network_info.h"

namespace kestro::linux_backend {

// Where the information is read; tests point these at a folder of their own.
struct LinuxNetworkPaths {
    std::string resolvConf = "/etc/resolv.conf";
    // The upstream servers of the local caching resolver, used when resolv.conf names only
    // its stub addresses.
    std::string resolvedConf = "/run/systemd/resolve/resolv.conf";
};

// One entry of the kernel's interface list: an interface (its link) or one of its addresses.
struct InterfaceAddressEntry {
    enum class Kind { Other, IPv4, Link };

    std::string name;  // may carry an address label: "eth0:1"
    std::uint32_t index = 0;
    unsigned flags = 0;  // IFF_ bits of the interface
    Kind kind = Kind::Other;
    NetAddress ipv4;                            // for Kind::IPv4
    std::vector<std::uint8_t> hardwareAddress;  // for Kind::Link; may be empty
    std::uint64_t inOctets = 0;                 // for Kind::Link: bytes received
    std::uint64_t outOctets = 0;                // for Kind::Link: bytes sent
};

enum class KernelListing { LinksOnly, LinksAndAddresses };

// Fills the entries: every link in the kernel's order, then (when asked) every IPv4 address;
// answers 0 or an error number and leaves no entries on failure.
using InterfaceAddressLister =
    std::function<int(std::vector<InterfaceAddressEntry>&, KernelListing)>;

// The kernel's own tables, read over a routing netlink socket.
int listKernelInterfaces(std::vector<InterfaceAddressEntry>& entries, KernelListing listing);

// The name users know an adapter by when it carries a dial-up connection (the connection's
// entry name), or none.
using DialupConnectionNamer = std::function<std::optional<std::string>(const AdapterInfo&)>;

class LinuxNetworkInfo final : public NetworkInfo {
  public:
    explicit LinuxNetworkInfo(LinuxNetworkPaths paths = {},
                              InterfaceAddressLister lister = listKernelInterfaces);

    // An adapter that carries a dial-up connection is described by the connection's name, the
    // way a dial-up adapter is named in the adapter list; every other one by its interface name.
    void nameDialupAdapters(DialupConnectionNamer namer) { namer_ = std::move(namer); }

    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override;
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override;
    NetStatus readNetworkParameters(NetworkParameters& params) override;
    std::string errorText(NetStatus status) const override;

  private:
    LinuxNetworkPaths paths_;
    InterfaceAddressLister lister_;
    DialupConnectionNamer namer_;
};

}  // namespace kestro::linux_backend
