#include "core/reports/listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/ports/locale_format.h"
#include "core/store/stamp.h"

namespace kestro {
namespace {

// Counts at the edges of every unit and of the rounding to hundredths: x.xx5 exactly, just
// below and above it, and values that round up into another digit or the next thousand.
TEST(ListingText, FriendlyBytesAtUnitAndRoundingEdges) {
    struct Row {
        std::uint64_t count;
        const char* text;
    };
    const Row rows[] = {
        {999, "999.00 B"},
        {1029, "1.00 KB"},
        {1030, "1.01 KB"},
        {1152, "1.13 KB"},  // 1.125 rounds away from zero
        {1408, "1.38 KB"},  // 1.375
        {1535, "1.50 KB"},
        {10234, "9.99 KB"},
        {10235, "10.00 KB"},
        {1048570, "1,023.99 KB"},
        {1048571, "1,024.00 KB"},
        {1179648, "1.13 MB"},  // 1.125
        {123456789, "117.74 MB"},
        {1099511627775ull, "1,024.00 GB"},
        {1105009185914ull, "1.00 TB"},
        {UINT64_MAX, "16,777,216.00 TB"},
    };
    const StoredFormLocale locale;
    const FriendlyBytes bytes(locale);
    for (const Row& r : rows) {
        std::string appended = "x";
        bytes.appendTo(appended, r.count);
        EXPECT_EQ(appended, std::string("x") + r.text) << r.count;
        EXPECT_EQ(friendlyBytes(r.count, locale), r.text) << r.count;
    }
}

// Damaged files give negative minute counts; every number keeps its sign and is padded only
// when it is one digit.
TEST(ListingText, TimeTextsPadOnlyOneDigitNumbers) {
    struct Row {
        std::int64_t minutes;
        int seconds;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, "00:00:00"},   {599, 9, "09:59:09"},    {600, 10, "10:00:10"},  {-5, 0, "00:-5:00"},
        {-65, 7, "-1:-5:07"}, {-600, 59, "-10:00:59"}, {6000, 0, "100:00:00"},
    };
    for (const Row& r : rows) {
        std::string appended = "time: ";
        appendTimeText(appended, r.minutes, r.seconds);
        EXPECT_EQ(appended, std::string("time: ") + r.text) << r.minutes;
        EXPECT_EQ(timeText(r.minutes, r.seconds), r.text) << r.minutes;
    }
}

// The listing appended to one text holds the window's lines, in order, each with its break,
// in a locale whose separators are longer than one character.
TEST(ListingText, AppendedLinesAreTheWindowsLines) {
    struct Spaced final : LocaleFormat {
        std::string shortDate(int, int, int) const override { return ""; }
        std::string thousandsSeparator() const override { return " '"; }
        std::string decimalSeparator() const override { return " ,"; }
    } locale;
    const ListingText text(locale);
    for (const bool mark : {false, true}) {
        ListedSpan span;
        span.startStamp = "2024/03/05, 11:59:58 pm";
        span.endStamp = "2024/03/06, 12:00:07 am";
        span.time = {61, 9};
        span.usage = {span.time.inSeconds(), 4'000'000'000u, 1'023'000u};
        span.endBeforeStart = mark;
        std::string expected;
        for (const std::string& line : listingLines(span, locale)) {
            expected += line + "\r\n";
        }
        std::string appended;
        text.appendLines(appended, span, "\r\n");
        EXPECT_EQ(appended, expected);
        const std::string shownMark = mark ? " *" : "";
        EXPECT_EQ(expected, "start: 2024/03/05, 11:59:58 pm" + shownMark +
                                "\r\n_end: 2024/03/06, 12:00:07 am" + shownMark +
                                "\r\ntime: 01:01:09\r\ndownloaded bytes: 3 ,73 GB\r\n"
                                "uploaded bytes: 999 ,02 KB\r\n \r\n");
    }
}

}  // namespace
}  // namespace kestro
