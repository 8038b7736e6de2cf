#include "platform/linux/network_info_linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_addr.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
// After <net/if.h>: the link-state flags (lower up, dormant) that it lacks.
#include <linux/if.h>
#include <sys/stat.h>
#include <time.h>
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
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO never holds us up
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

// The kernel sets "running" while the operational state is up, or unknown for a link that
// tells no state of its own (ppp, an open tun); "lower up" is the carrier itself.
bool hasCarrier(const InterfaceAddressEntry& entry) {
    constexpr unsigned kCarrier = unsigned{IFF_RUNNING} | unsigned{IFF_LOWER_UP};
    return (entry.flags & kCarrier) == kCarrier;
}

// A global IPv6 address that passed the duplicate check; link-local and host addresses reach
// no one beyond the link.
bool isUsableIPv6(const InterfaceAddressEntry& entry) {
    return entry.scope == RT_SCOPE_UNIVERSE &&
           (entry.addressFlags & (IFA_F_TENTATIVE | IFA_F_DADFAILED)) == 0;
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
        if (hasCarrier(entry)) {
            row.addresses.push_back(entry.ipv4);
        }
    } else if (entry.kind == InterfaceAddressEntry::Kind::IPv6) {
        if (hasCarrier(entry) && isUsableIPv6(entry)) {
            row.addresses.push_back(entry.ipv6);
        }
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

// An IPv6 address, with the interface it is reached through after a "%" where it has one.
bool isIPv6(const std::string& text) {
    const std::size_t percent = text.find('%');
    if (percent != std::string::npos &&
        (percent + 1 == text.size() || percent + 1 + IFNAMSIZ <= text.size())) {
        return false;
    }
    in6_addr parsed{};
    return ::inet_pton(AF_INET6, text.substr(0, percent).c_str(), &parsed) == 1;
}

bool onlyStubServers(const std::vector<std::string>& servers) {
    return !servers.empty() && std::all_of(servers.begin(), servers.end(), [](const auto& s) {
        return std::find(std::begin(kStubServers), std::end(kStubServers), s) !=
               std::end(kStubServers);
    });
}

// Everything stat() tells that changes when a file is written or replaced: the file itself,
// its size and both of its times to the nanosecond.
FileStamp fileStamp(const struct stat& info) {
    return {info.st_dev,          info.st_ino,         info.st_size,        info.st_mtim.tv_sec,
            info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

bool changedJustNow(const struct stat& info) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - info.st_ctim.tv_sec < 2 || now.tv_sec - info.st_mtim.tv_sec < 2;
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

// A missing file configures no servers; any other failure is the read's failure and is tried
// again at the next read.
int ResolverFile::read() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        const int error = errno;
        stamp_.reset();
        servers_.clear();
        domain_.clear();
        return error == ENOENT ? 0 : error;
    }
    const FileStamp stamp = fileStamp(info);
    if (stamp_ == stamp) {
        return 0;
    }
    stamp_.reset();
    servers_.clear();
    domain_.clear();
    std::string content;
    if (const int error = readSmallFile(path_, content); error != 0) {
        return error == ENOENT ? 0 : error;
    }
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        if (w.size() < 2) {
            continue;
        }
        if (w[0] == "nameserver" && (isIPv4(w[1]) || isIPv6(w[1]))) {
            servers_.push_back(w[1]);
        } else if (w[0] == "domain" || w[0] == "search") {
            domain_ = w[1];  // the last of these lines wins
        }
    }
    // A file changed within the file system's clock tick of the last change could change
    // again without its times moving; only an older file is trusted to stay as read.
    if (!changedJustNow(info)) {
        stamp_ = stamp;
    }
    return 0;
}

LinuxNetworkInfo::LinuxNetworkInfo(LinuxNetworkPaths paths, InterfaceAddressLister lister)
    : paths_(std::move(paths)),
      lister_(std::move(lister)),
      resolvConf_(paths_.resolvConf),
      resolvedConf_(paths_.resolvedConf) {
    if (!lister_) {
        kernel_ = std::make_shared<KernelInterfaceReader>();
        lister_ = [kernel = kernel_](std::vector<InterfaceAddressEntry>& entries,
                                     KernelListing listing) {
            return kernel->list(entries, listing);
        };
    }
}

// An adapter that is up without a usable address answers one "0.0.0.0" address. Its IPv4
// addresses come first, then its IPv6 ones.
NetStatus LinuxNetworkInfo::readAdapters(std::vector<AdapterInfo>& rows) {
    rows.clear();
    std::vector<InterfaceAddressEntry> entries;
    if (const int error = lister_(entries, KernelListing::LinksAndAddresses); error != 0) {
        return fromErrno(error);
    }
    for (const bool ipv6 : {false, true}) {
        for (const InterfaceAddressEntry& entry : entries) {
            if (isAdapter(entry) && (entry.kind == InterfaceAddressEntry::Kind::IPv6) == ipv6) {
                addEntry(adapterFor(rows, entry), entry);
            }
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

NetStatus LinuxNetworkInfo::readDnsServers(std::vector<std::string>& servers) {
    servers.clear();
    if (const int error = resolvConf_.read(); error != 0) {
        return fromErrno(error);
    }
    servers = resolvConf_.servers();
    if (onlyStubServers(servers)) {
        std::optional<std::vector<std::string>> current =
            stubResolver_ != nullptr ? stubResolver_->currentServers() : std::nullopt;
        if (!current) {
            if (const int error = resolvedConf_.read(); error != 0) {
                servers.clear();
                return fromErrno(error);
            }
            current = resolvedConf_.servers();
        }
        servers = std::move(*current);
    }
    return NetStatus::Ok;
}

NetStatus LinuxNetworkInfo::readNetworkParameters(NetworkParameters& params) {
    params = NetworkParameters{};
    std::vector<std::string> servers;
    if (const NetStatus status = readDnsServers(servers); status != NetStatus::Ok) {
        return status;
    }
    params.hostName = hostName();
    params.domainName = resolvConf_.domain().empty() ? systemDomainName() : resolvConf_.domain();
    params.dnsServers = std::move(servers);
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
