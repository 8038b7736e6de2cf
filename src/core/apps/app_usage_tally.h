#pragma once
// Turns successive looks at the connections into bytes per application per day. The kernel's
// counters only grow, so each connection counts what it moved since it was last seen; one seen
// for the first time counts all its bytes once; one that closed counts its final counters from
// the kernel's notice, under the application it was seen with, or, when it was never seen
// open, under "(closed before seen)". Loopback connections never reach an adapter and are not
// counted; connections without a known owner are left to "Other traffic".

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ports/app_traffic.h"
#include "core/ports/socket_usage.h"

namespace kestro {

class AppUsageTally {
  public:
    // Counts a look taken on `day` (days since 1970/01/01).
    void add(const SocketSample& sample, std::int64_t day);

    // What was counted and not yet dropped, in (day, application) order.
    std::vector<AppDayUsage> pending() const;
    bool hasPending() const { return !pending_.empty(); }
    // Drops what was counted (it was written, or is to be forgotten); the connections stay
    // known, so their bytes so far are never counted again.
    void forgetPending() { pending_.clear(); }

    std::size_t knownConnections() const { return known_.size(); }
    // The connections known, as far as their bytes were counted.
    std::vector<CountedConnection> connections() const;
    // Takes connections counted before (by an earlier run of the program) as known: only what
    // they move from now on counts.
    void remember(const std::vector<CountedConnection>& connections);

  private:
    struct Known {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        std::string application;
        std::uint64_t lastLook = 0;
    };

    void addOpen(const SocketCounters& socket, std::int64_t day);
    void addClosed(const SocketCounters& socket, std::int64_t day);
    void count(std::int64_t day, const std::string& application, PeerScope scope,
               std::uint64_t received, std::uint64_t sent);
    void dropUnseen();

    std::unordered_map<std::uint64_t, Known> known_;  // by socket cookie
    std::map<AppDay, AppTraffic> pending_;
    std::uint64_t look_ = 0;
};

// The adapters' bytes of one day that no application accounts for: what the adapters counted
// less the applications' sum, never below zero.
AppTraffic otherTraffic(std::uint64_t adapterDownloaded, std::uint64_t adapterUploaded,
                        const AppTraffic& attributed);

}  // namespace kestro
