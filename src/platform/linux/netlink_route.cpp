// The kernel's interface and address tables read over a routing netlink socket: a dump of the
// links (index, name, flags, hardware address, 64-bit byte counters) and a dump of the IPv4 and
// IPv6 addresses. The socket stays open, and a second one listens to the kernel's notices of
// link and address changes: the tables are dumped again only when a notice came. The links'
// byte counters change without notice; between notices they come from the kernel's statistics
// table alone (an index and the counters an interface, without the rest of the link), so a
// steady poll costs one small dump.

#include <arpa/inet.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/linux/network_info_linux.h"

namespace kestro::linux_backend {

namespace {

constexpr std::size_t kReceiveBufferSize = 64 * 1024;

}  // namespace

class RouteSocket {
  public:
    RouteSocket()
        : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)),
          error_(fd_ < 0 ? errno : 0),
          buffer_(std::make_unique_for_overwrite<char[]>(kReceiveBufferSize)) {}
    ~RouteSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RouteSocket(const RouteSocket&) = delete;
    RouteSocket& operator=(const RouteSocket&) = delete;

    int error() const { return error_; }

    // Asks for a dump of one table (`body` says which part of it) and hands every message of
    // the answer to `each`; answers 0 or the error number.
    template <class Body>
    int dump(std::uint16_t type, const Body& body,
             const std::function<void(const nlmsghdr&)>& each) {
        if (const int error = request(type, body); error != 0) {
            return error;
        }
        for (;;) {
            const ssize_t length = receive();
            if (length < 0) {
                return errno;
            }
            int done = 0;
            if (const int error = walk(static_cast<std::size_t>(length), each, done); error != 0) {
                return error;
            }
            if (done != 0) {
                return 0;
            }
        }
    }

  private:
    template <class Body>
    int request(std::uint16_t type, const Body& body) {
        struct {
            nlmsghdr header;
            Body body;
        } message{};
        message.header.nlmsg_len = NLMSG_LENGTH(sizeof message.body);
        message.header.nlmsg_type = type;
        message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        message.header.nlmsg_seq = ++sequence_;
        message.body = body;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        const ssize_t sent = ::sendto(fd_, &message, message.header.nlmsg_len, 0,
                                      reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        return sent < 0 ? errno : 0;
    }

    ssize_t receive() {
        for (;;) {
            const ssize_t length = ::recv(fd_, buffer_.get(), kReceiveBufferSize, 0);
            if (length >= 0 || errno != EINTR) {
                return length;
            }
        }
    }

    // Answers 0 or the error number; `done` turns 1 at the end of the dump.
    int walk(std::size_t length, const std::function<void(const nlmsghdr&)>& each, int& done) {
        unsigned remaining = static_cast<unsigned>(length);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer_.get());
             NLMSG_OK(header, remaining); header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_seq != sequence_) {
                continue;
            }
            if (header->nlmsg_type == NLMSG_DONE) {
                done = 1;
                return 0;
            }
            if (header->nlmsg_type == NLMSG_ERROR) {
                const auto* failure = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
                return failure->error != 0 ? -failure->error : EIO;
            }
            each(*header);
        }
        return 0;
    }

    int fd_;
    int error_;
    std::uint32_t sequence_ = 0;
    std::unique_ptr<char[]> buffer_;  // written by the kernel before it is read; never cleared
};

// The kernel's notices of links and addresses that appeared, changed or went away.
class RouteChangeWatch {
  public:
    RouteChangeWatch() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
        sockaddr_nl groups{};
        groups.nl_family = AF_NETLINK;
        groups.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (fd_ >= 0 &&
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RouteChangeWatch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RouteChangeWatch(const RouteChangeWatch&) = delete;
    RouteChangeWatch& operator=(const RouteChangeWatch&) = delete;

    int descriptor() const { return fd_; }

    // Takes the notices that came now and keeps the word for the next somethingChanged();
    // answers whether any came (or may have been lost).
    bool takeNotices() {
        const bool came = drain();
        pending_ = pending_ || came;
        return came;
    }

    // Takes every notice that came; answers whether any came since the last answer, or
    // whether some may have been lost (the queue overflowed) or the watch does not work.
    bool somethingChanged() { return drain() || std::exchange(pending_, false); }

  private:
    bool drain() {
        if (fd_ < 0) {
            return true;
        }
        bool changed = false;
        char notice[4096];
        for (;;) {
            const ssize_t length = ::recv(fd_, notice, sizeof notice, MSG_DONTWAIT);
            if (length > 0) {
                changed = true;
            } else if (length < 0 && errno == EINTR) {
                continue;
            } else if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return changed;
            } else {
                return true;  // ENOBUFS: notices were lost; anything else: trust nothing
            }
        }
    }

    int fd_;
    bool pending_ = false;
};

namespace {

template <class Body>
const Body* bodyOf(const nlmsghdr& header) {
    return reinterpret_cast<const Body*>(reinterpret_cast<const char*>(&header) + NLMSG_HDRLEN);
}

template <class T>
T attributeValue(const rtattr* attribute) {
    T value{};
    std::memcpy(&value, RTA_DATA(attribute),
                std::min<std::size_t>(sizeof value, RTA_PAYLOAD(attribute)));
    return value;
}

std::string attributeText(const rtattr* attribute) {
    const auto* text = static_cast<const char*>(RTA_DATA(attribute));
    return std::string(text, ::strnlen(text, RTA_PAYLOAD(attribute)));
}

template <class Body, class Each>
void forEachAttribute(const nlmsghdr& header, const rtattr* first, Each each) {
    int remaining =
        static_cast<int>(header.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(sizeof(Body)));
    for (const rtattr* attribute = first; RTA_OK(attribute, remaining);
         attribute = RTA_NEXT(attribute, remaining)) {
        each(*attribute);
    }
}

InterfaceAddressEntry linkEntry(const nlmsghdr& header) {
    const auto* info = bodyOf<ifinfomsg>(header);
    InterfaceAddressEntry entry;
    entry.kind = InterfaceAddressEntry::Kind::Link;
    entry.index = static_cast<std::uint32_t>(info->ifi_index);
    entry.flags = info->ifi_flags;
    bool counted64 = false;
    forEachAttribute<ifinfomsg>(header, IFLA_RTA(info), [&](const rtattr& attribute) {
        switch (attribute.rta_type) {
            case IFLA_IFNAME:
                entry.name = attributeText(&attribute);
                break;
            case IFLA_ADDRESS: {
                const auto* bytes = static_cast<const std::uint8_t*>(RTA_DATA(&attribute));
                entry.hardwareAddress.assign(bytes, bytes + RTA_PAYLOAD(&attribute));
                break;
            }
            case IFLA_STATS64: {
                const auto stats = attributeValue<rtnl_link_stats64>(&attribute);
                entry.inOctets = stats.rx_bytes;
                entry.outOctets = stats.tx_bytes;
                counted64 = true;
                break;
            }
            case IFLA_STATS:
                if (!counted64) {
                    const auto stats = attributeValue<rtnl_link_stats>(&attribute);
                    entry.inOctets = stats.rx_bytes;
                    entry.outOctets = stats.tx_bytes;
                }
                break;
            default:
                break;
        }
    });
    return entry;
}

// One interface's 64-bit byte counters, from the kernel's statistics table.
struct LinkCounters {
    std::uint32_t index = 0;
    std::uint64_t inOctets = 0;
    std::uint64_t outOctets = 0;
};

LinkCounters countersEntry(const nlmsghdr& header) {
    const auto* info = bodyOf<if_stats_msg>(header);
    LinkCounters counters{info->ifindex};
    const auto* first = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(info) +
                                                        NLMSG_ALIGN(sizeof(if_stats_msg)));
    forEachAttribute<if_stats_msg>(header, first, [&](const rtattr& attribute) {
        if (attribute.rta_type == IFLA_STATS_LINK_64) {
            const auto stats = attributeValue<rtnl_link_stats64>(&attribute);
            counters.inOctets = stats.rx_bytes;
            counters.outOctets = stats.tx_bytes;
        }
    });
    return counters;
}

std::string dottedMask(unsigned prefixLength) {
    const std::uint32_t bits =
        prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(prefixLength, 32u));
    in_addr mask{htonl(bits)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &mask, text, sizeof text);
    return text;
}

std::string addressText(const rtattr& attribute, unsigned char family) {
    char text[INET6_ADDRSTRLEN] = {};
    if (family == AF_INET6) {
        const auto address = attributeValue<in6_addr>(&attribute);
        ::inet_ntop(AF_INET6, &address, text, sizeof text);
    } else {
        const auto address = attributeValue<in_addr>(&attribute);
        ::inet_ntop(AF_INET, &address, text, sizeof text);
    }
    return text;
}

// An IPv4 or IPv6 address of an interface; its name is the address label ("eth0:1") when it
// has one. An IPv6 address's mask is its prefix length.
InterfaceAddressEntry addressEntry(const nlmsghdr& header) {
    const auto* info = bodyOf<ifaddrmsg>(header);
    const unsigned char family = info->ifa_family;
    InterfaceAddressEntry entry;
    entry.kind =
        family == AF_INET6 ? InterfaceAddressEntry::Kind::IPv6 : InterfaceAddressEntry::Kind::IPv4;
    entry.index = info->ifa_index;
    entry.scope = info->ifa_scope;
    entry.addressFlags = info->ifa_flags;
    std::string local;
    std::string peer;
    forEachAttribute<ifaddrmsg>(header, IFA_RTA(info), [&](const rtattr& attribute) {
        if (attribute.rta_type == IFA_LOCAL) {
            local = addressText(attribute, family);
        } else if (attribute.rta_type == IFA_ADDRESS) {
            peer = addressText(attribute, family);
        } else if (attribute.rta_type == IFA_LABEL) {
            entry.name = attributeText(&attribute);
        } else if (attribute.rta_type == IFA_FLAGS) {
            entry.addressFlags = attributeValue<std::uint32_t>(&attribute);  // all 32 bits
        }
    });
    // On a point-to-point link the address is the local end, the other one is the peer's.
    NetAddress& address = family == AF_INET6 ? entry.ipv6 : entry.ipv4;
    address.address = local.empty() ? peer : local;
    address.mask =
        family == AF_INET6 ? std::to_string(info->ifa_prefixlen) : dottedMask(info->ifa_prefixlen);
    return entry;
}

// The address with its interface's flags, and its interface's name where it has no label.
InterfaceAddressEntry withLink(InterfaceAddressEntry entry,
                               const std::map<std::uint32_t, const InterfaceAddressEntry*>& links) {
    if (const auto link = links.find(entry.index); link != links.end()) {
        entry.flags = link->second->flags;
        if (entry.name.empty()) {
            entry.name = link->second->name;
        }
    }
    return entry;
}

}  // namespace

KernelInterfaceReader::KernelInterfaceReader()
    : watch_(std::make_unique<RouteChangeWatch>()), socket_(std::make_unique<RouteSocket>()) {}

KernelInterfaceReader::~KernelInterfaceReader() = default;

int KernelInterfaceReader::noticeDescriptor() const {
    return watch_->descriptor();
}

bool KernelInterfaceReader::takeNotices() {
    return watch_->takeNotices();
}

int KernelInterfaceReader::list(std::vector<InterfaceAddressEntry>& entries,
                                KernelListing listing) {
    entries.clear();
    // Notices taken before a dump: a change during the dump leaves a notice for the next list.
    // A poll lists the links alone right after a full list: that one has just taken the
    // notices, and what came since stays queued for the next list.
    const bool noticesJustTaken = noticesTakenByFullList_ && listing == KernelListing::LinksOnly;
    noticesTakenByFullList_ = listing == KernelListing::LinksAndAddresses;
    if (!noticesJustTaken && watch_->somethingChanged()) {
        linksValid_ = false;
        addressesValid_ = false;
    }
    int error = socket_->error();
    // The byte counters change without notice: a list of the links alone reads them afresh.
    if (error == 0 && linksValid_ && listing == KernelListing::LinksOnly) {
        error = readCounters();
    }
    if (error == 0 && !linksValid_) {
        links_.clear();
        error = socket_->dump(RTM_GETLINK, rtgenmsg{AF_UNSPEC}, [this](const nlmsghdr& header) {
            if (header.nlmsg_type == RTM_NEWLINK) {
                links_.push_back(linkEntry(header));
            }
        });
        linksValid_ = error == 0;
    }
    if (error == 0 && listing == KernelListing::LinksAndAddresses && !addressesValid_) {
        addresses_.clear();
        error = socket_->dump(RTM_GETADDR, rtgenmsg{AF_UNSPEC}, [this](const nlmsghdr& header) {
            const auto family = bodyOf<ifaddrmsg>(header)->ifa_family;
            if (header.nlmsg_type == RTM_NEWADDR && (family == AF_INET || family == AF_INET6)) {
                addresses_.push_back(addressEntry(header));
            }
        });
        addressesValid_ = error == 0;
    }
    if (error != 0) {
        // A dump that failed half-way may leave its rest in the socket: the next list starts
        // on a new one.
        socket_ = std::make_unique<RouteSocket>();
        linksValid_ = false;
        addressesValid_ = false;
        return error;
    }
    entries = links_;
    if (listing == KernelListing::LinksAndAddresses) {
        std::map<std::uint32_t, const InterfaceAddressEntry*> links;
        for (const InterfaceAddressEntry& link : links_) {
            links.emplace(link.index, &link);
        }
        for (const InterfaceAddressEntry& address : addresses_) {
            entries.push_back(withLink(address, links));
        }
    }
    return 0;
}

// The links' counters from the statistics table. Where it names other interfaces than the
// links table (a notice still on its way) or the kernel keeps none, the links are to be dumped
// whole instead.
int KernelInterfaceReader::readCounters() {
    if (!statisticsTable_) {
        linksValid_ = false;
        return 0;
    }
    if_stats_msg request{};
    request.family = AF_UNSPEC;
    request.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    std::vector<LinkCounters> counters;
    counters.reserve(links_.size());
    const int error = socket_->dump(RTM_GETSTATS, request, [&](const nlmsghdr& header) {
        if (header.nlmsg_type == RTM_NEWSTATS) {
            counters.push_back(countersEntry(header));
        }
    });
    if (error == EOPNOTSUPP || error == EINVAL) {
        statisticsTable_ = false;  // a kernel older than the table: whole links from now on
    }
    if (error != 0) {
        linksValid_ = false;
        return statisticsTable_ ? error : 0;
    }
    if (counters.size() != links_.size()) {
        linksValid_ = false;
        return 0;
    }
    for (const LinkCounters& count : counters) {
        const auto link = std::find_if(links_.begin(), links_.end(),
                                       [&](const auto& l) { return l.index == count.index; });
        if (link == links_.end()) {
            linksValid_ = false;
            return 0;
        }
        link->inOctets = count.inOctets;
        link->outOctets = count.outOctets;
    }
    return 0;
}

int listKernelInterfaces(std::vector<InterfaceAddressEntry>& entries, KernelListing listing) {
    KernelInterfaceReader reader;
    return reader.list(entries, listing);
}

}  // namespace kestro::linux_backend
