#pragma once
// The caps of a billing period: what the user may type as a cap, how much of a cap is used,
// when a warning threshold is reached, and where the period's pace leads by its last day.
// Byte amounts use the program's binary units (1 KB = 1024 bytes, 1 MB = 1024 KB, ...), the
// same units as every byte figure the program shows.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/clock.h"

namespace kestro {

// The four caps, in the order the windows show them.
enum class CapKind { Downloaded, Uploaded, Total, OnlineTime };
inline constexpr std::array kCapKinds{CapKind::Downloaded, CapKind::Uploaded, CapKind::Total,
                                      CapKind::OnlineTime};
inline constexpr std::size_t kCapCount = kCapKinds.size();

constexpr std::size_t capIndex(CapKind kind) {
    return static_cast<std::size_t>(kind);
}
// "Downloaded", "Uploaded", "Total", "Online time".
std::string_view capName(CapKind kind);
// The cap's short tag in the memory of given warnings: "down", "up", "total", "hours".
std::string_view capTag(CapKind kind);
constexpr bool isByteCap(CapKind kind) {
    return kind != CapKind::OnlineTime;
}

// The largest caps taken: 1024 TB, and 100,000 hours.
inline constexpr std::uint64_t kLargestByteCap = std::uint64_t{1} << 50;
inline constexpr std::uint64_t kLargestTimeCap = 100'000ULL * 3600;

// What a typed or stored cap says.
struct CapInput {
    enum class Outcome {
        None,     // empty: no cap
        Taken,    // `amount` holds the cap
        Refused,  // not a cap; `why` says what to type instead
    };
    Outcome outcome = Outcome::None;
    std::uint64_t amount = 0;  // bytes, or seconds for the online-time cap
    std::string why;
    // The cap in its stored form, the same under every locale: the text as typed, its blanks
    // around it taken away and its decimal separator written ".": "1,5 GB" gives "1.5 GB".
    std::string stored;

    bool taken() const { return outcome == Outcome::Taken; }
};

// How the user writes numbers. "." is read as a decimal separator under every locale, so a
// text that holds the locale's thousands separator where it could be a thousands group
// ("1.000 GB" where "." groups thousands) is refused as ambiguous.
struct CapNumberForm {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator;
};
// The stored form of caps: "." for decimals, no thousands separator.
inline const CapNumberForm kStoredCapForm{};

// A byte cap: a positive number ("50", "1.5", or with the locale's decimal separator "1,5"
// where that is the separator), blanks allowed around it, and a unit KB, MB, GB or TB in any
// case. No unit, a sign, an exponent, thousands separators or a cap of zero or above the
// largest are refused. Empty or blank: no cap.
CapInput parseByteCap(std::string_view text, const CapNumberForm& form = kStoredCapForm);
// An online-time cap in hours: a positive number, optionally followed by "h", "hour" or
// "hours". Empty or blank: no cap.
CapInput parseTimeCap(std::string_view text, const CapNumberForm& form = kStoredCapForm);
// The parser of the cap's kind.
CapInput parseCap(CapKind kind, std::string_view text, const CapNumberForm& form = kStoredCapForm);

// A stored cap as the user writes it: its decimal point as the locale's decimal separator.
std::string capTextForUser(std::string_view stored, std::string_view decimalSeparator);

// The used share of a cap in whole percent, rounded down ("99%" until the cap is reached).
std::uint64_t capPercent(std::uint64_t used, std::uint64_t cap);
// True once `used` is at least `percent` % of `cap`; exact for every cap that is taken.
bool thresholdReached(std::uint64_t used, std::uint64_t cap, int percent);

// The day a stored date "yyyy/mm/dd" names; nothing when it names none.
std::optional<std::chrono::sys_days> calendarDayOf(std::string_view text);

// The days of the period of a personal file, counted in whole calendar days. The period begins
// on the file's creation date (the first day it holds spans for) and ends the day before its
// rollover date.
struct PeriodDays {
    int length = 0;       // days from the creation date to the rollover date
    int elapsed = 0;      // days of the period so far, today included (1 on its first day)
    int left = 0;         // days of the period still to come, today included (0 once it is over)
    std::string lastDay;  // "yyyy/mm/dd"
};
// Nothing when a date is not a valid "yyyy/mm/dd", the rollover date is not after the creation
// date, or today lies before the creation date (the clock was set back).
std::optional<PeriodDays> periodDays(std::string_view created, std::string_view rollover,
                                     const LocalDateTime& today);

// The period's use at its last day if it goes on at its pace so far: used / elapsed days ×
// period length, rounded to the nearest unit. Nothing before the period has begun.
std::optional<std::uint64_t> projectedUse(std::uint64_t used, const PeriodDays& days);

}  // namespace kestro
