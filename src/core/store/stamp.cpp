/*
 * Builds and reads the fixed-form date and stamp texts of the personal file, and formats byte
 * counts for display. Numbers are padded from std::to_chars digits without printf. parseStamp
 * checks a text character by character against the stamp form before toInt reads its fields, so
 * toInt's throw is not reached from there. serialSeconds turns a parsed moment into a count that
 * callers subtract for span lengths and compare for end times. The position helpers count 1-based
 * positions from the end of a stamp, so the seconds are found even in a stamp whose front is
 * longer.
 */
#include "core/store/stamp.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>
#include <utility>

namespace kestro {

namespace {

// `n` in decimal with zeros after any sign up to `width` characters, as printf's "%0*d" gives
// it; a tick formats a handful of these, so it goes without printf's machinery.
std::string zeroPadded(int n, std::size_t width) {
    // Sixteen characters hold any int's sign and digits (at most eleven), so to_chars cannot run
    // out of room.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
    std::string_view text(digits, static_cast<std::size_t>(end - digits));
    std::string out;
    // The sign is taken off first so that the zeros go between it and the digits: -5 at width 4
    // gives "-005".
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    if (out.size() + text.size() < width) {
        out.append(width - out.size() - text.size(), '0');
    }
    out.append(text);
    return out;
}

std::string fourDigits(int n) {
    return zeroPadded(n, 4);
}

// The digits of `n` with `separator` between groups of three, appended to `out`.
void appendGrouped(std::string& out, std::uint64_t n, std::string_view separator) {
    // A 64-bit unsigned value has at most twenty digits, so twenty-four characters are enough.
    char digits[24];
    const auto size = static_cast<std::size_t>(
        std::to_chars(std::begin(digits), std::end(digits), n).ptr - digits);
    // The first group takes the digits left over after the threes: 1234567 has seven digits and a
    // lead of 1, giving 1,234,567, while 123456 gives a full first group of three.
    const std::size_t lead = size % 3 == 0 ? 3 : size % 3;
    out.append(digits, lead);
    for (std::size_t i = lead; i < size; i += 3) {
        out.append(separator);
        out.append(digits + i, 3);
    }
}

// The stamp without the three characters at 1-based position length - 5 (its ":ss"), as two
// pieces, so that comparing needs no copy.
std::pair<std::string_view, std::string_view> withoutSeconds(std::string_view stamp) {
    // The 1-based position length - 5 is the 0-based index length - 6, the colon before the
    // seconds: in a 23-character stamp that is index 17, so indexes 17 to 19 are removed.
    const long at = static_cast<long>(stamp.size()) - 5;
    // A stamp of five characters or fewer has no such position and is compared whole.
    if (at < 1) {
        return {stamp, {}};
    }
    const auto cut = static_cast<std::size_t>(at - 1);
    return {stamp.substr(0, cut), stamp.substr(std::min(stamp.size(), cut + 3))};
}

}  // namespace

std::string twoDigits(int n) {
    return zeroPadded(n, 2);
}

std::string_view copyText(std::string_view text, long index, long count) {
    // A position of 0 or below starts at the first character, and a count that runs past the end
    // is cut short by substr.
    const long start = index < 1 ? 0 : index - 1;
    if (count <= 0 || start >= static_cast<long>(text.size())) {
        return {};
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

int toInt(std::string_view digits) {
    // More than nine digits could overflow an int, so such texts are refused along with texts that
    // hold non-digits.
    if (digits.empty() || digits.size() > 9) {
        throw ConversionError("'" + std::string(digits) + "' is not a valid integer value");
    }
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            throw ConversionError("'" + std::string(digits) + "' is not a valid integer value");
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string formatDate(const LocalDateTime& t) {
    return fourDigits(t.year) + "/" + twoDigits(t.month) + "/" + twoDigits(t.day);
}

std::string formatTime12(const LocalDateTime& t) {
    // Hours 0 and 12 both read 12: hour 0 is 12 am and hour 12 is 12 pm.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return twoDigits(hour12) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) +
           (t.hour < 12 ? " am" : " pm");
}

std::string formatStamp(const LocalDateTime& t) {
    return formatDate(t) + ", " + formatTime12(t);
}

std::string rolloverDate(const LocalDateTime& today, std::uint32_t startingDay) {
    // Only the month rolls over, so December gives January of the next year; the starting day is
    // written as given and is not checked against the month's length.
    int month = today.month + 1;
    int year = today.year;
    if (month == 13) {
        month = 1;
        ++year;
    }
    return fourDigits(year) + "/" + twoDigits(month) + "/" +
           twoDigits(static_cast<int>(startingDay));
}

std::optional<LocalDateTime> parseStamp(std::string_view stamp) {
    constexpr std::string_view kForm = "dddd/dd/dd, dd:dd:dd xm";
    // The size check comes first so that the position loop and the fixed field offsets below stay
    // inside the text.
    if (stamp.size() != kForm.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const char c = stamp[i];
        const bool fits = kForm[i] == 'd'   ? c >= '0' && c <= '9'
                          : kForm[i] == 'x' ? c == 'a' || c == 'p'
                                            : c == kForm[i];
        if (!fits) {
            return std::nullopt;
        }
    }
    auto number = [&](std::size_t at, std::size_t count) { return toInt(stamp.substr(at, count)); };
    // hour12 % 12 maps 12 to 0, then pm adds 12: "12:30:00 am" is hour 0, "12:30:00 pm" is hour
    // 12, and "01:00:00 pm" is hour 13.
    const int hour12 = number(12, 2);
    LocalDateTime t{number(0, 4),  number(5, 2),
                    number(8, 2),  hour12 % 12 + (stamp[21] == 'p' ? 12 : 0),
                    number(15, 2), number(18, 2)};
    // An hour of 00 or of 13 to 99 passes the digit check but is refused here, as are month 13 and
    // February 30.
    if (!isValidDate(t.year, t.month, t.day) || hour12 < 1 || hour12 > 12 || t.minute > 59 ||
        t.second > 59) {
        return std::nullopt;
    }
    return t;
}

long long serialSeconds(const LocalDateTime& t) {
    using namespace std::chrono;
    // std::chrono counts days from 1970/01/01 in the proleptic Gregorian calendar, so earlier
    // dates give negative counts.
    const sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
    return day.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

bool isValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= last;
}

int stampSecondsOfText(std::string_view stamp) {
    // The 1-based position length - 4 is the 0-based index length - 5, the tens digit of the
    // seconds: "…09:07:03 pm" reads "03".
    return toInt(copyText(stamp, static_cast<long>(stamp.size()) - 4, 2));
}

bool sameClockMinute(std::string_view a, std::string_view b) {
    const auto [a1, a2] = withoutSeconds(a);
    const auto [b1, b2] = withoutSeconds(b);
    return a1.size() + a2.size() == b1.size() + b2.size() && a1 == b1 && a2 == b2;
}

std::string shortDateOf(std::string_view text, const LocaleFormat& locale) {
    // Positions 1, 6 and 9 read yyyy, mm and dd from "yyyy/mm/dd"; toInt throws when any of them
    // is not digits.
    const int year = toInt(copyText(text, 1, 4));
    const int month = toInt(copyText(text, 6, 2));
    const int day = toInt(copyText(text, 9, 2));
    if (!isValidDate(year, month, day)) {
        throw ConversionError("'" + std::string(text) + "' is not a valid date");
    }
    return locale.shortDate(year, month, day);
}

std::string friendlyBytes(std::uint64_t count, const LocaleFormat& locale) {
    std::string text;
    FriendlyBytes(locale).appendTo(text, count);
    return text;
}

FriendlyBytes::FriendlyBytes(const LocaleFormat& locale)
    : thousands_(locale.thousandsSeparator()), decimal_(locale.decimalSeparator()) {}

void FriendlyBytes::appendTo(std::string& out, std::uint64_t count) const {
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = kKiB * 1024;
    constexpr std::uint64_t kGiB = kMiB * 1024;
    constexpr std::uint64_t kTiB = kGiB * 1024;
    const auto value = static_cast<double>(count);
    // Each unit takes counts below 1024 of itself, so 1023 bytes show as 1,023.00 B and 1536 bytes
    // as 1.50 KB.
    if (count < kKiB) {
        appendTwoDecimals(out, value, "B");
    } else if (count < kMiB) {
        appendTwoDecimals(out, value / static_cast<double>(kKiB), "KB");
    } else if (count < kGiB) {
        appendTwoDecimals(out, value / static_cast<double>(kMiB), "MB");
    } else if (count < kTiB) {
        appendTwoDecimals(out, value / static_cast<double>(kGiB), "GB");
    } else {
        appendTwoDecimals(out, value / static_cast<double>(kTiB), "TB");
    }
}

// "#,##0.00" followed by the unit.
void FriendlyBytes::appendTwoDecimals(std::string& out, double value, std::string_view unit) const {
    // Rounding to whole hundredths before splitting lets a value such as 1023.999 carry into the
    // whole part and show as 1,024.00 rather than 1,023.100.
    const auto cents = static_cast<std::uint64_t>(std::llround(value * 100.0));
    appendGrouped(out, cents / 100, thousands_);
    out.append(decimal_);
    // cents % 100 / 10 is the tenths digit and cents % 10 the hundredths digit: 150 cents gives
    // "1", then the separator, then "50".
    out.push_back(static_cast<char>('0' + cents % 100 / 10));
    out.push_back(static_cast<char>('0' + cents % 10));
    out.push_back(' ');
    out.append(unit);
}

}  // namespace kestro
