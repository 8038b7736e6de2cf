#pragma once
// A machine's network information laid out on disk for the kernel backend: a sysfs-like folder
// of interfaces with their counters, the resolver files, and the interface address list that
// the kernel would answer.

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
        paths_.sysfsRoot = folder_.file("sys/class/net");
        paths_.resolvConf = folder_.file("resolv.conf");
        paths_.resolvedConf = folder_.file("resolved.conf");
        std::filesystem::create_directories(paths_.sysfsRoot);
    }

    // The interface folder of sysfs with its index, flags and counters.
    void writeInterface(const std::string& name, std::uint32_t index, unsigned flags,
                        std::uint64_t rx, std::uint64_t tx) {
        const std::string folder = paths_.sysfsRoot + "/" + name;
        std::filesystem::create_directories(folder + "/statistics");
        writeFile(folder + "/ifindex", std::to_string(index) + "\n");
        writeFile(folder + "/flags", hex(flags) + "\n");
        writeFile(folder + "/statistics/rx_bytes", std::to_string(rx) + "\n");
        writeFile(folder + "/statistics/tx_bytes", std::to_string(tx) + "\n");
    }

    // The link entry of an interface, then one entry per IPv4 address, as the kernel lists them.
    void listInterface(const std::string& name, std::uint32_t index, unsigned flags,
                       const std::vector<std::uint8_t>& hardwareAddress,
                       const std::vector<NetAddress>& addresses) {
        entries.push_back({name, index, flags, Entry::Kind::Link, {}, hardwareAddress});
        for (const NetAddress& address : addresses) {
            entries.push_back({name, index, flags, Entry::Kind::IPv4, address, {}});
        }
    }

    linux_backend::LinuxNetworkInfo make() {
        return linux_backend::LinuxNetworkInfo(paths_, [this](std::vector<Entry>& out) {
            out = listError == 0 ? entries : std::vector<Entry>{};
            return listError;
        });
    }

    const linux_backend::LinuxNetworkPaths& paths() const { return paths_; }

    std::vector<Entry> entries;
    int listError = 0;  // what the address list answers

  private:
    static std::string hex(unsigned value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", value);
        return text;
    }

    TempFolder folder_;
    linux_backend::LinuxNetworkPaths paths_;
};

}  // namespace kestro::test
