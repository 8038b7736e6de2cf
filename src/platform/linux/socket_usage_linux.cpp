#include "platform/linux/socket_usage_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/apps/application_name.h"
#include "core/apps/peer_scope.h"

namespace kestro::linux_backend {
namespace {

constexpr std::size_t kReceiveBufferSize = 64 * 1024;
// A look that finds the machine's TCP statistics unchanged reuses the connections of the last
// dump; a dump is made at least at every kLooksPerDump-th look all the same.
constexpr int kLooksPerDump = 6;
// Looks in a row at which the owner of one of the user's sockets is looked for before the
// socket is taken as owned by no application of theirs.
constexpr int kOwnerLooks = 3;
// Room in the kernel for the closing notices between two looks.
constexpr int kNoticeBufferSize = 4 * 1024 * 1024;

// The states of a connection that has a full socket with counters: not listening, not a
// half-open request, not the time-wait remnant of a closed one.
constexpr std::uint32_t kCountedStates = (1u << 1) |  // established
                                         (1u << 2) |  // SYN sent
                                         (1u << 4) |  // FIN wait 1
                                         (1u << 5) |  // FIN wait 2
                                         (1u << 7) |  // close
                                         (1u << 8) |  // close wait
                                         (1u << 9) |  // last ACK
                                         (1u << 11);  // closing

struct DiagSocket {
    SocketCounters counters;
    std::uint32_t uid = 0;
    std::uint32_t inode = 0;
};

// The kernel numbers its sockets afresh at each boot. A socket's cookie is its number mixed
// with a value of this boot (from the boot's random id), so that a connection counted before a
// reboot never stands for one of a later boot.
std::uint64_t bootSalt();

std::uint64_t cookieOf(const inet_diag_sockid& id) {
    static const std::uint64_t salt = bootSalt();
    return (std::uint64_t{id.idiag_cookie[0]} | (std::uint64_t{id.idiag_cookie[1]} << 32)) ^ salt;
}

PeerScope scopeOf(const inet_diag_msg& message) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.id.idiag_dst);
    const std::size_t size = message.idiag_family == AF_INET6 ? 16 : 4;
    return peerScope(std::span<const std::uint8_t>(bytes, size));
}

// The socket a dump or notice message describes; false when it carries no byte counters.
bool readDiagMessage(const nlmsghdr& header, DiagSocket& socket) {
    if (header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        return false;
    }
    const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(&header));
    socket.counters.cookie = cookieOf(message->id);
    socket.counters.scope = scopeOf(*message);
    socket.uid = message->idiag_uid;
    socket.inode = message->idiag_inode;
    auto length = static_cast<int>(header.nlmsg_len - NLMSG_LENGTH(sizeof *message));
    constexpr std::size_t kCountersEnd = offsetof(tcp_info, tcpi_bytes_received) + sizeof(__u64);
    for (auto* attribute = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(message) +
                                                           NLMSG_ALIGN(sizeof *message));
         RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type != INET_DIAG_INFO || RTA_PAYLOAD(attribute) < kCountersEnd) {
            continue;
        }
        tcp_info info{};
        std::memcpy(&info, RTA_DATA(attribute),
                    std::min(sizeof info, std::size_t{RTA_PAYLOAD(attribute)}));
        socket.counters.received = info.tcpi_bytes_received;
        socket.counters.sent = info.tcpi_bytes_acked;
        return true;
    }
    return false;
}

class NetlinkSocket {
  public:
    explicit NetlinkSocket(int flags)
        : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | flags, NETLINK_SOCK_DIAG)),
          error_(fd_ < 0 ? errno : 0) {}
    ~NetlinkSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }

  private:
    int fd_;
    int error_;
};

ssize_t receiveInto(int fd, std::vector<char>& buffer) {
    for (;;) {
        const ssize_t length = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (length >= 0 || errno != EINTR) {
            return length;
        }
    }
}

// Hands each message of one received datagram to `each`; answers 0, an error number, or -1 at
// the end of a dump.
int walkMessages(const std::vector<char>& buffer, std::size_t length, std::uint32_t sequence,
                 const std::function<void(const nlmsghdr&)>& each) {
    auto remaining = static_cast<unsigned>(length);
    for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data());
         NLMSG_OK(header, remaining); header = NLMSG_NEXT(header, remaining)) {
        if (sequence != 0 && header->nlmsg_seq != sequence) {
            continue;
        }
        if (header->nlmsg_type == NLMSG_DONE) {
            return -1;
        }
        if (header->nlmsg_type == NLMSG_ERROR) {
            const auto* failure = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            return failure->error != 0 ? -failure->error : EIO;
        }
        each(*header);
    }
    return 0;
}

std::string errorText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// A small file of /proc read whole (its size is not known before it is read).
std::string procText(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    std::array<char, 4096> chunk{};
    for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;) {
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// FNV-1a over the boot's id; 0 when the kernel gives none.
std::uint64_t bootSalt() {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const std::string id = procText("/proc/sys/kernel/random/boot_id");
    if (id.empty()) {
        return 0;
    }
    for (const char c : id) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

std::string linkTarget(const std::string& path) {
    std::array<char, 4096> target{};
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string applicationOfProcess(const std::string& processFolder) {
    return applicationName(procText(processFolder + "/cgroup"), linkTarget(processFolder + "/exe"));
}

// The socket inode a descriptor link names ("socket:[12345]"), or 0.
std::uint32_t socketInodeOf(std::string_view target) {
    constexpr std::string_view kPrefix = "socket:[";
    if (!target.starts_with(kPrefix) || !target.ends_with(']')) {
        return 0;
    }
    std::uint32_t inode = 0;
    for (const char c : target.substr(kPrefix.size(), target.size() - kPrefix.size() - 1)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        inode = inode * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return inode;
}

bool isProcessFolder(const char* name) {
    return name[0] >= '1' && name[0] <= '9' &&
           std::string_view(name).find_first_not_of("0123456789") == std::string_view::npos;
}

// The applications that hold the sockets of `wanted` among the processes of `uid`.
std::unordered_map<std::uint32_t, std::string> ownersOf(
    const std::unordered_set<std::uint32_t>& wanted, uid_t uid) {
    std::unordered_map<std::uint32_t, std::string> owners;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return owners;
    }
    while (const dirent* entry = ::readdir(proc)) {
        struct stat status {};
        if (!isProcessFolder(entry->d_name) ||
            ::fstatat(::dirfd(proc), entry->d_name, &status, 0) != 0 || status.st_uid != uid) {
            continue;
        }
        const std::string folder = std::string("/proc/") + entry->d_name;
        DIR* fds = ::opendir((folder + "/fd").c_str());
        if (fds == nullptr) {
            continue;
        }
        std::string application;
        while (const dirent* fd = ::readdir(fds)) {
            const std::uint32_t inode = socketInodeOf(linkTarget(folder + "/fd/" + fd->d_name));
            if (inode == 0 || !wanted.contains(inode) || owners.contains(inode)) {
                continue;
            }
            if (application.empty()) {
                application = applicationOfProcess(folder);
            }
            owners.emplace(inode, application);
        }
        ::closedir(fds);
        if (owners.size() == wanted.size()) {
            break;
        }
    }
    ::closedir(proc);
    return owners;
}

}  // namespace

class LinuxSocketUsage::Kernel {
  public:
    Kernel() : dump_(0), notices_(SOCK_NONBLOCK), buffer_(kReceiveBufferSize), uid_(::geteuid()) {
        if (dump_.error() != 0) {
            failure_ = errorText("the socket diagnostics cannot be opened", dump_.error());
        } else if (const int error = listenToClosings(); error != 0) {
            failure_ = errorText("the notices of closed connections are not heard", error);
        }
    }

    bool sample(SocketSample& sample) {
        sample.open.clear();
        sample.closed.clear();
        if (dump_.error() != 0) {
            return false;
        }
        sample.closed.swap(heldClosings_);
        const bool noticesComplete = drainClosings(sample.closed);
        std::string statistics = tcpStatistics();
        if (lastDumpHolds(statistics, noticesComplete && sample.closed.empty())) {
            ++looksSinceDump_;
            sample.open = lastOpen_;
            return true;
        }
        if (const int error = dumpOpen(sample.open); error != 0) {
            failure_ = errorText("the connections cannot be read", error);
            heldClosings_.swap(sample.closed);  // told with the next look that works
            lastStatistics_.clear();
            return false;
        }
        lastStatistics_ = std::move(statistics);
        return true;
    }

    const std::string& failure() const { return failure_; }
    std::uint64_t dumps() const { return dumps_; }

  private:
    // Whether the connections are as the last dump found them: the kernel's TCP statistics are
    // the same, no closing was heard (nor may one have been missed), no owner is still looked
    // for, and the last dump is less than kLooksPerDump looks old.
    bool lastDumpHolds(const std::string& statistics, bool noClosings) const {
        return noClosings && ownerLooks_.empty() && !statistics.empty() &&
               statistics == lastStatistics_ && looksSinceDump_ + 1 < kLooksPerDump;
    }

    // The connections open now with their owners named; they are kept for the looks that
    // reuse them.
    int dumpOpen(std::vector<SocketCounters>& sample) {
        std::vector<DiagSocket> open;
        if (const int error = dump(open); error != 0) {
            return error;
        }
        ++dumps_;
        looksSinceDump_ = 0;
        forgetOwnersNotIn(open);
        nameOwners(open);
        for (DiagSocket& socket : open) {
            sample.push_back(std::move(socket.counters));
        }
        lastOpen_ = sample;
        return 0;
    }

    int listenToClosings() {
        if (notices_.error() != 0) {
            return notices_.error();
        }
        ::setsockopt(notices_.fd(), SOL_SOCKET, SO_RCVBUF, &kNoticeBufferSize,
                     sizeof kNoticeBufferSize);
        // The kernel sends its notices from port 0 and skips every listener whose own port is
        // the sender's: an unbound socket (port 0) would hear none. Binding to port 0 has the
        // kernel give the socket a port of its own.
        sockaddr_nl self{};
        self.nl_family = AF_NETLINK;
        if (::bind(notices_.fd(), reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0) {
            return errno;
        }
        for (const int group : {SKNLGRP_INET_TCP_DESTROY, SKNLGRP_INET6_TCP_DESTROY}) {
            if (::setsockopt(notices_.fd(), SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group,
                             sizeof group) != 0) {
                return errno;
            }
        }
        listening_ = true;
        return 0;
    }

    // The TCP sockets of both families in one walk through the kernel's tables (the walk
    // costs the same for few sockets as for many): the older request of the socket
    // diagnostics, which the kernel answers with IPv4 and IPv6 sockets alike.
    int dump(std::vector<DiagSocket>& sockets) {
        struct {
            nlmsghdr header;
            inet_diag_req request;
        } message{};
        message.header.nlmsg_len = sizeof message;
        message.header.nlmsg_type = TCPDIAG_GETSOCK;
        message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        message.header.nlmsg_seq = ++sequence_;
        message.request.idiag_family = AF_INET;
        message.request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
        message.request.idiag_states = kCountedStates;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(dump_.fd(), &message, sizeof message, 0,
                     reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
            return errno;
        }
        const auto each = [&sockets](const nlmsghdr& header) {
            DiagSocket socket;
            if (header.nlmsg_type == TCPDIAG_GETSOCK && readDiagMessage(header, socket)) {
                sockets.push_back(std::move(socket));
            }
        };
        for (;;) {
            const ssize_t length = receiveInto(dump_.fd(), buffer_);
            if (length < 0) {
                return errno;
            }
            const int walked =
                walkMessages(buffer_, static_cast<std::size_t>(length), sequence_, each);
            if (walked != 0) {
                return walked < 0 ? 0 : walked;
            }
        }
    }

    // The kernel's TCP statistics of this network namespace (segments in and out, resent,
    // connections opened and reset...), as one line; empty when they cannot be read. While the
    // line stays the same, no segment was sent or received: no connection's counters grew, and
    // none was made. A connection that ends without a segment (after its resends gave up) is
    // told by its closing notice.
    static std::string tcpStatistics() {
        const std::string snmp = procText("/proc/thread-self/net/snmp");
        const std::size_t header = snmp.find("Tcp:");
        const std::size_t values = snmp.find("Tcp:", header + 1);
        if (header == std::string::npos || values == std::string::npos) {
            return {};
        }
        return snmp.substr(values, snmp.find('\n', values) - values);
    }

    // The owner of each of the user's sockets, looked up in the processes until found. A
    // socket whose owner is not found yet is left out of the look: its process may have let go
    // of it between the dump and the walk through the processes, and when it closes before the
    // next look, the notice of its closing counts it whole. After kOwnerLooks looks it is taken
    // as owned by none of the user's applications (a process whose descriptors cannot be read).
    void nameOwners(std::vector<DiagSocket>& sockets) {
        std::unordered_set<std::uint32_t> unknown;
        for (const DiagSocket& socket : sockets) {
            if (needsOwner(socket) && !owners_.contains(socket.counters.cookie)) {
                unknown.insert(socket.inode);
            }
        }
        const auto found =
            unknown.empty() ? decltype(ownersOf(unknown, uid_)){} : ownersOf(unknown, uid_);
        std::erase_if(sockets, [this, &found](DiagSocket& socket) {
            if (!needsOwner(socket)) {
                return false;
            }
            const std::uint64_t cookie = socket.counters.cookie;
            if (!owners_.contains(cookie)) {
                const auto owner = found.find(socket.inode);
                if (owner != found.end()) {
                    owners_.emplace(cookie, owner->second);
                } else if (++ownerLooks_[cookie] >= kOwnerLooks) {
                    owners_.emplace(cookie, std::string());
                } else {
                    return true;
                }
                ownerLooks_.erase(cookie);
            }
            socket.counters.application = owners_.at(cookie);
            return false;
        });
    }

    bool needsOwner(const DiagSocket& socket) const {
        return socket.uid == uid_ && socket.inode != 0 &&
               socket.counters.scope != PeerScope::Loopback;
    }

    // The notices that came since the last look; false when some may be missing (they are not
    // heard, or the kernel dropped some while its room for them was full).
    bool drainClosings(std::vector<SocketCounters>& closed) {
        if (!listening_) {
            return false;
        }
        bool complete = true;
        const auto each = [&closed](const nlmsghdr& header) {
            DiagSocket socket;
            if (readDiagMessage(header, socket)) {
                closed.push_back(std::move(socket.counters));
            }
        };
        for (;;) {
            const ssize_t length = receiveInto(notices_.fd(), buffer_);
            if (length < 0 && errno == ENOBUFS) {
                complete = false;
                continue;  // notices were lost while the buffer was full; read on
            }
            if (length <= 0) {
                return complete;
            }
            walkMessages(buffer_, static_cast<std::size_t>(length), 0, each);
        }
    }

    void forgetOwnersNotIn(const std::vector<DiagSocket>& open) {
        std::unordered_set<std::uint64_t> present;
        present.reserve(open.size());
        for (const DiagSocket& socket : open) {
            present.insert(socket.counters.cookie);
        }
        std::erase_if(owners_,
                      [&present](const auto& entry) { return !present.contains(entry.first); });
        std::erase_if(ownerLooks_,
                      [&present](const auto& entry) { return !present.contains(entry.first); });
    }

    NetlinkSocket dump_;
    NetlinkSocket notices_;
    bool listening_ = false;
    std::vector<char> buffer_;
    std::uint32_t sequence_ = 0;
    uid_t uid_;
    std::unordered_map<std::uint64_t, std::string> owners_;  // by socket cookie
    std::unordered_map<std::uint64_t, int> ownerLooks_;      // looks without an owner found
    std::vector<SocketCounters> lastOpen_;  // the connections of the last dump, their owners named
    std::vector<SocketCounters> heldClosings_;  // heard before a dump that failed
    std::string lastStatistics_;                // the TCP statistics read before the last dump
    int looksSinceDump_ = 0;
    std::uint64_t dumps_ = 0;
    std::string failure_;
};

LinuxSocketUsage::LinuxSocketUsage() : kernel_(std::make_unique<Kernel>()) {}
LinuxSocketUsage::~LinuxSocketUsage() = default;

bool LinuxSocketUsage::sample(SocketSample& sample) {
    return kernel_->sample(sample);
}

const std::string& LinuxSocketUsage::failure() const {
    return kernel_->failure();
}

std::uint64_t LinuxSocketUsage::dumps() const {
    return kernel_->dumps();
}

}  // namespace kestro::linux_backend
