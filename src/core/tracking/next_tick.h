#pragma once
// When the tick next has something to do. While no window shows a running clock the program
// wakes only then (and when the machine tells of a network change), not every second; the
// ticks it runs are the ticks of the one-second program that change anything, at the same
// seconds, so the records, alerts and tray pictures are the same.

#include <cstdint>
#include <optional>

#include "core/ports/clock.h"

namespace kestro {

inline constexpr int kSecondsBetweenSaves = 15;

struct TickNeeds {
    // A span is open, records wait to be written, the file is to be read again or a new period
    // waits: the save seconds 0, 15, 30 and 45 (the minute is counted at the second 0).
    bool saveSeconds = false;
    // Something may fall due at the very next second: an hourly alert, a record about to fill.
    bool nextSecond = false;
    // A look at the connections of the applications falls due in this many seconds.
    std::optional<std::int64_t> lookIn;
};

// Seconds from `now` until the next tick that has work (1 at the least). The local midnight is
// always one: the date decides a new period and whether the day is recorded.
int secondsUntilNextTick(const TickNeeds& needs, const LocalDateTime& now);

// The most bytes a second seen between two readings of a span's counters, which tells how soon
// a record can fill.
class ByteRatePeak {
  public:
    // A reading of the record's larger counter at a moment (seconds on any steady count).
    void note(std::uint64_t bytes, long long second);
    std::uint64_t perSecond() const { return peak_; }
    // At the peak rate the counter could pass `limit` within `seconds`.
    bool mayPass(std::uint64_t bytes, std::uint64_t limit, int seconds) const;

  private:
    struct Reading {
        std::uint64_t bytes;
        long long second;
    };
    std::optional<Reading> last_;
    std::uint64_t peak_ = 0;
};

}  // namespace kestro
