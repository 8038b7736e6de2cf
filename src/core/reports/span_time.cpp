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

}  // namespace

SpanTime spanTime(std::string_view startStamp, std::string_view endStamp,
                  std::int32_t countedMinutes) {
    const int leftInStartMinute = startSeconds(startStamp);
    const int startSecond = leftInStartMinute != 0 ? 60 - leftInStartMinute : 0;
    const int endSecond = endSeconds(endStamp);

    // The working seconds are a signed 8-bit value; the helpers keep them within 0..118.
    std::int8_t sec = 0;
    std::int32_t m = countedMinutes;
    if (m > 0) {
        --m;  // the last counted change is made up of the two partial minutes
        sec = static_cast<std::int8_t>(leftInStartMinute);
    } else if (endSecond == 0) {
        sec = static_cast<std::int8_t>(leftInStartMinute);
    }
    if (m > 0 || endSecond < startSecond) {
        sec = static_cast<std::int8_t>(sec + endSecond);
    } else {
        sec = static_cast<std::int8_t>(sec + endSecond - startSecond);
    }
    if (m == 0 && sameClockMinute(startStamp, endStamp)) {
        const int within =
            endSecond < startSecond ? 60 - startSecond + endSecond : endSecond - startSecond;
        return {0, within};
    }
    return {m + sec / 60, sec % 60};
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
