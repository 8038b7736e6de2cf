#pragma once
// The machine's network information as the kernel tells it: the adapters and their IPv4
// addresses from the interface address list, the interfaces and their 64-bit byte counters
// from sysfs, and the resolver's name servers from resolv.conf. The loopback interface is
// left out of both tables. A failed read answers the C library's error number as its code.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ports/network_info.h"

namespace kestro::linux_backend {

// Where the information is read; tests point these at a folder of their own.
struct LinuxNetworkPaths {
    std::string sysfsRoot = "/sys/class/net";
    std::string resolvConf = "/etc/resolv.conf";
    // The upstream servers of the local caching resolver, used when resolv.conf names only
    // its stub addresses.
    std::string resolvedConf = "/run/systemd/resolve/resolv.conf";
};

// One entry of the kernel's interface address list.
struct InterfaceAddressEntry {
    enum class Kind { Other, IPv4, Link };

    std::string name;  // may carry an address label: "eth0:1"
    std::uint32_t index = 0;
    unsigned flags = 0;  // IFF_ bits
    Kind kind = Kind::Other;
    NetAddress ipv4;                            // for Kind::IPv4
    std::vector<std::uint8_t> hardwareAddress;  // for Kind::Link
};

// Fills the entries in the kernel's order; answers 0 or an error number.
using InterfaceAddressLister = std::function<int(std::vector<InterfaceAddressEntry>&)>;

// The kernel's own list (getifaddrs).
int listKernelAddresses(std::vector<InterfaceAddressEntry>& entries);

class LinuxNetworkInfo final : public NetworkInfo {
  public:
    explicit LinuxNetworkInfo(LinuxNetworkPaths paths = {},
                              InterfaceAddressLister lister = listKernelAddresses);

    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override;
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override;
    NetStatus readNetworkParameters(NetworkParameters& params) override;
    std::string errorText(NetStatus status) const override;

  private:
    LinuxNetworkPaths paths_;
    InterfaceAddressLister lister_;
};

}  // namespace kestro::linux_backend
