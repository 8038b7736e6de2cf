/*
 * Computes a cap's figures and the texts that show them. The pace and the allowance are filled
 * only when the period's days are known, and the allowance only for byte caps.
 */
#include "core/caps/cap_figures.h"

#include "core/caps/cap_warnings.h"
#include "core/store/stamp.h"

namespace kestro {

std::optional<std::uint64_t> dailyAllowance(std::uint64_t used, std::uint64_t cap,
                                            const PeriodDays& days) {
    // With no day left there is nothing to divide by, so there is no allowance.
    if (days.left <= 0) {
        return std::nullopt;
    }
    // Example: a 50 GB cap with 38 GB used and 4 days left gives 3 GB a day; with use above the
    // cap it is 0.
    const std::uint64_t left = used < cap ? cap - used : 0;
    return left / static_cast<std::uint64_t>(days.left);
}

CapFigures capFigures(CapKind kind, std::uint64_t used, std::uint64_t cap,
                      const std::optional<PeriodDays>& days) {
    CapFigures figures{used, cap, capPercent(used, cap), std::nullopt, std::nullopt};
    if (days) {
        figures.projected = projectedUse(used, *days);
        if (isByteCap(kind)) {
            figures.allowance = dailyAllowance(used, cap, *days);
        }
    }
    return figures;
}

std::string capFiguresText(CapKind kind, const CapFigures& figures, const LocaleFormat& locale) {
    return capAmountText(kind, figures.used, locale) + " / " +
           capAmountText(kind, figures.cap, locale) + " / " + std::to_string(figures.percent) + "%";
}

std::string allowanceShortText(std::uint64_t allowance, const LocaleFormat& locale) {
    return "left today: " + friendlyBytes(allowance, locale);
}

std::string allowanceText(std::uint64_t allowance, const LocaleFormat& locale) {
    return allowanceShortText(allowance, locale) + " (data left \u00f7 days left, today counted)";
}

}  // namespace kestro
