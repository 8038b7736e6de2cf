#include "platform/common/system_clock.h"

#include <ctime>

namespace kestro::platform {

namespace {

std::int64_t systemSecond() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The C library reads the time-zone database again only when tzset() asks it to, which looks
// at the zone file each time.
LocalDateTime localTimeOf(std::int64_t second, bool zoneMayHaveChanged) {
    if (zoneMayHaveChanged) {
        ::tzset();
    }
    const auto t = static_cast<std::time_t>(second);
    std::tm local{};
    ::localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace

LocalDateTime SystemClock::now() const {
    const std::int64_t second = systemSecond();
    const std::lock_guard lock(mutex_);
    if (second != convertedSecond_) {
        const std::int64_t zoneCheck = second / zoneCheckSeconds_;
        converted_ = localTimeOf(second, zoneCheck != zoneCheck_);
        zoneCheck_ = zoneCheck;
        convertedSecond_ = second;
    }
    return converted_;
}

}  // namespace kestro::platform
