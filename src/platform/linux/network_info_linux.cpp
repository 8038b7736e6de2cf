#include "platform/linux/network_info_linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

namespace kestro::linux_backend {

namespace {

constexpr std::string_view kNoAddress = "0.0.0.0";
constexpr std::string_view kNoDomain = "(none)";
constexpr std::string_view kStubServers[] = {"127.0.0.53", "127.0.0.54"};
constexpr std::size_t kMaxFileSize = 1 << 20;

NetStatus fromErrno(int error) {
    return NetStatus{static_cast<std::uint32_t>(error)};
}

// The whole content of a small file; answers 0 or the error number.
int readSmallFile(const std::string& path, std::string& content) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    char buffer[4096];
    int error = 0;
    while (content.size() < kMaxFileSize) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
        }
        if (n <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return error;
}

// "eth0:1" (an address label) belongs to the interface "eth0".
std::string interfaceOf(const std::string& name) {
    return name.substr(0, name.find(':'));
}

bool isAdapter(const InterfaceAddressEntry& entry) {
    return (entry.flags & IFF_UP) != 0 && (entry.flags & IFF_LOOPBACK) == 0;
}

AdapterInfo& adapterFor(std::vector<AdapterInfo>& rows, const InterfaceAddressEntry& entry) {
    const std::string name = interfaceOf(entry.name);
    auto found = std::find_if(rows.begin(), rows.end(), [&](const AdapterInfo& row) {
        return entry.index != 0 ? row.index == entry.index : row.name == name;
    });
    if (found != rows.end()) {
        return *found;
    }
    AdapterInfo row;
    row.name = name;
    row.description = name;
    row.index = entry.index;
    return rows.emplace_back(std::move(row));
}

void addEntry(AdapterInfo& row, const InterfaceAddressEntry& entry) {
    if (entry.kind == InterfaceAddressEntry::Kind::IPv4) {
        row.addresses.push_back(entry.ipv4);
    } else if (entry.kind == InterfaceAddressEntry::Kind::Link && row.hardwareAddress.empty()) {
        row.hardwareAddress = entry.hardwareAddress;
    }
    if (row.index == 0) {
        row.index = entry.index;
    }
}

std::vector<std::string> words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        if (word.starts_with('#') || word.starts_with(';')) {
            break;
        }
        result.push_back(word);
    }
    return result;
}

bool isIPv4(const std::string& text) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

struct ResolverConfig {
    std::vector<std::string> servers;
    std::string domain;
};

ResolverConfig parseResolverConfig(const std::string& content) {
    ResolverConfig config;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        if (w.size() < 2) {
            continue;
        }
        if (w[0] == "nameserver" && isIPv4(w[1])) {
            config.servers.push_back(w[1]);
        } else if (w[0] == "domain" || w[0] == "search") {
            config.domain = w[1];  // the last of these lines wins
        }
    }
    return config;
}

bool onlyStubServers(const std::vector<std::string>& servers) {
    return !servers.empty() && std::all_of(servers.begin(), servers.end(), [](const auto& s) {
        return std::find(std::begin(kStubServers), std::end(kStubServers), s) !=
               std::end(kStubServers);
    });
}

// A missing file configures no servers; any other failure is the read's failure.
int readResolverConfig(const std::string& path, ResolverConfig& config) {
    std::string content;
    const int error = readSmallFile(path, content);
    config = error == 0 ? parseResolverConfig(content) : ResolverConfig{};
    return error == ENOENT ? 0 : error;
}

std::string hostName() {
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::string systemDomainName() {
    char name[256] = {};
    if (::getdomainname(name, sizeof name - 1) != 0 || name == kNoDomain) {
        return "";
    }
    return name;
}

}  // namespace

LinuxNetworkInfo::LinuxNetworkInfo(LinuxNetworkPaths paths, InterfaceAddressLister lister)
    : paths_(std::move(paths)), lister_(std::move(lister)) {}

// An adapter that is up without an IPv4 address answers one "0.0.0.0" address.
NetStatus LinuxNetworkInfo::readAdapters(std::vector<AdapterInfo>& rows) {
    rows.clear();
    std::vector<InterfaceAddressEntry> entries;
    if (const int error = lister_(entries, KernelListing::LinksAndAddresses); error != 0) {
        return fromErrno(error);
    }
    for (const InterfaceAddressEntry& entry : entries) {
        if (isAdapter(entry)) {
            addEntry(adapterFor(rows, entry), entry);
        }
    }
    for (AdapterInfo& row : rows) {
        if (row.addresses.empty()) {
            row.addresses.push_back({std::string(kNoAddress), std::string(kNoAddress)});
        }
        if (std::optional<std::string> connection = namer_ ? namer_(row) : std::nullopt) {
            row.description = std::move(*connection);
        }
    }
    return NetStatus::Ok;
}

NetStatus LinuxNetworkInfo::readInterfaces(std::vector<InterfaceInfo>& rows) {
    rows.clear();
    std::vector<InterfaceAddressEntry> entries;
    if (const int error = lister_(entries, KernelListing::LinksOnly); error != 0) {
        return fromErrno(error);
    }
    for (const InterfaceAddressEntry& entry : entries) {
        if (entry.kind == InterfaceAddressEntry::Kind::Link && (entry.flags & IFF_LOOPBACK) == 0) {
            rows.push_back({entry.index, entry.name, entry.inOctets, entry.outOctets});
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });
    return NetStatus::Ok;
}

NetStatus LinuxNetworkInfo::readNetworkParameters(NetworkParameters& params) {
    params = NetworkParameters{};
    ResolverConfig config;
    if (const int error = readResolverConfig(paths_.resolvConf, config); error != 0) {
        return fromErrno(error);
    }
    if (onlyStubServers(config.servers)) {
        ResolverConfig upstream;
        if (const int error = readResolverConfig(paths_.resolvedConf, upstream); error != 0) {
            return fromErrno(error);
        }
        config.servers = std::move(upstream.servers);
    }
    params.hostName = hostName();
    params.domainName = config.domain.empty() ? systemDomainName() : config.domain;
    params.dnsServers = std::move(config.servers);
    return NetStatus::Ok;
}

std::string LinuxNetworkInfo::errorText(NetStatus status) const {
    switch (status) {
        case NetStatus::Ok:
            return "The network information was read.";
        case NetStatus::NotSupported:
            return "This network information cannot be read on this system.";
        case NetStatus::BufferOverflow:
            return "The network parameters changed while they were read.";
        case NetStatus::InsufficientBuffer:
            return "A network table grew while it was read.";
    }
    const int error = static_cast<int>(status);
    return "The network information could not be read: " + std::string(std::strerror(error)) +
           " (" + std::to_string(static_cast<std::uint32_t>(status)) + ").";
}

}  // namespace kestro::linux_backend
