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

// +1 for " pm", 0 for " am", -1 for nothing, nullopt for anything else.
std::optional<int> readHalfOfDay(std::string_view rest) {
    if (rest.empty()) {
        return -1;
    }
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

// Ordinal comparison of a1 + a2 with b1 + b2, without building either text.
bool concatenationGreater(std::string_view a1, std::string_view a2, std::string_view b1,
                          std::string_view b2) {
    const auto at = [](std::string_view x1, std::string_view x2, std::size_t i) {
        return static_cast<unsigned char>(i < x1.size() ? x1[i] : x2[i - x1.size()]);
    };
    const std::size_t na = a1.size() + a2.size();
    const std::size_t nb = b1.size() + b2.size();
    for (std::size_t i = 0; i < std::min(na, nb); ++i) {
        if (at(a1, a2, i) != at(b1, b2, i)) {
            return at(a1, a2, i) > at(b1, b2, i);
        }
    }
    return na > nb;
}

void takeParts(std::string_view stamp, std::string& date, std::string& time) {
    if (!stamp.empty()) {
        date.assign(copyText(stamp, 1, 10));
        time.assign(copyText(stamp, 13, 11));  // after "yyyy/mm/dd, "
    }
}

}  // namespace

bool toTwentyFourHour(std::string& time) {
    std::size_t at = 0;
    const std::optional<int> hour = readNumber(time, at);
    const bool firstColon = hour && readSeparator(time, at);
    const std::optional<int> minute = firstColon ? readNumber(time, at) : std::nullopt;
    const bool secondColon = minute && readSeparator(time, at);
    const std::optional<int> second = secondColon ? readNumber(time, at) : std::nullopt;
    if (!second || *minute > 59 || *second > 59) {
        return false;
    }
    const std::optional<int> half = readHalfOfDay(std::string_view(time).substr(at));
    if (!half || *hour > (*half < 0 ? 23 : 12)) {
        return false;
    }
    const int hour24 = *half < 0 ? *hour : *hour % 12 + 12 * *half;
    time.clear();
    for (const int part : {hour24, *minute, *second}) {
        time += time.empty() ? "" : ":";
        time += static_cast<char>('0' + part / 10);
        time += static_cast<char>('0' + part % 10);
    }
    return true;
}

bool EndBeforeStartMark::next(std::string_view storedStart, std::string_view storedEnd) {
    takeParts(storedStart, startDate_, startTime_);
    takeParts(storedEnd, endDate_, endTime_);
    if (!startTime_.empty() && !endTime_.empty() && toTwentyFourHour(startTime_)) {
        toTwentyFourHour(endTime_);
    }
    return concatenationGreater(startDate_, startTime_, endDate_, endTime_);
}

}  // namespace kestro
