#pragma once
// Date and stamp texts of the personal file ("yyyy/mm/dd", "yyyy/mm/dd, hh:nn:ss am") and the
// small helpers that read them back by fixed character positions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ports/clock.h"
#include "core/ports/locale_format.h"

namespace kestro {

// A text that should hold a number or a date and does not. It ends the operation that read
// the text, and its message says what could not be converted.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// At least two digits: "07", "31", "123".
std::string twoDigits(int n);

std::string formatDate(const LocalDateTime& t);    // "2024/03/05"
std::string formatTime12(const LocalDateTime& t);  // "09:07:03 pm"
std::string formatStamp(const LocalDateTime& t);
// The moment a stamp names, only for a text that formatStamp gives exactly; else nothing.
std::optional<LocalDateTime> parseStamp(std::string_view stamp);
// Seconds from 1970/01/01 to the moment, counted in local days of 86,400 seconds.
long long serialSeconds(const LocalDateTime& t);  // "2024/03/05, 09:07:03 pm"

// The day the next period begins: StartingDay of the month after today's month.
std::string rolloverDate(const LocalDateTime& today, std::uint32_t startingDay);

bool isValidDate(int year, int month, int day);

// The two characters before the stamp's last three as a number (from the start of a stamp too
// short to hold them); throws ConversionError when they are not digits.
int stampSecondsOfText(std::string_view stamp);
// The same, read in place when they are two digits, which is every record's usual case.
inline int stampSeconds(std::string_view stamp) {
    const std::size_t n = stamp.size();
    if (n >= 5) {
        const auto tens = static_cast<unsigned>(stamp[n - 5] - '0');
        const auto ones = static_cast<unsigned>(stamp[n - 4] - '0');
        if (tens <= 9 && ones <= 9) {
            return static_cast<int>(tens * 10 + ones);
        }
    }
    return stampSecondsOfText(stamp);
}
// Seconds left in the minute the span started: 60 - s for seconds s in 1..59, else 0.
inline int startSeconds(std::string_view stamp) {
    const int s = stampSeconds(stamp);
    return s >= 1 && s <= 59 ? 60 - s : 0;
}
// The stamp's seconds s when they lie in 1..59, else 0.
inline int endSeconds(std::string_view stamp) {
    const int s = stampSeconds(stamp);
    return s >= 1 && s <= 59 ? s : 0;
}
// True when the two stamps are equal once their ":ss" is removed: the same clock minute.
bool sameClockMinute(std::string_view a, std::string_view b);
// "yyyy/mm/dd" (by character positions) in the user's short date form.
std::string shortDateOf(std::string_view text, const LocaleFormat& locale);
// "1,023.00 B", "1.50 KB", "1,024.00 MB", "2.00 GB", "1.00 TB".
std::string friendlyBytes(std::uint64_t count, const LocaleFormat& locale);

// The same texts as friendlyBytes, appended to a text: the locale's separators are
// asked once, so a listing of many counts builds no text of its own.
class FriendlyBytes {
  public:
    explicit FriendlyBytes(const LocaleFormat& locale);
    void appendTo(std::string& out, std::uint64_t count) const;

  private:
    void appendTwoDecimals(std::string& out, double value, std::string_view unit) const;

    std::string thousands_;
    std::string decimal_;
};

// Whole number from a text of digits; anything else throws ConversionError.
int toInt(std::string_view digits);
// Characters from the 1-based position `index`, as many as `count` and the text allow; a
// position before the first character starts at the first.
std::string_view copyText(std::string_view text, long index, long count);

}  // namespace kestro
