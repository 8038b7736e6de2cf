/*
 * Converts a local date and time to epoch seconds with mktime, answering nullopt when it fails.
 */
#include "platform/common/system_time_zone.h"

#include <ctime>

namespace kestro::platform {

std::optional<std::int64_t> SystemTimeZone::epochSecondsOf(const LocalDateTime& local) const {
    // Fields out of range are normalised by mktime, so 31 April comes back as 1 May.
    std::tm parts{};
    parts.tm_year = local.year - 1900;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    parts.tm_isdst = -1;  // the zone decides whether summer time was in force
    const std::time_t moment = std::mktime(&parts);
    if (moment == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(moment);
}

}  // namespace kestro::platform
