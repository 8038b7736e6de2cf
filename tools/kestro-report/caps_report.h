#pragma once
// --caps: each cap's used / cap / percent and daily allowance for a personal file, with an exit
// status a script can act on: 0 below the first warning threshold, 1 past it, 2 past the
// second; 3 the file could not be summarised, 4 bad usage.

#include <string>
#include <string_view>
#include <vector>

#include "core/caps/cap_report.h"
#include "core/ports/clock.h"

namespace kestro::report {

inline constexpr int kCapsNotSummarised = 3;
inline constexpr int kCapsBadUsage = 4;

// True when the arguments ask for the caps' report.
bool asksForCaps(const std::vector<std::string_view>& args);
// Runs the caps' report and answers its exit status.
int capsReportOn(const std::vector<std::string_view>& args);

// The platform's part: the caps of the program's settings file (`settingsFile`, or the
// program's own when empty), false with `why` when this build reads no settings; and today.
bool settingsCapLimits(const std::string& settingsFile, CapLimits& limits,
                       std::vector<std::string>& unread, std::string& why);
LocalDateTime todayOnThisMachine();

}  // namespace kestro::report
