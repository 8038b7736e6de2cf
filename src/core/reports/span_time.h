#pragma once
// How long one online span lasted, worked out from its counted minute changes and the seconds
// of its two stamps, and the text of the total time of the spans of a period.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ports/usage.h"
#include "core/store/profile_record.h"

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

// The figure one span record stands for: its bytes, and the time worked out from its stamps and
// counted minutes (given as `time` where the caller has it already). Throws ConversionError as
// spanTime does.
template <class Text>
Usage spanUsage(const BasicProfileRecord<Text>& record, SpanTime time) {
    return {time.inSeconds(), record.downloaded(), record.uploaded()};
}
template <class Text>
Usage spanUsage(const BasicProfileRecord<Text>& record) {
    return spanUsage(record, spanTime(record.startStamp, record.endStamp, record.minutes));
}

// The text of a total time in seconds, such as the spans of a period add up to: its whole
// minutes and the seconds carried towards the next minute, as timeText writes them.
std::string totalTimeText(std::int64_t seconds);

}  // namespace kestro
