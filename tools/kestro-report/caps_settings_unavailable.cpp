// Builds without the settings file's reader take their caps from --cap only.

#include <ctime>

#include "caps_report.h"

namespace kestro::report {

bool settingsCapLimits(const std::string&, CapLimits&, std::vector<std::string>&,
                       std::string& why) {
    why = "this build does not read the program's settings; give the caps with --cap";
    return false;
}

LocalDateTime todayOnThisMachine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace kestro::report
