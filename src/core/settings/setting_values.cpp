/*
 * Turns the stored text of a settings value into a control's state by the table's rules.
 * effectiveText first puts the table's default in place of an empty text. flagOf and numberOf then
 * read that text by the value's rule, and alertPositionItem maps a text to an index of the
 * Position box.
 */
#include "core/settings/setting_values.h"

#include <algorithm>
#include <charconv>

#include "core/settings/text_compare.h"

namespace kestro {

std::optional<int> parseDecimal(std::string_view text) {
    // Only digits after at most one leading minus pass the check before from_chars, so "-" alone,
    // "+5" or " 5" give nullopt. A number that does not fit in an int fails in from_chars: "-12"
    // gives -12, while "99999999999" gives nullopt.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::string_view effectiveText(const SettingValue& value, std::string_view stored) {
    return stored.empty() ? value.defaultText : stored;
}

bool flagOf(const SettingValue& value, std::string_view stored) {
    const std::string_view text = effectiveText(value, stored);
    // With a "1" default an empty text reads as on. A text such as "yes" is on under
    // FlagUnlessZero and off under Flag.
    return value.rule == ValueRule::FlagUnlessZero ? text != "0" : text == "1";
}

std::optional<int> numberOf(const SettingValue& value, std::string_view stored) {
    const std::optional<int> number = parseDecimal(effectiveText(value, stored));
    if (!number) {
        return std::nullopt;
    }
    switch (value.rule) {
        case ValueRule::AlertMinutes:
            // Out-of-range minutes are clamped, not dropped: 2000 gives 1440 and -5 gives 0.
            return std::clamp(*number, kAlertMinutesMin, kAlertMinutesMax);
        case ValueRule::TreeWidth:
            // Both bounds are exclusive: 10 and 350 are dropped, while 11 and 349 are taken.
            if (*number > kTreeWidthAbove && *number < kTreeWidthBelow) {
                return number;
            }
            return std::nullopt;
        case ValueRule::CapPercent:
            if (*number >= 0 && *number <= kCapPercentMax) {
                return number;
            }
            return std::nullopt;
        case ValueRule::WatchMode:
            if (*number == kWatchModeRas || *number == kWatchModeAll ||
                *number == kWatchModeFromList) {
                return number;
            }
            return std::nullopt;
        // Decimal, and any other rule that reaches here, keeps the parsed number as it is.
        default:
            return number;
    }
}

std::optional<int> alertPositionItem(std::string_view text) {
    for (std::size_t i = 0; i < kAlertPositions.size(); ++i) {
        // The first matching item wins, so "lower right" gives 3.
        if (equalsIgnoringCase(kAlertPositions[i], text)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace kestro
