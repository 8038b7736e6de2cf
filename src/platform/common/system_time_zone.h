#pragma once
// The machine's time zone through the C library.

#include "core/ports/time_zone.h"

namespace kestro::platform {

class SystemTimeZone final : public TimeZone {
  public:
    std::optional<std::int64_t> epochSecondsOf(const LocalDateTime& local) const override;
};

}  // namespace kestro::platform
