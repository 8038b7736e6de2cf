#include "core/reports/span_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/ports/usage.h"
#include "core/store/stamp.h"

namespace kestro {
namespace {

std::string at(const char* clock) {
    return std::string("2024/03/05, ") + clock;
}

struct SpanRow {
    const char* name;
    const char* start;
    const char* end;
    std::int32_t counted;
    const char* text;
};

class SpanTimeRows : public ::testing::TestWithParam<SpanRow> {};

TEST_P(SpanTimeRows, FromCountedMinutesAndStampSeconds) {
    const SpanRow& row = GetParam();
    EXPECT_EQ(timeText(spanTime(at(row.start), at(row.end), row.counted)), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, SpanTimeRows,
    ::testing::Values(SpanRow{"ShortSameMinute", "10:00:10 am", "10:00:40 am", 0, "00:00:30"},
                      SpanRow{"EndOnTheMinute", "10:00:50 am", "10:01:00 am", 0, "00:00:10"},
                      SpanRow{"OneChange", "10:00:50 am", "10:01:20 am", 1, "00:00:30"},
                      SpanRow{"ThreeChanges", "10:00:50 am", "10:03:20 am", 3, "00:02:30"},
                      SpanRow{"OverAnHour", "09:59:30 am", "11:15:45 am", 76, "01:16:15"},
                      // The same minute with the end before the start wraps round the minute.
                      SpanRow{"EndBeforeStartSameMinute", "10:00:40 am", "10:00:10 am", 0,
                              "00:00:30"},
                      // A negative count (a damaged record) is worked through as stored.
                      SpanRow{"NegativeCount", "10:00:10 am", "10:00:40 am", -5, "00:-5:30"}),
    [](const ::testing::TestParamInfo<SpanRow>& row) { return std::string(row.param.name); });

// Spans whose listed time once fell short of their real length: the start's own seconds were
// dropped after one minute change, and a start at second 00 lost its whole first minute.
constexpr SpanRow kRealLengthRows[] = {
    {"OneChangeEndAfterStart", "10:00:10 am", "10:01:20 am", 1, "00:01:10"},
    {"OneChangeNearlyTwoMinutes", "12:00:05 pm", "12:01:55 pm", 1, "00:01:50"},
    {"OneChangeEndOnStartSecond", "10:00:20 am", "10:01:20 am", 1, "00:01:00"},
    {"FromTheMinuteTwoChanges", "01:00:00 am", "01:02:30 am", 2, "00:02:30"},
    {"FromTheMinuteFifteenChanges", "12:30:00 pm", "12:45:30 pm", 15, "00:15:30"},
    {"FromAndToTheMinute", "10:00:00 am", "10:05:00 am", 5, "00:05:00"},
    {"FromTheMinuteOneChange", "10:00:00 am", "10:01:00 am", 1, "00:01:00"},
    {"AcrossMidnight", "11:59:59 pm", "12:00:01 am", 1, "00:00:02"},
};
INSTANTIATE_TEST_SUITE_P(RealLength, SpanTimeRows, ::testing::ValuesIn(kRealLengthRows),
                         [](const ::testing::TestParamInfo<SpanRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(SpanTime, HugeCountedMinutesNeitherOverflowNorWrap) {
    const SpanTime t = spanTime(at("10:00:50 am"), at("10:03:20 am"), INT32_MAX);
    EXPECT_EQ(t, (SpanTime{INT32_MAX - 1, 30}));
    EXPECT_EQ(timeText(t), "35791394:06:30");
}

// A span record stands for the time its stamps and counted minutes give, and its own bytes; a
// record read in place stands for the same.
TEST(SpanUsage, TakesTheWorkedTimeAndTheRecordsBytes) {
    const ProfileRecord record =
        makeSpanRecord(4'000'000'000u, 7, at("09:59:30 am"), at("11:15:45 am"), 76);
    const Usage expected{76 * 60 + 15, 4'000'000'000u, 7};
    EXPECT_EQ(spanUsage(record), expected);
    EXPECT_EQ(spanUsage(viewRecord(encodeRecord(record))), expected);
    EXPECT_THROW(spanUsage(makeSpanRecord(1, 1, at("10:00:x0 am"), at("10:00:40 am"), 0)),
                 ConversionError);
}

TEST(SpanTime, SecondsThatAreNotDigitsStopTheWork) {
    EXPECT_THROW(spanTime(at("10:00:x0 am"), at("10:00:40 am"), 0), ConversionError);
    EXPECT_THROW(spanTime(at("10:00:10 am"), "", 0), ConversionError);
}

// The spans' times add up as one figure in seconds; the total's text folds them into minutes.
TEST(TotalTime, FoldsCarriedSecondsIntoMinutes) {
    Usage total;
    total.add({SpanTime{2, 30}.inSeconds(), 0, 0});
    EXPECT_EQ(totalTimeText(total.seconds), "00:02:30");
    total.add({SpanTime{0, 45}.inSeconds(), 0, 0});
    EXPECT_EQ(totalTimeText(total.seconds), "00:03:15");
    EXPECT_EQ(total.seconds, 195);
}

TEST(TotalTime, HoursAreNotLimitedToTwoDigits) {
    Usage total;
    total.add({SpanTime{7204, 39}.inSeconds(), 0, 0});
    total.add({SpanTime{0, 30}.inSeconds(), 0, 0});
    EXPECT_EQ(totalTimeText(total.seconds), "120:05:09");
}

TEST(TotalTime, SumsPastTheRangeOfThirtyTwoBits) {
    Usage total;
    for (int i = 0; i < 3; ++i) {
        total.add({SpanTime{INT32_MAX, 0}.inSeconds(), 0, 0});
    }
    EXPECT_EQ(total.seconds, 3 * std::int64_t{INT32_MAX} * 60);
    EXPECT_EQ(totalTimeText(total.seconds), "107374182:21:00");
}

// A total below zero (a damaged file's) still carries seconds from 0 to 59, as the minutes
// round down.
TEST(TotalTime, ANegativeTotalRoundsItsMinutesDown) {
    EXPECT_EQ(totalTimeText(-90), timeText(-2, 30));
    EXPECT_EQ(totalTimeText(-60), timeText(-1, 0));
}

}  // namespace
}  // namespace kestro
