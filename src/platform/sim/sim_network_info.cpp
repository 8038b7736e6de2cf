/*
 * Answers network reads from a fixed script, measured against the program's clock. Each read turns
 * the clock's time into whole seconds since construction. statusAt then checks the outages for
 * that second: during one, every read fails and returns no rows. Otherwise each adapter whose
 * up-span covers the second becomes an adapter row or an interface row. Interface rows carry byte
 * counters grown linearly from the moment the adapter came up.
 */
#include "platform/sim/sim_network_info.h"

#include <algorithm>
#include <chrono>

namespace kestro::sim {

namespace {

constexpr std::uint64_t kGiB = 1ULL << 30;

// Counts seconds from the civil date plus the time of day, so only the difference between two
// results matters; a run across midnight or a month end still differs by the real number of
// seconds.
long secondsOf(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} /
                       std::chrono::day{static_cast<unsigned>(t.day)}};
    return static_cast<long>(day.time_since_epoch().count()) * 86400L + t.hour * 3600L +
           t.minute * 60L + t.second;
}

bool isUp(const SimAdapter& adapter, long second) {
    // The span is half-open: with upAt 10 and downAt 130 the adapter answers at seconds 10 through
    // 129, and not at 130.
    return second >= adapter.upAt && (!adapter.downAt || second < *adapter.downAt);
}

std::uint64_t grown(std::uint64_t atUp, std::uint64_t perSecond, long secondsUp) {
    return atUp + perSecond * static_cast<std::uint64_t>(secondsUp);
}

AdapterInfo adapterRow(const SimAdapter& adapter) {
    AdapterInfo row{adapter.name, adapter.name, adapter.hardwareAddress, adapter.index,
                    adapter.addresses};
    // Every row carries at least one address pair, so the demo's wlan0 gets the zero pair here.
    if (row.addresses.empty()) {
        row.addresses.push_back({"0.0.0.0", "0.0.0.0"});
    }
    return row;
}

InterfaceInfo interfaceRow(const SimAdapter& adapter, long second) {
    // This is only reached for adapters that are up, so secondsUp is never negative. For the demo
    // ppp0 at second 70: 60 seconds up, so in is 0 + 6000 × 60 = 360000 and out is 60000.
    const long secondsUp = second - adapter.upAt;
    return {adapter.index, adapter.name,
            grown(adapter.inOctetsAtUp, adapter.inPerSecond, secondsUp),
            grown(adapter.outOctetsAtUp, adapter.outPerSecond, secondsUp)};
}

}  // namespace

SimNetworkScript demoNetworkScript() {
    SimNetworkScript script;
    // The positional fields follow SimAdapter's order: name, index, addresses, hardware address,
    // upAt, downAt, the two counters at up, then the two rates. So eth0 starts at 5 GiB in and 1
    // GiB out and grows by 50000 and 8000 bytes a second.
    script.adapters.push_back({"eth0",
                               2,
                               {{"192.168.1.20", "255.255.255.0"}},
                               {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01},
                               0,
                               std::nullopt,
                               5 * kGiB,
                               kGiB,
                               50'000,
                               8'000});
    script.adapters.push_back(
        {"ppp0", 5, {{"10.64.0.2", "255.255.255.255"}}, {}, 10, 130, 0, 0, 6'000, 1'000});
    script.adapters.push_back(
        {"wlan0", 3, {}, {0x02, 0x00, 0x5E, 0x10, 0x00, 0x02}, 0, std::nullopt, 0, 0, 0, 0});
    script.params = {"kestro-demo", "home.example", {"192.168.1.1"}};
    return script;
}

SimNetworkInfo::SimNetworkInfo(const Clock& clock, SimNetworkScript script)
    : clock_(clock), script_(std::move(script)), start_(clock.now()) {}

NetStatus SimNetworkInfo::readAdapters(std::vector<AdapterInfo>& rows) {
    rows.clear();
    // The second is taken once, so the rows and the returned status agree even if the clock ticks
    // during the read.
    const long second = secondsSinceStart();
    for (const SimAdapter* adapter : answeringAt(second)) {
        rows.push_back(adapterRow(*adapter));
    }
    return statusAt(second);
}

NetStatus SimNetworkInfo::readInterfaces(std::vector<InterfaceInfo>& rows) {
    rows.clear();
    const long second = secondsSinceStart();
    for (const SimAdapter* adapter : answeringAt(second)) {
        rows.push_back(interfaceRow(*adapter, second));
    }
    // Interface rows come out by ascending index, while adapter rows keep script order: the demo's
    // indexes 2, 5, 3 read back as 2, 3, 5.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });
    return statusAt(second);
}

NetStatus SimNetworkInfo::readNetworkParameters(NetworkParameters& params) {
    const NetStatus status = statusAt(secondsSinceStart());
    // A failed read resets the caller's parameters to defaults instead of giving the scripted
    // ones.
    params = status == NetStatus::Ok ? script_.params : NetworkParameters{};
    return status;
}

std::string SimNetworkInfo::errorText(NetStatus status) const {
    return "The scripted network answered error " +
           std::to_string(static_cast<std::uint32_t>(status)) + ".";
}

long SimNetworkInfo::secondsSinceStart() const {
    // The clamp stops a clock set back before the start from giving negative seconds; such reads
    // behave like second 0.
    return std::max(0L, secondsOf(clock_.now()) - secondsOf(start_));
}

std::vector<const SimAdapter*> SimNetworkInfo::answeringAt(long second) const {
    std::vector<const SimAdapter*> up;
    for (const SimAdapter& adapter : script_.adapters) {
        if (statusAt(second) == NetStatus::Ok && isUp(adapter, second)) {
            up.push_back(&adapter);
        }
    }
    return up;
}

NetStatus SimNetworkInfo::statusAt(long second) const {
    for (const SimOutage& outage : script_.outages) {
        // When outages overlap, the first one in the list that covers the second wins.
        if (second >= outage.from && second < outage.until) {
            return outage.status;
        }
    }
    return NetStatus::Ok;
}

}  // namespace kestro::sim
