#pragma once
// One cap's figures on a day of its period: how much is used, the share of the cap, where the
// pace so far leads by the period's last day, and for a byte cap the daily allowance, what is
// left of the cap shared out over the days still to come. The main window, the tray hint and
// the command-line report all show these same figures.

#include <cstdint>
#include <optional>
#include <string>

#include "core/caps/cap_rules.h"
#include "core/ports/locale_format.h"

namespace kestro {

// What is left of a byte cap for today: the data left over the days left, today counted,
// rounded down (never more than what is left). 0 once the cap is used up; nothing once the
// period is over and no day is left.
std::optional<std::uint64_t> dailyAllowance(std::uint64_t used, std::uint64_t cap,
                                            const PeriodDays& days);

struct CapFigures {
    std::uint64_t used = 0;
    std::uint64_t cap = 0;
    std::uint64_t percent = 0;               // rounded down, may pass 100
    std::optional<std::uint64_t> projected;  // the use by the last day at this pace
    std::optional<std::uint64_t> allowance;  // left today, for byte caps
};

// The figures of one cap; without the period's days there is no pace and no allowance.
CapFigures capFigures(CapKind kind, std::uint64_t used, std::uint64_t cap,
                      const std::optional<PeriodDays>& days);

// "12.00 GB / 50.00 GB / 24%", "03:30:00 / 10:00:00 / 35%".
std::string capFiguresText(CapKind kind, const CapFigures& figures, const LocaleFormat& locale);

// "left today: 1.32 GB (data left ÷ days left, today counted)".
std::string allowanceText(std::uint64_t allowance, const LocaleFormat& locale);
// The short form for the tray hint's line: "left today: 1.32 GB".
std::string allowanceShortText(std::uint64_t allowance, const LocaleFormat& locale);

}  // namespace kestro
