/*
 * Reads the caps and warning thresholds from the settings or from command options, then measures a
 * usage snapshot against them for a report. The settings or options fill a CapLimits. capReport
 * turns a Usage and the period's dates into one line per cap in force and a single level.
 * capReportText renders that report as text lines.
 */
#include "core/caps/cap_report.h"

#include <algorithm>
#include <charconv>

#include "core/caps/period_use.h"
#include "core/store/stamp.h"

namespace kestro {

namespace {

// Indexed by capIndex, so its order has to follow CapKind's: Downloaded, Uploaded, Total, then
// OnlineTime.
constexpr std::array<Setting, kCapCount> kStoredCaps{Setting::CapDownloaded, Setting::CapUploaded,
                                                     Setting::CapTotal, Setting::CapOnlineHours};

// Takes only the whole text as a number in 0..kCapPercentMax: "80" gives 80, while "", "80%", "
// 80" and "-1" give nothing, since a trailing character, a sign or an empty text fails one of the
// checks.
std::optional<int> percentOf(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kCapPercentMax) {
        return std::nullopt;
    }
    return value;
}

// A threshold of 0 or a cap of 0 never counts as reached, so a threshold of 0 turns that level
// off.
bool reached(const CapFigures& figures, int threshold) {
    return thresholdReached(figures.used, figures.cap, threshold);
}

}  // namespace

bool CapLimits::any() const {
    return std::any_of(caps.begin(), caps.end(), [](const auto& cap) { return cap.has_value(); });
}

// An empty stored cap parses as Outcome::None and leaves that cap unset silently. Only text that
// parses as Refused adds a reason to `unread`. Each threshold left unstored falls back on its
// designed value.
CapLimits storedCapLimits(const Settings& settings, std::vector<std::string>& unread) {
    CapLimits limits;
    for (const CapKind kind : kCapKinds) {
        const std::string stored = settings.stored(kStoredCaps[capIndex(kind)]);
        const CapInput input = parseCap(kind, stored);
        if (input.taken()) {
            limits.caps[capIndex(kind)] = input.amount;
        } else if (input.outcome == CapInput::Outcome::Refused) {
            unread.push_back(std::string(capName(kind)) + ": the stored cap \"" + stored +
                             "\" cannot be read. " + input.why);
        }
    }
    limits.thresholds = {
        settings.number(Setting::CapWarningFirst).value_or(kDesignedCapThresholds[0]),
        settings.number(Setting::CapWarningSecond).value_or(kDesignedCapThresholds[1])};
    return limits;
}

// The value is parsed in the stored form, so only "." is a decimal separator here: "total=1.5GB"
// is taken, and "total=1,5GB" is refused.
bool takeCapOption(std::string_view option, CapLimits& limits, std::string& why) {
    const std::size_t equals = option.find('=');
    const std::string_view tag = option.substr(0, equals);
    const auto kind = std::find_if(kCapKinds.begin(), kCapKinds.end(),
                                   [&](CapKind k) { return capTag(k) == tag; });
    // Without an "=", `tag` is the whole option, so "total" alone may match a kind and still has
    // to be refused here.
    if (equals == std::string_view::npos || kind == kCapKinds.end()) {
        why = "a cap is given as down=, up=, total= or hours= and the cap, e.g. total=50GB";
        return false;
    }
    const CapInput input = parseCap(*kind, option.substr(equals + 1));
    if (!input.taken()) {
        why = "the cap \"" + std::string(option) +
              "\" is no cap: " + (input.why.empty() ? std::string("it is empty") : input.why);
        return false;
    }
    limits.caps[capIndex(*kind)] = input.amount;
    return true;
}

bool takeThresholdsOption(std::string_view option, CapLimits& limits, std::string& why) {
    const std::size_t comma = option.find(',');
    const std::optional<int> first = percentOf(option.substr(0, comma));
    // With no comma the second threshold is missing, so "80" alone is refused rather than read as
    // one threshold.
    const std::optional<int> second =
        comma == std::string_view::npos ? std::nullopt : percentOf(option.substr(comma + 1));
    if (!first || !second) {
        why = "the thresholds are two percents from 0 to 999, e.g. 80,100 (0: off)";
        return false;
    }
    limits.thresholds = {*first, *second};
    return true;
}

CapReport capReport(const Usage& use, const CapLimits& limits, std::string_view created,
                    std::string_view rollover, const LocalDateTime& today) {
    CapReport report;
    report.days = periodDays(created, rollover, today);
    for (const CapKind kind : kCapKinds) {
        const std::optional<std::uint64_t> cap = limits.caps[capIndex(kind)];
        if (!cap) {
            continue;
        }
        const CapFigures figures = capFigures(kind, capFigure(use, kind), *cap, report.days);
        report.lines.push_back({kind, figures});
        // PastSecond is final. PastFirst is only raised from Below, so a later cap that reaches
        // just the first threshold cannot lower the level that an earlier cap set.
        if (reached(figures, limits.thresholds[1])) {
            report.level = CapLevel::PastSecond;
        } else if (reached(figures, limits.thresholds[0]) && report.level == CapLevel::Below) {
            report.level = CapLevel::PastFirst;
        }
    }
    return report;
}

std::vector<std::string> capReportText(const CapReport& report, const LocaleFormat& locale) {
    std::vector<std::string> text;
    if (report.days) {
        const PeriodDays& d = *report.days;
        text.push_back("Period: day " + std::to_string(d.elapsed) + " of " +
                       std::to_string(d.length) + ", " + std::to_string(d.left) +
                       (d.left == 1 ? " day" : " days") + " left (last day " +
                       shortDateOf(d.lastDay, locale) + ")");
    } else {
        // Taken when periodDays gave nothing: a date in the header is invalid or out of order, or
        // today lies before the creation date.
        text.push_back("Period: its days are not known (the file's dates or the clock)");
    }
    for (const CapReport::Line& line : report.lines) {
        const CapFigures& f = line.figures;
        std::string row =
            std::string(capName(line.kind)) + ": " + capFiguresText(line.kind, f, locale);
        if (f.allowance) {
            row += ", " + allowanceShortText(*f.allowance, locale);
        }
        text.push_back(std::move(row));
    }
    return text;
}

}  // namespace kestro
