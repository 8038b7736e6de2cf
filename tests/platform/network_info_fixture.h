#pragma once
// A machine's network information for the kernel backend: the resolver files on disk and the
// interface list (links with their counters, then addresses) that the kernel would answer.

#include <net/if.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/network_info_linux.h"
#include "temp_folder.h"

namespace kestro::test {

class LinuxNetworkFixture {
  public:
    using Entry = linux_backend::InterfaceAddressEntry;
    static constexpr unsigned kUpFlags = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST;

    LinuxNetworkFixture() {
        paths_.resolvConf = folder_.file("resolv.conf");
        paths_.resolvedConf = folder_.file("resolved.conf");
    }

    // The link entry of an interface with its counters, then one entry per IPv4 address.
    void listInterface(const std::string& name, std::uint32_t index, unsigned flags,
                       const std::vector<std::uint8_t>& hardwareAddress,
                       const std::vector<NetAddress>& addresses, std::uint64_t rx = 0,
                       std::uint64_t tx = 0) {
        entries.push_back({name, index, flags, Entry::Kind::Link, {}, hardwareAddress, rx, tx});
        for (const NetAddress& address : addresses) {
            entries.push_back({name, index, flags, Entry::Kind::IPv4, address, {}});
        }
    }

    linux_backend::LinuxNetworkInfo make() {
        return linux_backend::LinuxNetworkInfo(
            paths_, [this](std::vector<Entry>& out, linux_backend::KernelListing listing) {
                out.clear();
                for (const Entry& entry : entries) {
                    if (listError == 0 &&
                        (entry.kind == Entry::Kind::Link ||
                         listing == linux_backend::KernelListing::LinksAndAddresses)) {
                        out.push_back(entry);
                    }
                }
                return listError;
            });
    }

    const linux_backend::LinuxNetworkPaths& paths() const { return paths_; }

    std::vector<Entry> entries;
    int listError = 0;  // what the address list answers

  private:
    TempFolder folder_;
    linux_backend::LinuxNetworkPaths paths_;
};

}  // namespace kestro::test
