#pragma once
// The local wall clock of the machine.

#include <cstdint>
#include <mutex>

#include "core/ports/clock.h"

namespace kestro::platform {

// A tick asks for the time several times within the same second. Turning the system's time
// into local time consults the time-zone database each time (a file status call on Linux), so
// it is done once for each second of the system's clock; the others reuse it. A change of the
// time zone or of the clock shows from the next second on.
class SystemClock final : public Clock {
  public:
    LocalDateTime now() const override;

  private:
    mutable std::mutex mutex_;
    mutable std::int64_t convertedSecond_ = INT64_MIN;
    mutable LocalDateTime converted_;
};

}  // namespace kestro::platform
