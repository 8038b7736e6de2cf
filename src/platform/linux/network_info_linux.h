#pragma once
// The machine's network information as the kernel tells it: the adapters with their usable
// addresses and the interfaces with their 64-bit byte counters from the kernel's routing
// tables, and the resolver's name servers from resolv.conf. The loopback interface is left out
// of both tables. A failed read answers the C library's error number as its code.
//
// An adapter's addresses count only while its link has carrier: a static address stays on an
// interface whose cable is unplugged, and such an adapter answers "0.0.0.0" like one without
// any. Its IPv6 addresses count when they are global and no longer being checked for
// duplicates; link-local ones never do.

#include <cstdint>
#include <functional>
#include <memory>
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
    enum class Kind { Other, IPv4, Link, IPv6 };

    std::string name;  // may carry an address label: "eth0:1"
    std::uint32_t index = 0;
    unsigned flags = 0;  // IFF_ bits of the interface
    Kind kind = Kind::Other;
    NetAddress ipv4;                            // for Kind::IPv4
    std::vector<std::uint8_t> hardwareAddress;  // for Kind::Link; may be empty
    std::uint64_t inOctets = 0;                 // for Kind::Link: bytes received
    std::uint64_t outOctets = 0;                // for Kind::Link: bytes sent
    NetAddress ipv6{};                          // for Kind::IPv6: the mask is the prefix length
    unsigned scope = 0;                         // of an address: RT_SCOPE_ (0 is global)
    std::uint32_t addressFlags = 0;             // of an address: IFA_F_ bits
};

enum class KernelListing { LinksOnly, LinksAndAddresses };

// Fills the entries: every link in the kernel's order, then (when asked) every address;
// answers 0 or an error number and leaves no entries on failure.
using InterfaceAddressLister =
    std::function<int(std::vector<InterfaceAddressEntry>&, KernelListing)>;

class RouteSocket;
class RouteChangeWatch;

// The kernel's own tables, read over a routing netlink socket kept open. A table is dumped
// again only when the kernel told of a change since its last dump. The links' byte counters
// change without notice: a list of the links alone reads them afresh from the kernel's
// statistics table. The notices are looked at by every list except a list of the links alone
// that follows a full one.
class KernelInterfaceReader {
  public:
    KernelInterfaceReader();
    ~KernelInterfaceReader();
    KernelInterfaceReader(const KernelInterfaceReader&) = delete;
    KernelInterfaceReader& operator=(const KernelInterfaceReader&) = delete;

    int list(std::vector<InterfaceAddressEntry>& entries, KernelListing listing);

    // The socket on which the kernel's link and address notices arrive (readable when one
    // came), or -1 where there is none; the next list dumps the tables again after
    // takeNotices() answered true.
    int noticeDescriptor() const;
    bool takeNotices();

  private:
    int readCounters();

    std::unique_ptr<RouteChangeWatch> watch_;
    std::unique_ptr<RouteSocket> socket_;
    std::vector<InterfaceAddressEntry> links_;
    std::vector<InterfaceAddressEntry> addresses_;  // without their links' flags
    bool linksValid_ = false;
    bool addressesValid_ = false;
    bool statisticsTable_ = true;          // the kernel answers for its statistics table
    bool noticesTakenByFullList_ = false;  // the last list was a full one
};

// The kernel's own tables, read once over a socket of its own.
int listKernelInterfaces(std::vector<InterfaceAddressEntry>& entries, KernelListing listing);

// Where the local caching resolver's current servers come from when resolv.conf names only its
// stub address.
class DnsServerSource {
  public:
    virtual ~DnsServerSource() = default;
    // The servers the resolver uses now, in its order; none when it cannot be asked.
    virtual std::optional<std::vector<std::string>> currentServers() = 0;
};

// What stat() tells of a file that shows it changed: where it is, its size, its times.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A resolver file (resolv.conf's format) parsed at the first read and again only when stat()
// tells that it changed, so a poll every second costs one stat().
class ResolverFile {
  public:
    explicit ResolverFile(std::string path) : path_(std::move(path)) {}

    // Answers 0 or the error number; a missing file names no servers and no domain.
    int read();
    // The "nameserver" addresses, IPv4 and IPv6 (with its "%zone" when given), in file order.
    const std::vector<std::string>& servers() const { return servers_; }
    // The first word of the last "domain" or "search" line.
    const std::string& domain() const { return domain_; }

  private:
    std::string path_;
    std::optional<FileStamp> stamp_;  // what stat() told at the last parse
    std::vector<std::string> servers_;
    std::string domain_;
};

// The name users know an adapter by when it carries a dial-up connection (the connection's
// entry name), or none.
using DialupConnectionNamer = std::function<std::optional<std::string>(const AdapterInfo&)>;

class LinuxNetworkInfo final : public NetworkInfo {
  public:
    // Without a lister, the kernel's tables through a reader of its own.
    explicit LinuxNetworkInfo(LinuxNetworkPaths paths = {}, InterfaceAddressLister lister = {});

    // An adapter that carries a dial-up connection is described by the connection's name, the
    // way a dial-up adapter is named in the adapter list; every other one by its interface name.
    void nameDialupAdapters(DialupConnectionNamer namer) { namer_ = std::move(namer); }
    // Where resolv.conf names only the caching resolver's stub, the servers are the ones it
    // answers; its upstream file stands in when it gives no answer (or no source is set).
    void askStubResolver(DnsServerSource* source) { stubResolver_ = source; }
    // The reader of the kernel's tables, or none where a lister was given.
    KernelInterfaceReader* kernelReader() const { return kernel_.get(); }
    // The resolver files read for the name servers.
    std::vector<std::string> resolverFiles() const {
        return {paths_.resolvConf, paths_.resolvedConf};
    }

    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override;
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override;
    NetStatus readNetworkParameters(NetworkParameters& params) override;
    // The servers without the host and domain names, which would cost two more system calls.
    NetStatus readDnsServers(std::vector<std::string>& servers) override;
    std::string errorText(NetStatus status) const override;

  private:
    LinuxNetworkPaths paths_;
    std::shared_ptr<KernelInterfaceReader> kernel_;
    InterfaceAddressLister lister_;
    DialupConnectionNamer namer_;
    DnsServerSource* stubResolver_ = nullptr;
    ResolverFile resolvConf_;
    ResolverFile resolvedConf_;
};

}  // namespace kestro::linux_backend
