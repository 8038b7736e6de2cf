#include "core/caps/cap_rules.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "core/store/stamp.h"

namespace kestro {

namespace {

constexpr std::uint64_t kKiB = 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

CapInput refused(std::string why) {
    return {CapInput::Outcome::Refused, 0, std::move(why)};
}

// The number at the front of `text`: digits with at most one decimal separator between
// digits. Its length goes to `used`; nothing when the text does not begin with a digit.
std::optional<double> leadingNumber(std::string_view text, std::string_view decimalSeparator,
                                    std::size_t& used) {
    std::string plain;
    std::size_t i = 0;
    bool decimals = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            ++i;
        } else if (!decimals && !plain.empty() && i + 1 < text.size() &&
                   (c == '.' ||
                    (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)))) {
            const std::size_t width = c == '.' ? 1 : decimalSeparator.size();
            if (i + width >= text.size() || text[i + width] < '0' || text[i + width] > '9') {
                break;
            }
            plain.push_back('.');
            decimals = true;
            i += width;
        } else {
            break;
        }
    }
    if (plain.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != plain.data() + plain.size()) {
        return std::nullopt;
    }
    used = i;
    return value;
}

constexpr std::string_view kByteCapExample = "type a number and a unit, e.g. 50 GB or 800 MB";
constexpr std::string_view kTimeCapExample = "type a number of hours, e.g. 40 or 12.5 h";

// The amount of a number of units, when it lies in 1..largest.
CapInput amountOf(double value, double unit, std::uint64_t largest, std::string_view example) {
    const double amount = std::round(value * unit);
    if (!(amount >= 1)) {
        return refused("A cap must be more than zero; leave it empty for no cap.");
    }
    if (amount > static_cast<double>(largest)) {
        return refused("That cap is too large; " + std::string(example) + ".");
    }
    return {CapInput::Outcome::Taken, static_cast<std::uint64_t>(amount), {}};
}

std::optional<std::chrono::sys_days> dayOf(std::string_view text) {
    if (text.size() != 10 || text[4] != '/' || text[7] != '/') {
        return std::nullopt;
    }
    try {
        const int y = toInt(text.substr(0, 4));
        const int m = toInt(text.substr(5, 2));
        const int d = toInt(text.substr(8, 2));
        if (!isValidDate(y, m, d)) {
            return std::nullopt;
        }
        return std::chrono::sys_days(std::chrono::year_month_day(
            std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
            std::chrono::day(static_cast<unsigned>(d))));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

std::string_view capName(CapKind kind) {
    switch (kind) {
        case CapKind::Downloaded:
            return "Downloaded";
        case CapKind::Uploaded:
            return "Uploaded";
        case CapKind::Total:
            return "Total";
        case CapKind::OnlineTime:
            return "Online time";
    }
    return {};
}

std::string_view capTag(CapKind kind) {
    switch (kind) {
        case CapKind::Downloaded:
            return "down";
        case CapKind::Uploaded:
            return "up";
        case CapKind::Total:
            return "total";
        case CapKind::OnlineTime:
            return "hours";
    }
    return {};
}

CapInput parseByteCap(std::string_view text, std::string_view decimalSeparator) {
    text = trimmed(text);
    if (text.empty()) {
        return {};
    }
    std::size_t used = 0;
    const std::optional<double> value = leadingNumber(text, decimalSeparator, used);
    if (!value) {
        return refused("Not a cap: " + std::string(kByteCapExample) + ".");
    }
    const std::string_view unit = trimmed(text.substr(used));
    static constexpr std::pair<std::string_view, std::uint64_t> kUnits[] = {
        {"kb", kKiB},
        {"mb", kKiB * kKiB},
        {"gb", kKiB * kKiB * kKiB},
        {"tb", kKiB * kKiB * kKiB * kKiB}};
    for (const auto& [name, size] : kUnits) {
        if (sameWord(unit, name)) {
            return amountOf(*value, static_cast<double>(size), kLargestByteCap, kByteCapExample);
        }
    }
    return refused("Not a cap: " + std::string(kByteCapExample) + ".");
}

CapInput parseTimeCap(std::string_view text, std::string_view decimalSeparator) {
    text = trimmed(text);
    if (text.empty()) {
        return {};
    }
    std::size_t used = 0;
    const std::optional<double> value = leadingNumber(text, decimalSeparator, used);
    const std::string_view unit = trimmed(text.substr(used));
    if (!value || !(unit.empty() || sameWord(unit, "h") || sameWord(unit, "hour") ||
                    sameWord(unit, "hours"))) {
        return refused("Not a cap: " + std::string(kTimeCapExample) + ".");
    }
    return amountOf(*value, 3600.0, kLargestTimeCap, kTimeCapExample);
}

CapInput parseCap(CapKind kind, std::string_view text, std::string_view decimalSeparator) {
    return isByteCap(kind) ? parseByteCap(text, decimalSeparator)
                           : parseTimeCap(text, decimalSeparator);
}

std::uint64_t capPercent(std::uint64_t used, std::uint64_t cap) {
    if (cap == 0) {
        return 0;
    }
    // used * 100 / cap without overflow: the whole caps and the part of one.
    return used / cap * 100 + used % cap * 100 / cap;
}

bool thresholdReached(std::uint64_t used, std::uint64_t cap, int percent) {
    if (cap == 0 || percent <= 0) {
        return false;
    }
    // used * 100 >= percent * cap, with the cap at most 2^50 and the percent below 2^13.
    const std::uint64_t needed = (static_cast<std::uint64_t>(percent) * cap + 99) / 100;
    return used >= needed;
}

std::optional<PeriodDays> periodDays(std::string_view created, std::string_view rollover,
                                     const LocalDateTime& today) {
    const auto first = dayOf(created);
    const auto next = dayOf(rollover);
    if (!first || !next || *next <= *first || !isValidDate(today.year, today.month, today.day)) {
        return std::nullopt;
    }
    const std::chrono::sys_days now = std::chrono::year_month_day(
        std::chrono::year(today.year), std::chrono::month(static_cast<unsigned>(today.month)),
        std::chrono::day(static_cast<unsigned>(today.day)));
    if (now < *first) {
        return std::nullopt;
    }
    PeriodDays days;
    days.length = static_cast<int>((*next - *first).count());
    days.elapsed = std::min(days.length, static_cast<int>((now - *first).count()) + 1);
    days.left = std::max(0, static_cast<int>((*next - now).count()));
    const std::chrono::year_month_day last(*next - std::chrono::days(1));
    days.lastDay = formatDate({static_cast<int>(last.year()),
                               static_cast<int>(static_cast<unsigned>(last.month())),
                               static_cast<int>(static_cast<unsigned>(last.day())), 0, 0, 0});
    return days;
}

std::optional<std::uint64_t> projectedUse(std::uint64_t used, const PeriodDays& days) {
    if (days.elapsed <= 0 || days.length <= 0) {
        return std::nullopt;
    }
    const double pace = static_cast<double>(used) / days.elapsed;
    return static_cast<std::uint64_t>(std::llround(pace * days.length));
}

}  // namespace kestro
