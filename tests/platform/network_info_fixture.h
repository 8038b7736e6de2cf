#pragma once
// A machine's network information for the kernel backend: the resolver files on disk and the
// interface list (links with their counters, then addresses) that the kernel would answer.

#include <linux/rtnetlink.h>
#include <net/if.h>
// After <net/if.h>: the link-state flags (lower up, dormant) that it lacks.
#include <linux/if.h>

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
    // An interface that is up with its link's carrier, as the kernel flags it.
    static constexpr unsigned kUpFlags =
        IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST | unsigned{IFF_LOWER_UP};
    // Up, but the cable is out (the kernel's NO-CARRIER).
    static constexpr unsigned kNoCarrierFlags = IFF_UP | IFF_BROADCAST | IFF_MULTICAST;

    LinuxNetworkFixture() {
        paths_.resolvConf = folder_.file("resolv.conf");
        paths_.resolvedConf = folder_.file("resolved.conf");
    }

    // The link entry of an interface with its counters, then one entry per address: an IPv6
    // one for an address with a ":" (link-local for "fe80:"), an IPv4 one otherwise.
    void listInterface(const std::string& name, std::uint32_t index, unsigned flags,
                       const std::vector<std::uint8_t>& hardwareAddress,
                       const std::vector<NetAddress>& addresses, std::uint64_t rx = 0,
                       std::uint64_t tx = 0) {
        entries.push_back({name, index, flags, Entry::Kind::Link, {}, hardwareAddress, rx, tx});
        for (const NetAddress& address : addresses) {
            entries.push_back(addressEntry(name, index, flags, address));
        }
    }

    static Entry addressEntry(const std::string& name, std::uint32_t index, unsigned flags,
                              const NetAddress& address) {
        Entry entry{name, index, flags, Entry::Kind::IPv4, address, {}};
        if (address.address.find(':') != std::string::npos) {
            entry.kind = Entry::Kind::IPv6;
            entry.ipv4 = {};
            entry.ipv6 = address;
            entry.scope = address.address.starts_with("fe80:") ? RT_SCOPE_LINK : RT_SCOPE_UNIVERSE;
        }
        return entry;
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
