/*
 * Parses the caps that the user types or that are stored, turning number text with a unit into
 * bytes or seconds and refusing ambiguous or out-of-range input with a reason. parseAmount chains
 * leadingNumber, a unit lookup, a thousands-group check and amountOf. It then rewrites the
 * accepted text with "." as its decimal separator for storage, and capTextForUser reverses that
 * for display. The rest is integer cap arithmetic that avoids overflow, and calendar-day counting
 * over a period given as "yyyy/mm/dd" dates.
 */
#include "core/caps/cap_rules.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <span>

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
    // Only `a` is lowercased, so `b` has to be given in lower case, as the unit names are.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

CapInput refused(std::string why) {
    return {CapInput::Outcome::Refused, 0, std::move(why), {}};
}

// The number at the front of a cap's text.
struct LeadingNumber {
    double value = 0;
    std::size_t length = 0;                            // of the number in the text
    std::size_t separatorAt = std::string_view::npos;  // of its decimal separator, if any
    std::size_t separatorWidth = 0;
    std::size_t decimals = 0;  // digits after the separator
};

// Digits with at most one decimal separator ("." or the form's) between digits; nothing when
// the text does not begin with a digit.
std::optional<LeadingNumber> leadingNumber(std::string_view text, const CapNumberForm& form) {
    const std::string_view decimal = form.decimalSeparator;
    LeadingNumber number;
    std::string plain;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            // Counts only digits after the separator has been seen, which readsAsThousandsGroup
            // later needs.
            number.decimals += number.separatorWidth > 0 ? 1 : 0;
            ++i;
        } else if (number.separatorWidth == 0 && !plain.empty() && i + 1 < text.size() &&
                   (c == '.' || (!decimal.empty() && text.substr(i).starts_with(decimal)))) {
            const std::size_t width = c == '.' ? 1 : decimal.size();
            if (i + width >= text.size() || text[i + width] < '0' || text[i + width] > '9') {
                break;
            }
            // The number is rebuilt with "." whatever the separator was, so from_chars reads it
            // independent of the locale.
            plain.push_back('.');
            number.separatorAt = i;
            number.separatorWidth = width;
            i += width;
        } else {
            break;
        }
    }
    if (plain.empty()) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(),
                                              number.value, std::chars_format::fixed);
    if (error != std::errc() || end != plain.data() + plain.size()) {
        return std::nullopt;
    }
    number.length = i;
    return number;
}

// "1.000" where "." also groups thousands: a decimal to the program, a thousand to the user.
bool readsAsThousandsGroup(std::string_view text, const LeadingNumber& number,
                           const CapNumberForm& form) {
    const std::string_view group = form.thousandsSeparator;
    // Fires only when the separator that was read equals the thousands separator and exactly three
    // digits follow it. With "." as the group, "1.000 GB" is refused while "1.5 GB" is taken as
    // 1.5.
    return number.separatorWidth > 0 && !group.empty() &&
           text.substr(number.separatorAt, number.separatorWidth) == group && number.decimals == 3;
}

constexpr std::string_view kByteCapExample = "type a number and a unit, e.g. 50 GB or 800 MB";
constexpr std::string_view kTimeCapExample = "type a number of hours, e.g. 40 or 12.5 h";

// The amount of a number of units, when it lies in 1..largest.
CapInput amountOf(double value, double unit, std::uint64_t largest, std::string_view example) {
    // Rounds to whole bytes or seconds before the range checks. "0.0001 KB" rounds to 0 and is
    // refused. The negated comparison also refuses a NaN.
    const double amount = std::round(value * unit);
    if (!(amount >= 1)) {
        return refused("A cap must be more than zero; leave it empty for no cap.");
    }
    // The largest cap is itself allowed: "1024 TB" is exactly 2^50 bytes and is taken, while "1025
    // TB" is refused.
    if (amount > static_cast<double>(largest)) {
        return refused("That cap is too large; " + std::string(example) + ".");
    }
    return {CapInput::Outcome::Taken, static_cast<std::uint64_t>(amount), {}, {}};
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

namespace {

struct CapUnit {
    std::string_view name;  // in lower case
    std::uint64_t size;
};

constexpr std::uint64_t kMiB = kKiB * kKiB;
constexpr std::uint64_t kGiB = kMiB * kKiB;
constexpr std::uint64_t kTiB = kGiB * kKiB;
constexpr CapUnit kByteUnits[] = {{"kb", kKiB}, {"mb", kMiB}, {"gb", kGiB}, {"tb", kTiB}};
// The empty unit lets a bare number such as "40" be taken as hours. kByteUnits has no empty entry,
// so "50" without a unit is refused as a byte cap.
constexpr CapUnit kHourUnits[] = {{"", 3600}, {"h", 3600}, {"hour", 3600}, {"hours", 3600}};

CapInput parseAmount(std::string_view text, const CapNumberForm& form,
                     std::span<const CapUnit> units, std::uint64_t largest,
                     std::string_view example) {
    text = trimmed(text);
    // Blank or empty text is Outcome::None, meaning no cap, and carries no reason.
    if (text.empty()) {
        return {};
    }
    const std::optional<LeadingNumber> number = leadingNumber(text, form);
    // Without a leading number the whole text is the unit text, and the refusal below catches that
    // case.
    const std::string_view unitText = trimmed(text.substr(number ? number->length : 0));
    const auto unit = std::find_if(units.begin(), units.end(),
                                   [&](const CapUnit& u) { return sameWord(unitText, u.name); });
    if (!number || unit == units.end()) {
        return refused("Not a cap: " + std::string(example) + ".");
    }
    if (readsAsThousandsGroup(text, *number, form)) {
        const std::string digits(text.substr(0, number->length));
        return refused("\"" + digits + "\" could be a decimal or a thousands group; type the " +
                       "number without thousands separators, and with decimals only where " +
                       "they are meant.");
    }
    CapInput input = amountOf(number->value, static_cast<double>(unit->size), largest, example);
    if (input.taken()) {
        // The stored text is the trimmed input with only its separator replaced by ".", and the
        // unit keeps the case the user typed: "1,5 gb" is stored as "1.5 gb".
        input.stored =
            number->separatorWidth > 0
                ? std::string(text.substr(0, number->separatorAt)) + "." +
                      std::string(text.substr(number->separatorAt + number->separatorWidth))
                : std::string(text);
    }
    return input;
}

}  // namespace

CapInput parseByteCap(std::string_view text, const CapNumberForm& form) {
    return parseAmount(text, form, kByteUnits, kLargestByteCap, kByteCapExample);
}

CapInput parseTimeCap(std::string_view text, const CapNumberForm& form) {
    return parseAmount(text, form, kHourUnits, kLargestTimeCap, kTimeCapExample);
}

CapInput parseCap(CapKind kind, std::string_view text, const CapNumberForm& form) {
    return isByteCap(kind) ? parseByteCap(text, form) : parseTimeCap(text, form);
}

std::string capTextForUser(std::string_view stored, std::string_view decimalSeparator) {
    std::string text(stored);
    // The stored text is read in the stored form, so only a "." separator is found and replaced:
    // "1.5 GB" with "," becomes "1,5 GB". An empty separator leaves the text unchanged.
    const std::optional<LeadingNumber> number = leadingNumber(text, kStoredCapForm);
    if (number && number->separatorWidth > 0 && !decimalSeparator.empty()) {
        text.replace(number->separatorAt, number->separatorWidth, decimalSeparator);
    }
    return text;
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

std::optional<std::chrono::sys_days> calendarDayOf(std::string_view text) {
    // The slashes and the length are checked first, so toInt only sees fixed-width fields. A
    // conversion failure or an impossible date such as "2023/02/30" gives nothing.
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

std::optional<PeriodDays> periodDays(std::string_view created, std::string_view rollover,
                                     const LocalDateTime& today) {
    const auto first = calendarDayOf(created);
    const auto next = calendarDayOf(rollover);
    // The rollover date has to be strictly later than the creation date, which keeps length at
    // least 1 and the projection's divisor positive.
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
    // For created 2024/03/01, rollover 2024/04/01 and today 2024/03/10, length is 31, elapsed is
    // 10, left is 22 (today through the 31st) and lastDay is "2024/03/31". After the rollover
    // date, elapsed stays at length and left stays at 0.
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
    // 10 GB used after 10 of 31 days projects 31 GB. The division runs in double, so the result is
    // rounded, not truncated.
    const double pace = static_cast<double>(used) / days.elapsed;
    return static_cast<std::uint64_t>(std::llround(pace * days.length));
}

}  // namespace kestro
