/*
 * Works out how long the program may wait before a tick with work, and keeps the fastest byte rate
 * of a span so that a record close to full is ticked every second.
 */
#include "core/tracking/next_tick.h"

#include <algorithm>

namespace kestro {

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

int secondsUntilMidnight(const LocalDateTime& now) {
    return kSecondsPerDay - (now.hour * 3600 + now.minute * 60 + now.second);
}

}  // namespace

int secondsUntilNextTick(const TickNeeds& needs, const LocalDateTime& now) {
    if (needs.nextSecond) {
        return 1;
    }
    int seconds = secondsUntilMidnight(now);
    if (needs.saveSeconds) {
        // Seconds until the next multiple of 15 in the minute: at second 37 this is 15 - 7 = 8,
        // landing on 45.
        seconds = std::min(seconds, kSecondsBetweenSaves - now.second % kSecondsBetweenSaves);
    }
    if (needs.lookIn && *needs.lookIn < seconds) {
        seconds = static_cast<int>(*needs.lookIn);
    }
    return std::max(seconds, 1);
}

void ByteRatePeak::note(std::uint64_t bytes, long long second) {
    // A counter that went down, or a reading at the same second, gives no rate but still becomes
    // the last reading.
    if (last_ && second > last_->second && bytes >= last_->bytes) {
        peak_ = std::max<std::uint64_t>(
            peak_, (bytes - last_->bytes) / static_cast<std::uint64_t>(second - last_->second));
    }
    last_ = Reading{bytes, second};
}

// Twice the peak leaves room for a burst above anything seen so far.
bool ByteRatePeak::mayPass(std::uint64_t bytes, std::uint64_t limit, int seconds) const {
    // Room is 0 once bytes reached the limit, so the result is then true.
    const std::uint64_t room = bytes >= limit ? 0 : limit - bytes;
    return room <= 2 * peak_ * static_cast<std::uint64_t>(seconds);
}

}  // namespace kestro
