/*
 * Checks the text helpers behind record stamps. It covers the 12-hour date-and-time stamp,
 * zero-padded fields, the rollover date in the next month, the seconds and same-minute readers,
 * locale-based short dates and the byte-size display. Each test feeds fixed inputs and compares
 * exact strings, so the expected texts here pin down the stored format.
 */
#include "core/store/stamp.h"

#include <gtest/gtest.h>

#include <utility>

namespace kestro {
namespace {

// Hour 0 shows as 12 am and hour 12 as 12 pm, while hour 21 becomes 09 pm. Years under 1000 are
// padded to four digits, as 999 becomes 0999.
TEST(Stamp, TwelveHourClockWithAmPm) {
    struct Row {
        LocalDateTime t;
        const char* stamp;
    };
    const Row rows[] = {
        {{2024, 3, 5, 0, 30, 15}, "2024/03/05, 12:30:15 am"},
        {{2024, 3, 5, 12, 5, 0}, "2024/03/05, 12:05:00 pm"},
        {{2024, 3, 5, 21, 7, 3}, "2024/03/05, 09:07:03 pm"},
        {{2024, 3, 5, 11, 59, 59}, "2024/03/05, 11:59:59 am"},
        {{999, 1, 2, 13, 0, 0}, "0999/01/02, 01:00:00 pm"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(formatStamp(r.t), r.stamp);
    }
}

// Fields are padded with zeros to their width and never cut: a damaged header's day 255 is
// shown as it is.
TEST(Stamp, NumbersArePaddedToTheirWidthAndNeverCut) {
    // Negative numbers keep their sign and get no padding, so -5 gives "-5" and not "0-5";
    // three-digit values pass through whole.
    const std::pair<int, const char*> twos[] = {{0, "00"},    {7, "07"},  {42, "42"},
                                                {123, "123"}, {-5, "-5"}, {-42, "-42"}};
    for (const auto& [n, text] : twos) {
        EXPECT_EQ(twoDigits(n), text) << n;
    }
    EXPECT_EQ(formatDate({5, 1, 2, 0, 0, 0}), "0005/01/02");
    EXPECT_EQ(formatDate({12345, 12, 31, 0, 0, 0}), "12345/12/31");
    // Day 255 after January 31 moves the month to February and writes the day as given, without
    // checking it against the month's length.
    EXPECT_EQ(rolloverDate({2024, 1, 31, 0, 0, 0}, 255), "2024/02/255");
}

// The rollover date is the next month with the given day; from December 20 with day 5 the year
// also moves on, giving 2025/01/05.
TEST(Stamp, RolloverDateIsStartingDayOfNextMonth) {
    EXPECT_EQ(rolloverDate({2024, 12, 20, 0, 0, 0}, 5), "2025/01/05");
    EXPECT_EQ(rolloverDate({2024, 11, 30, 0, 0, 0}, 28), "2024/12/28");
    EXPECT_EQ(rolloverDate({2024, 1, 31, 0, 0, 0}, 1), "2024/02/01");
    EXPECT_EQ(rolloverDate({2024, 6, 20, 0, 0, 0}, 15), "2024/07/15");
}

TEST(Stamp, SecondsHelpers) {
    // startSeconds gives the seconds left in the minute, 60 - 3 = 57, but 0 at second 00.
    // endSeconds gives the seconds themselves, 59, and 0 for an out-of-range 75.
    EXPECT_EQ(startSeconds("2024/03/05, 09:07:03 pm"), 57);
    EXPECT_EQ(endSeconds("2024/03/05, 09:07:59 pm"), 59);
    EXPECT_EQ(startSeconds("2024/03/05, 09:07:00 pm"), 0);
    EXPECT_EQ(endSeconds("2024/03/05, 09:07:00 pm"), 0);
    EXPECT_EQ(endSeconds("2024/03/05, 09:07:75 pm"), 0);
    // A non-digit in the seconds, or an empty stamp, raises ConversionError rather than giving 0.
    EXPECT_THROW(startSeconds("2024/03/05, 09:07:x3 pm"), ConversionError);
    EXPECT_THROW(endSeconds(""), ConversionError);
}

TEST(Stamp, SameMinuteIgnoresSeconds) {
    EXPECT_TRUE(sameClockMinute("2024/03/05, 09:07:03 pm", "2024/03/05, 09:07:59 pm"));
    EXPECT_FALSE(sameClockMinute("2024/03/05, 09:07:03 pm", "2024/03/05, 09:08:03 pm"));
    EXPECT_FALSE(sameClockMinute("2024/03/05, 09:07:03 pm", "2024/03/06, 09:07:03 pm"));
    // Two empty stamps count as the same minute.
    EXPECT_TRUE(sameClockMinute("", ""));
}

TEST(Stamp, ShortDateGoesThroughTheLocaleAndRejectsBadDates) {
    // The stored-form locale writes year/month/day with slashes. A dashed date followed by a time
    // is still read, and February 29 passes only in a leap year.
    StoredFormLocale locale;
    EXPECT_EQ(shortDateOf("2024/03/05", locale), "2024/03/05");
    EXPECT_EQ(shortDateOf("2024-02-29, 10:00:00 am", locale), "2024/02/29");
    EXPECT_THROW(shortDateOf("2023/02/29", locale), ConversionError);
    EXPECT_THROW(shortDateOf("2024/13/01", locale), ConversionError);
    EXPECT_THROW(shortDateOf("20x4/03/05", locale), ConversionError);
    EXPECT_THROW(shortDateOf("", locale), ConversionError);
}

TEST(Stamp, FriendlyBytes) {
    StoredFormLocale locale;
    struct Row {
        std::uint64_t count;
        const char* text;
    };
    // A count moves up one unit only once it reaches 1024 of that unit, so 1023 stays in bytes.
    // 1048575 is about 1023.999 KB and rounds to 1,024.00 KB. Terabytes are the top unit, so
    // larger counts only grow the number.
    const Row rows[] = {
        {0, "0.00 B"},
        {1000, "1,000.00 B"},
        {1023, "1,023.00 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1,024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1,024.00 MB"},
        {1073741824, "1.00 GB"},
        {4294967295ull, "4.00 GB"},
        {5368709120ull, "5.00 GB"},
        {1099511627776ull, "1.00 TB"},
        {1234567ull * 1099511627776ull, "1,234,567.00 TB"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(friendlyBytes(r.count, locale), r.text) << r.count;
    }
}

TEST(Stamp, FriendlyBytesUsesTheLocaleSeparators) {
    // A locale using '.' for thousands and ',' for decimals swaps both marks in the output for
    // 1000 bytes.
    struct Dotted final : LocaleFormat {
        std::string shortDate(int, int, int) const override { return ""; }
        std::string thousandsSeparator() const override { return "."; }
        std::string decimalSeparator() const override { return ","; }
    } locale;
    EXPECT_EQ(friendlyBytes(1000, locale), "1.000,00 B");
}

}  // namespace
}  // namespace kestro
