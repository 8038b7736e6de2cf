// Builds without the settings file's reader take their caps from --cap only.

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

#include "caps_report.h"

namespace kestro::report {

// Answers false with a message steering the caller to --cap, which capsInForce then prints as bad
// usage. today is read from the local clock through GetLocalTime on Windows, or localtime_r
// elsewhere, with the year and month adjusted from struct tm's offsets.
bool settingsCapLimits(const std::string&, CapLimits&, std::vector<std::string>&,
                       std::string& why) {
    why = "this build does not read the program's settings; give the caps with --cap";
    return false;
}

LocalDateTime todayOnThisMachine() {
#if defined(_WIN32)
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
#else
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
#endif
}

}  // namespace kestro::report
