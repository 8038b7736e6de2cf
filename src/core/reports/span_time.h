#pragma once
// How long one online span lasted, worked out from its counted minute changes and the seconds
// of its two stamps, and the running total of the spans of a period.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestro {

struct SpanTime {
    std::int32_t minutes = 0;  // whole minutes; hours are minutes div 60
    int seconds = 0;           // 0..59

    std::int64_t inSeconds() const { return std::int64_t{minutes} * 60 + seconds; }
    friend bool operator==(const SpanTime&, const SpanTime&) = default;
};

// The span time of a record from its stamps (only their seconds and minutes are read) and its
// counted minute changes. Throws ConversionError when a stamp's seconds are not digits.
SpanTime spanTime(std::string_view startStamp, std::string_view endStamp,
                  std::int32_t countedMinutes);

// "hh:mm:ss": hours = minutes div 60, every number with a leading "0" when it is one
// character long; hours are not limited to two digits.
std::string timeText(std::int64_t minutes, int seconds);
inline std::string timeText(SpanTime t) {
    return timeText(t.minutes, t.seconds);
}
// The same text, appended to `out`.
void appendTimeText(std::string& out, std::int64_t minutes, int seconds);

// The total time of the spans summarised so far: whole minutes and the seconds carried
// towards the next minute.
class TimeTotal {
  public:
    void add(SpanTime t) {
        carriedSeconds_ += t.seconds;
        minutes_ += t.minutes;
        if (carriedSeconds_ >= 60) {
            minutes_ += carriedSeconds_ / 60;
            carriedSeconds_ %= 60;
        }
    }
    std::int64_t minutes() const { return minutes_; }
    int seconds() const { return carriedSeconds_; }
    std::int64_t inSeconds() const { return minutes_ * 60 + carriedSeconds_; }
    std::string text() const { return timeText(minutes_, carriedSeconds_); }

  private:
    std::int64_t minutes_ = 0;  // 64-bit: a damaged file's huge minute counts cannot overflow
    int carriedSeconds_ = 0;
};

}  // namespace kestro
