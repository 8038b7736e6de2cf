#pragma once
// The machine's time zone: where a moment of the local wall clock lies in the world's time.

#include <cstdint>
#include <optional>

#include "core/ports/clock.h"

namespace kestro {

class TimeZone {
  public:
    virtual ~TimeZone() = default;
    // Seconds since 1970-01-01 00:00 UTC of the local moment; nothing when the zone cannot say.
    virtual std::optional<std::int64_t> epochSecondsOf(const LocalDateTime& local) const = 0;
};

}  // namespace kestro
