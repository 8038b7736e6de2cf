#pragma once
// The network information from the IP Helper: adapters with their addresses
// (GetAdaptersAddresses), the interface table with its 64-bit byte counters (GetIfTable2), and
// the host name, domain and name servers (GetNetworkParams). Codes of the system pass through.

#include <cstdint>
#include <string>

#include "core/ports/network_info.h"

namespace kestro::win32 {

class IpHelperNetworkInfo final : public NetworkInfo {
  public:
    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override;
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override;
    NetStatus readNetworkParameters(NetworkParameters& params) override;
    std::string errorText(NetStatus status) const override;
};

// The dotted IPv4 mask of a prefix length ("255.255.240.0" for 20); lengths above 32 are 32.
std::string dottedMask(unsigned prefixLength);

}  // namespace kestro::win32
