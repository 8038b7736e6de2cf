/*
 * Decides whether a stored span's end stamp comes before its start stamp by comparing date and
 * time texts in byte order. Times in 12-hour form with " am" or " pm" are first rewritten as
 * 24-hour "hh:mm:ss", so that the comparison follows the clock. EndBeforeStartMark keeps
 * fixed-size copies of each stamp's date and time parts. An empty stamp leaves the parts from the
 * previous call of next in place.
 */
#include "core/reports/end_before_start.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/store/stamp.h"

namespace kestro {

namespace {

// A number of one or two digits at `at`, which moves past it.
std::optional<int> readNumber(std::string_view text, std::size_t& at) {
    int value = 0;
    std::size_t digits = 0;
    // Stops after two digits, so "123" reads 12 and leaves `at` on the '3'.
    while (at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    return digits == 0 ? std::nullopt : std::optional<int>(value);
}

bool readSeparator(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == ':') {
        ++at;
        return true;
    }
    return false;
}

struct ClockReading {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool isTwoDigits(std::string_view text, std::size_t at) {
    return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
}

// "h:m:s", each number of one or two digits, at the start of `time`; `at` moves past it. The
// stored form "hh:mm:ss" is read by its fixed positions, with the same result.
std::optional<ClockReading> readClock(std::string_view time, std::size_t& at) {
    // The size check comes first, so the fixed indexes up to 7 are always inside the text.
    if (time.size() >= 8 && isTwoDigits(time, 0) && time[2] == ':' && isTwoDigits(time, 3) &&
        time[5] == ':' && isTwoDigits(time, 6)) {
        at = 8;
        const auto number = [time](std::size_t i) {
            return (time[i] - '0') * 10 + time[i + 1] - '0';
        };
        return ClockReading{number(0), number(3), number(6)};
    }
    // Each step runs only if the one before it succeeded. For example, "9:5:7 pm" gives 9, 5 and
    // 7, with `at` left at 5.
    const std::optional<int> hour = readNumber(time, at);
    const bool firstColon = hour && readSeparator(time, at);
    const std::optional<int> minute = firstColon ? readNumber(time, at) : std::nullopt;
    const bool secondColon = minute && readSeparator(time, at);
    const std::optional<int> second = secondColon ? readNumber(time, at) : std::nullopt;
    if (!second) {
        return std::nullopt;
    }
    return ClockReading{*hour, *minute, *second};
}

// +1 for " pm", 0 for " am", -1 for nothing, nullopt for anything else.
std::optional<int> readHalfOfDay(std::string_view rest) {
    if (rest.empty()) {
        return -1;
    }
    // The rest must be exactly a space, a letter and an m, in either case; "pm" without the space
    // is refused.
    if (rest.size() != 3 || rest[0] != ' ' || (rest[2] != 'm' && rest[2] != 'M')) {
        return std::nullopt;
    }
    if (rest[1] == 'a' || rest[1] == 'A') {
        return 0;
    }
    if (rest[1] == 'p' || rest[1] == 'P') {
        return 1;
    }
    return std::nullopt;
}

// Ordinal comparison of a1 + a2 with b1 + b2, without building either text. Parts of equal
// length, as two full dates are, are compared part by part.
bool concatenationGreater(std::string_view a1, std::string_view a2, std::string_view b1,
                          std::string_view b2) {
    // Equal-length first parts let the comparison go part by part with no combined text.
    if (a1.size() == b1.size()) {
        const int first = a1.compare(b1);
        return first != 0 ? first > 0 : a2 > b2;
    }
    const auto at = [](std::string_view x1, std::string_view x2, std::size_t i) {
        return static_cast<unsigned char>(i < x1.size() ? x1[i] : x2[i - x1.size()]);
    };
    const std::size_t na = a1.size() + a2.size();
    const std::size_t nb = b1.size() + b2.size();
    // Otherwise, characters are compared over the two texts read as one. When one text is a prefix
    // of the other, the longer one is greater.
    for (std::size_t i = 0; i < std::min(na, nb); ++i) {
        if (at(a1, a2, i) != at(b1, b2, i)) {
            return at(a1, a2, i) > at(b1, b2, i);
        }
    }
    return na > nb;
}

}  // namespace

std::optional<std::array<char, 8>> twentyFourHourOf(std::string_view time) {
    std::size_t at = 0;
    const std::optional<ClockReading> clock = readClock(time, at);
    if (!clock || clock->minute > 59 || clock->second > 59) {
        return std::nullopt;
    }
    const std::optional<int> half = readHalfOfDay(time.substr(at));
    // The hour may be at most 23 without a suffix and at most 12 with one.
    if (!half || clock->hour > (*half < 0 ? 23 : 12)) {
        return std::nullopt;
    }
    // "12:30:00 am" gives 0, "12:30:00 pm" gives 12, and "1:05:09 pm" gives 13.
    const int hour24 = *half < 0 ? clock->hour : clock->hour % 12 + 12 * *half;
    std::array<char, 8> text{'0', '0', ':', '0', '0', ':', '0', '0'};
    const auto put = [&text](std::size_t first, int part) {
        text[first] = static_cast<char>('0' + part / 10);
        text[first + 1] = static_cast<char>('0' + part % 10);
    };
    put(0, hour24);
    put(3, clock->minute);
    put(6, clock->second);
    return text;
}

bool toTwentyFourHour(std::string& time) {
    const std::optional<std::array<char, 8>> text = twentyFourHourOf(time);
    if (text) {
        time.assign(text->data(), text->size());
    }
    return text.has_value();
}

void EndBeforeStartMark::Part::assign(std::string_view text) {
    // Text longer than the part's capacity is cut to fit.
    size_ = std::min(text.size(), chars_.size());
    std::copy_n(text.data(), size_, chars_.data());
}

void EndBeforeStartMark::takeParts(std::string_view stamp, Part& date, Part& time) {
    if (!stamp.empty()) {
        date.assign(copyText(stamp, 1, 10));
        time.assign(copyText(stamp, 13, 11));  // after "yyyy/mm/dd, "
    }
}

bool EndBeforeStartMark::next(std::string_view storedStart, std::string_view storedEnd) {
    takeParts(storedStart, startDate_, startTime_);
    takeParts(storedEnd, endDate_, endTime_);
    if (!startTime_.empty() && !endTime_.empty()) {
        // The end time is converted only once the start time has converted.
        if (const auto start = twentyFourHourOf(startTime_.view())) {
            startTime_.assign({start->data(), start->size()});
            if (const auto end = twentyFourHourOf(endTime_.view())) {
                endTime_.assign({end->data(), end->size()});
            }
        }
    }
    return concatenationGreater(startDate_.view(), startTime_.view(), endDate_.view(),
                                endTime_.view());
}

}  // namespace kestro
