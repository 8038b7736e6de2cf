#pragma once
// One figure of use: the time online and the bytes moved in and out. It travels from the poll
// of an interface's counters through the records to the period's use that the caps measure and
// the history's days, hours and totals. Running counters read from an interface are the same
// figure counted since the interface came up; they know no time, so their seconds stay 0.

#include <cstdint>

namespace kestro {

struct Usage {
    std::int64_t seconds = 0;  // online time
    std::uint64_t downloaded = 0;
    std::uint64_t uploaded = 0;

    std::uint64_t bytes() const { return downloaded + uploaded; }
    void add(const Usage& other) {
        seconds += other.seconds;
        downloaded += other.downloaded;
        uploaded += other.uploaded;
    }
    friend bool operator==(const Usage&, const Usage&) = default;
};

// What running counters moved from `earlier` to `now`, figure by figure. A counter that went
// down was reset (a new connection): it moved its new value, never a wrap-around.
constexpr Usage counterGrowth(const Usage& earlier, const Usage& now) {
    const auto grew = [](auto before, auto after) {
        return after >= before ? after - before : after;
    };
    return {grew(earlier.seconds, now.seconds), grew(earlier.downloaded, now.downloaded),
            grew(earlier.uploaded, now.uploaded)};
}

}  // namespace kestro
