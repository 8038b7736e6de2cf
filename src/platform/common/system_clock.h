#pragma once
// The local wall clock of the machine.

#include <cstdint>
#include <mutex>

#include "core/ports/clock.h"

namespace kestro::platform {

// A tick asks for the time several times within the same second: the system's time is turned
// into local time once for each second of its clock, and the others reuse it. A change of the
// clock shows from the next second on. Looking whether the time zone changed costs a file
// status call on Linux; it is done once in `zoneCheckSeconds` (at the first second of each
// minute by default), so a new time zone shows from the next minute on.
class SystemClock final : public Clock {
  public:
    explicit SystemClock(std::int64_t zoneCheckSeconds = 60)
        : zoneCheckSeconds_(zoneCheckSeconds > 0 ? zoneCheckSeconds : 1) {}

    LocalDateTime now() const override;

  private:
    const std::int64_t zoneCheckSeconds_;
    mutable std::mutex mutex_;
    mutable std::int64_t convertedSecond_ = INT64_MIN;
    mutable std::int64_t zoneCheck_ = INT64_MIN;
    mutable LocalDateTime converted_;
};

}  // namespace kestro::platform
