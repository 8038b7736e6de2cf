/*
 * Keeps counters per connection, keyed by socket cookie, and turns the growth each look sees into
 * totals per day and per application in pending_. Each look counts open connections, then closing
 * notices, then drops connections unseen too long, so a notice that arrives one look late still
 * finds its connection. connections and remember carry the known counters across runs;
 * otherTraffic derives what the adapters moved beyond the applications.
 */
#include "core/apps/app_usage_tally.h"

#include <algorithm>

namespace kestro {
namespace {

// Clamped growth: growth(8, 5) is 3, and growth(5, 8) is 0 rather than a wrapped value.
std::uint64_t growth(std::uint64_t now, std::uint64_t before) {
    return now > before ? now - before : 0;
}

}  // namespace

void AppUsageTally::add(const SocketSample& sample, std::int64_t day) {
    ++look_;
    for (const SocketCounters& socket : sample.open) {
        addOpen(socket, day);
    }
    for (const SocketCounters& socket : sample.closed) {
        addClosed(socket, day);
    }
    dropUnseen();
}

void AppUsageTally::addOpen(const SocketCounters& socket, std::int64_t day) {
    if (socket.scope == PeerScope::Loopback) {
        return;
    }
    // A new cookie starts at zero counters, so all its bytes count at once; its application is set
    // at first sight and kept.
    Known& known = known_.try_emplace(socket.cookie).first->second;
    if (known.application.empty()) {
        known.application = socket.application;
    }
    count(day, known.application, socket.scope, growth(socket.received, known.received),
          growth(socket.sent, known.sent));
    // Keeping the maximum means a lower reading never lowers the baseline, so bytes already
    // counted are not counted again.
    known.received = std::max(known.received, socket.received);
    known.sent = std::max(known.sent, socket.sent);
    known.lastLook = look_;
}

void AppUsageTally::addClosed(const SocketCounters& socket, std::int64_t day) {
    if (socket.scope == PeerScope::Loopback) {
        return;
    }
    const auto at = known_.find(socket.cookie);
    if (at == known_.end()) {
        count(day, kClosedBeforeSeen, socket.scope, socket.received, socket.sent);
        return;
    }
    count(day, at->second.application, socket.scope, growth(socket.received, at->second.received),
          growth(socket.sent, at->second.sent));
    // Once closed, the connection is erased, so its cookie carries no baseline into later looks.
    known_.erase(at);
}

void AppUsageTally::count(std::int64_t day, const std::string& application, PeerScope scope,
                          std::uint64_t received, std::uint64_t sent) {
    // No row is made for an unnamed owner or for zero growth.
    if (application.empty() || (received == 0 && sent == 0)) {
        return;
    }
    AppTraffic& traffic = pending_[AppDay{day, application}];
    traffic.downloaded += received;
    traffic.uploaded += sent;
    if (scope == PeerScope::Local) {
        traffic.localDownloaded += received;
        traffic.localUploaded += sent;
    }
}

// A connection gone from the look is kept known through one more look: the kernel sends the
// notice of its closing a moment after the socket leaves the dump, so it may come with the next
// look. Gone for two looks without a notice (the notice was lost), it is forgotten: its last
// bytes are not known.
void AppUsageTally::dropUnseen() {
    // Example: a connection last seen in look 5 survives look 6 and is erased in look 7.
    std::erase_if(known_, [this](const auto& entry) { return entry.second.lastLook + 1 < look_; });
}

std::vector<CountedConnection> AppUsageTally::connections() const {
    std::vector<CountedConnection> counted;
    counted.reserve(known_.size());
    for (const auto& [cookie, known] : known_) {
        counted.push_back({cookie, known.received, known.sent, known.application});
    }
    return counted;
}

void AppUsageTally::remember(const std::vector<CountedConnection>& connections) {
    for (const CountedConnection& connection : connections) {
        // Stamped with the current look, so dropUnseen treats it as just seen; a cookie already
        // known is overwritten.
        known_[connection.cookie] = {.received = connection.received,
                                     .sent = connection.sent,
                                     .application = connection.application,
                                     .lastLook = look_};
    }
}

std::vector<AppDayUsage> AppUsageTally::pending() const {
    std::vector<AppDayUsage> rows;
    rows.reserve(pending_.size());
    for (const auto& [key, traffic] : pending_) {
        rows.push_back({key, traffic});
    }
    return rows;
}

AppTraffic otherTraffic(std::uint64_t adapterDownloaded, std::uint64_t adapterUploaded,
                        const AppTraffic& attributed) {
    return {.downloaded = growth(adapterDownloaded, attributed.downloaded),
            .uploaded = growth(adapterUploaded, attributed.uploaded)};
}

}  // namespace kestro
