#pragma once
// The caps' state for a script: each cap's used / cap / percent and daily allowance on a day of
// the period, and how far the use has gone against the two warning thresholds, as a level a
// command's exit status can carry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/caps/cap_figures.h"
#include "core/caps/cap_warnings.h"
#include "core/ports/clock.h"
#include "core/ports/usage.h"
#include "core/settings/settings_access.h"

namespace kestro {

// The caps in force and the two warning thresholds.
struct CapLimits {
    std::array<std::optional<std::uint64_t>, kCapCount> caps;
    std::array<int, 2> thresholds = kDesignedCapThresholds;

    bool any() const;
};

// The caps and thresholds stored in the settings. A stored cap that does not read in the stored
// form is left out, with its reason in `unread`.
CapLimits storedCapLimits(const Settings& settings, std::vector<std::string>& unread);

// "total=50GB", "down=800 MB", "hours=40": the cap's tag as stored with given warnings, "=",
// and the cap as typed in the program. Sets the cap in `limits`; false with `why` otherwise.
bool takeCapOption(std::string_view option, CapLimits& limits, std::string& why);
// "80,100": the two thresholds in percent, 0 to 999 (0: off).
bool takeThresholdsOption(std::string_view option, CapLimits& limits, std::string& why);

// How far the caps' use has gone: below the first threshold, past the first, past the second.
enum class CapLevel { Below = 0, PastFirst = 1, PastSecond = 2 };

struct CapReport {
    struct Line {
        CapKind kind = CapKind::Total;
        CapFigures figures;
    };
    std::vector<Line> lines;  // the caps in force, in the order of kCapKinds
    std::optional<PeriodDays> days;
    CapLevel level = CapLevel::Below;
};

// The report of a period (its header's creation and rollover dates, "yyyy/mm/dd") on `today`.
CapReport capReport(const Usage& use, const CapLimits& limits, std::string_view created,
                    std::string_view rollover, const LocalDateTime& today);

// The report as text lines: the period's days, then a line per cap,
// "Total: 41.20 GB / 50.00 GB / 82%, left today: 1.32 GB".
std::vector<std::string> capReportText(const CapReport& report, const LocaleFormat& locale);

}  // namespace kestro
