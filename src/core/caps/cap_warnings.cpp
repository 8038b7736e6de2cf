/*
 * Tracks which cap thresholds have already warned in a period, and builds the alert for new ones.
 * The given warnings travel as a space-separated text of tags such as "total80": parse reads the
 * text, given and add test and mark single tags, and text writes it back. takeNewWarnings consults
 * and updates a GivenCapWarnings in one pass, so a threshold is reported only while its tag is
 * absent. rearmBelow drops tags whose threshold is no longer reached, so lowered use or a changed
 * cap lets them warn again.
 */
#include "core/caps/cap_warnings.h"

#include <algorithm>
#include <charconv>

#include "core/reports/span_time.h"
#include "core/store/stamp.h"

namespace kestro {

std::string GivenCapWarnings::valueName(std::string_view fileName, std::string_view periodStart) {
    return "Cap Warnings " + std::string(fileName) + " " + std::string(periodStart);
}

GivenCapWarnings GivenCapWarnings::parse(std::string_view stored) {
    GivenCapWarnings warnings;
    // Splits on single spaces and skips the empty words that doubled blanks leave. The set drops
    // duplicates, and text() writes the tags back in sorted order.
    while (!stored.empty()) {
        const std::size_t blank = stored.find(' ');
        const std::string_view word = stored.substr(0, blank);
        if (!word.empty()) {
            warnings.tags_.emplace(word);
        }
        stored = blank == std::string_view::npos ? std::string_view() : stored.substr(blank + 1);
    }
    return warnings;
}

std::string GivenCapWarnings::tagOf(CapKind kind, int percent) {
    return std::string(capTag(kind)) + std::to_string(percent);
}

bool GivenCapWarnings::given(CapKind kind, int percent) const {
    return tags_.contains(tagOf(kind, percent));
}

void GivenCapWarnings::add(CapKind kind, int percent) {
    tags_.insert(tagOf(kind, percent));
}

namespace {

// The percent of a given warning's tag of the cap tagged `capTag` ("total80" gives 80 for
// "total"); nothing for a tag of another cap or a word that is no warning.
std::optional<int> percentOfTag(std::string_view given, std::string_view capTag) {
    // A tag equal to the bare cap tag carries no percent and is treated as no warning.
    if (!given.starts_with(capTag) || given.size() == capTag.size()) {
        return std::nullopt;
    }
    const std::string_view digits = given.substr(capTag.size());
    int percent = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), percent);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return percent;
}

}  // namespace

void GivenCapWarnings::rearmBelow(CapKind kind, std::uint64_t used,
                                  std::optional<std::uint64_t> cap) {
    // Only tags that parse as this cap's warnings can be removed, so other caps' tags and unknown
    // words survive. Without a cap, every one of this cap's warnings is forgotten.
    std::erase_if(tags_, [&](const std::string& given) {
        const std::optional<int> percent = percentOfTag(given, capTag(kind));
        return percent && !(cap && thresholdReached(used, *cap, *percent));
    });
}

std::string GivenCapWarnings::text() const {
    std::string text;
    for (const std::string& tag : tags_) {
        if (!text.empty()) {
            text += ' ';
        }
        text += tag;
    }
    return text;
}

std::vector<CapWarning> takeNewWarnings(
    const std::array<std::optional<std::uint64_t>, kCapCount>& caps,
    const std::array<std::uint64_t, kCapCount>& used, const std::array<int, 2>& thresholds,
    GivenCapWarnings& given) {
    std::vector<CapWarning> warnings;
    for (const CapKind kind : kCapKinds) {
        const std::size_t i = capIndex(kind);
        if (!caps[i]) {
            continue;
        }
        // Stays 0 when nothing new was reached, because a threshold of 0 never counts as reached.
        int highestNew = 0;
        for (const int threshold : thresholds) {
            // With thresholds 80 and 100 and 105 used of a cap of 100, both tags are added and
            // highestNew becomes 100, so the cap produces one warning that names 100.
            if (!thresholdReached(used[i], *caps[i], threshold) || given.given(kind, threshold)) {
                continue;
            }
            given.add(kind, threshold);
            highestNew = std::max(highestNew, threshold);
        }
        if (highestNew > 0) {
            warnings.push_back({kind, highestNew, used[i], *caps[i]});
        }
    }
    return warnings;
}

std::string capAmountText(CapKind kind, std::uint64_t amount, const LocaleFormat& locale) {
    if (isByteCap(kind)) {
        return friendlyBytes(amount, locale);
    }
    // Online-time amounts are seconds, passed to timeText as whole minutes and the remaining
    // seconds.
    return timeText(static_cast<std::int64_t>(amount / 60), static_cast<int>(amount % 60));
}

std::string capWarningMessage(const std::vector<CapWarning>& warnings, std::string_view daysLeft,
                              const LocaleFormat& locale) {
    std::string message = "Cap warning";
    // Lines are separated with "\r\n". A blank line follows the title, and a blank line comes
    // before the days-left text when there is one.
    message += "\r\n";
    for (const CapWarning& w : warnings) {
        message += "\r\n";
        message += capName(w.kind);
        message += ": " + std::to_string(capPercent(w.used, w.cap)) + "% of ";
        message += capAmountText(w.kind, w.cap, locale);
    }
    if (!daysLeft.empty()) {
        message += "\r\n\r\n";
        message += daysLeft;
    }
    return message;
}

}  // namespace kestro
