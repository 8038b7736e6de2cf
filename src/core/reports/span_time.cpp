#include "core/reports/span_time.h"

#include <charconv>
#include <cstdint>
#include <iterator>

#include "core/store/stamp.h"

namespace kestro {

namespace {

void appendPadded(std::string& out, std::int64_t n) {
    char digits[24];
    char* end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
    if (end - digits == 1) {
        out.push_back('0');
    }
    out.append(digits, end);
}

// A span over M >= 1 minute changes: the seconds left in its first minute, the M - 1 whole
// minutes between, and the seconds of its last minute.
SpanTime spanOverMinuteChanges(std::string_view startStamp, std::string_view endStamp,
                               std::int32_t countedMinutes) {
    const int startSecond = stampSeconds(startStamp);
    const int leftInStartMinute = startSecond <= 59 ? 60 - startSecond : 0;
    const int sec = leftInStartMinute + endSeconds(endStamp);
    return {countedMinutes - 1 + sec / 60, sec % 60};
}

}  // namespace

SpanTime spanTime(std::string_view startStamp, std::string_view endStamp,
                  std::int32_t countedMinutes) {
    if (countedMinutes > 0) {
        return spanOverMinuteChanges(startStamp, endStamp, countedMinutes);
    }
    const int leftInStartMinute = startSeconds(startStamp);
    const int startSecond = leftInStartMinute != 0 ? 60 - leftInStartMinute : 0;
    const int endSecond = endSeconds(endStamp);
    if (countedMinutes == 0 && sameClockMinute(startStamp, endStamp)) {
        const int within =
            endSecond < startSecond ? 60 - startSecond + endSecond : endSecond - startSecond;
        return {0, within};
    }
    // No minute change seen although the stamps' minutes differ, or a damaged negative count:
    // the seconds of the two partial minutes, worked through as stored.
    int sec = endSecond == 0 ? leftInStartMinute : 0;
    sec += endSecond < startSecond ? endSecond : endSecond - startSecond;
    return {countedMinutes + sec / 60, sec % 60};
}

std::string totalTimeText(std::int64_t seconds) {
    // Whole minutes rounded down, so the seconds carried are always 0 to 59.
    std::int64_t minutes = seconds / 60;
    if (seconds % 60 < 0) {
        --minutes;
    }
    return timeText(minutes, static_cast<int>(seconds - minutes * 60));
}

std::string timeText(std::int64_t minutes, int seconds) {
    std::string text;
    appendTimeText(text, minutes, seconds);
    return text;
}

void appendTimeText(std::string& out, std::int64_t minutes, int seconds) {
    appendPadded(out, minutes / 60);
    out.push_back(':');
    appendPadded(out, minutes % 60);
    out.push_back(':');
    appendPadded(out, seconds);
}

}  // namespace kestro
