/*
 * Checks UsageHistory, which spreads each span's usage over calendar days and over the 24 hours of
 * the day, along with the date and stamp parsing and the proportional split it uses. Hand-worked
 * spans fix the split rules. HistoryReader tests read files on disk through the summary pass and
 * require days, hours and undated usage to add up exactly to the summary totals, random periods
 * included. The last tests list an account's files for the History window and for the report.
 */
#include "core/reports/usage_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <numeric>
#include <random>

#include "core/ports/clock.h"
#include "core/store/stamp.h"
#include "memory_file_system.h"
#include "platform/native_file_system.h"
#include "print_usage.h"
#include "report_fixtures.h"
#include "sample_period.h"
#include "temp_folder.h"

namespace kestro {
// Prints the date, then the usage, so a failing day comparison shows both.
inline void PrintTo(const DayUsage& d, std::ostream* os) {
    *os << d.date() << " ";
    PrintTo(d.usage, os);
}
}  // namespace kestro

namespace kestro::test {
namespace {

ProfileRecord spanRecord(const std::string& start, const std::string& end, std::int32_t counted,
                         std::uint32_t down, std::uint32_t up) {
    return makeSpanRecord(down, up, start, end, counted);
}

// Builds an expected DayUsage from date text, which must be a valid date.
DayUsage day(const char* date, std::int64_t seconds, std::uint64_t down, std::uint64_t up) {
    return {*dayOfDate(date), {seconds, down, up}};
}

Usage sum(const std::vector<DayUsage>& days) {
    Usage total;
    for (const DayUsage& d : days) {
        total.add(d.usage);
    }
    return total;
}

// Adds all 24 hour slots.
Usage sum(const HourProfile& hours) {
    Usage total;
    for (const Usage& h : hours) {
        total.add(h);
    }
    return total;
}

Usage summaryTotals(const PeriodHistory& history) {
    return history.figures().total;
}

// ---- dates and stamps ----

TEST(StampMoments, DatesAndStampsReadOnTheLocalClock) {
    // Day numbers count from 1970/01/01 as 0 and are negative before it; 2000/03/01 is day 11017.
    // Only the zero-padded yyyy/mm/dd form of a real date parses.
    EXPECT_EQ(dayOfDate("1970/01/01"), 0);
    EXPECT_EQ(dayOfDate("2000/03/01"), 11017);
    EXPECT_EQ(dayOfDate("1969/12/31"), -1);
    for (const char* bad : {"2024/02/30", "2023/13/01", "2024-01-01", "2024/1/01", "", "garbage"}) {
        EXPECT_EQ(dayOfDate(bad), std::nullopt) << bad;
    }
    // Day numbers round-trip through dayText, before 1970 and far ahead alike.
    for (std::int64_t d : {-1LL, 0LL, 19999LL, 20088LL, 2932896LL}) {
        EXPECT_EQ(dayOfDate(dayText(d)), d) << dayText(d);
    }
    EXPECT_EQ(dayText(*dayOfDate("2024/02/29")), "2024/02/29");

    // A stamp's second counts from midnight, with -1 marking a stamp that does not read.
    const auto second = [](const char* stamp) {
        const std::optional<StampMoment> m = readStampMoment(stamp);
        return m ? m->second : -1;
    };
    // 12 am is hour 0 and 12 pm hour 12; a 24-hour clock also reads, but 13 with pm does not, nor
    // does an impossible date or a stamp without its comma.
    EXPECT_EQ(second("2024/11/13, 12:00:10 am"), 10);
    EXPECT_EQ(second("2024/11/13, 12:00:10 pm"), 12 * 3600 + 10);
    EXPECT_EQ(second("2024/11/13, 11:59:59 pm"), 86399);
    EXPECT_EQ(second("2024/11/13, 23:59:59"), 86399);
    EXPECT_EQ(second("2024/11/13, 13:00:00 pm"), -1);
    EXPECT_EQ(second("2024/11/31, 01:00:00 am"), -1);
    EXPECT_EQ(second("2024/11/13 01:00:00 am"), -1);
    EXPECT_EQ(second(""), -1);
}

// ---- the split ----

struct SplitCase {
    const char* name;
    std::uint64_t amount;
    std::vector<std::uint64_t> weights;
    std::vector<std::uint64_t> parts;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, SharesAddUpAndLeftoversGoToTheLargestRemainders) {
    const SplitCase& c = GetParam();
    // Parts start at 99 so the test sees every entry overwritten, zero weights included.
    std::vector<std::uint64_t> parts(c.weights.size(), 99);
    splitInProportion(c.amount, c.weights, parts);
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::uint64_t{0}), c.amount);
}

// For example, 1000 over 30:15 floors to 666 and 333 with one left, which goes to the larger
// remainder, giving 667. 10 over 1:2:4 floors to 1, 2 and 5, and the two left go to the remainders
// .86 and .71, giving 1, 3, 6.
INSTANTIATE_TEST_SUITE_P(
    UsageHistory, Split,
    ::testing::Values(
        SplitCase{"even", 20, {10, 10}, {10, 10}},
        SplitCase{"remainderToTheLarger", 1000, {30, 15}, {667, 333}},
        SplitCase{"tieToTheEarlier", 3, {1, 1}, {2, 1}},
        SplitCase{"oneUnitOverFour", 1, {1, 1, 1, 1}, {1, 0, 0, 0}},
        SplitCase{"zeroWeightGetsNothing", 7, {0, 3, 0, 4}, {0, 3, 0, 4}},
        SplitCase{"largestRemainderNotFirst", 10, {1, 2, 4}, {1, 3, 6}},
        SplitCase{"bigBytesOverAYear", 4294967295u, {1, kLongestSplitSpan - 1}, {136, 4294967159u}},
        SplitCase{"nothingToSplit", 0, {5, 6}, {0, 0}}),
    [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

// ---- spans placed on days and hours, hand-computed ----

TEST(UsageHistory, SpanAcrossMidnightSplitsByTheTimeOnEachSide) {
    // 45 s split 30:15 by time: 1000 bytes give 667 and 333, and 7 give 5 and 2.
    UsageHistory h;
    // 30 s before midnight, 15 s after.
    h.addSpan("2024/11/12, 11:59:30 pm", "2024/11/13, 12:00:15 am", {45, 1000, 7});
    EXPECT_EQ(h.days(), (std::vector<DayUsage>{day("2024/11/12", 30, 667, 5),
                                               day("2024/11/13", 15, 333, 2)}));
    EXPECT_EQ(h.hours()[23], (Usage{30, 667, 5}));
    EXPECT_EQ(h.hours()[0], (Usage{15, 333, 2}));
    EXPECT_EQ(sum(h.hours()), (Usage{45, 1000, 7}));
}

TEST(UsageHistory, SpanAcrossAMonthEndSplitsOverBothMonths) {
    UsageHistory h;
    h.addSpan("2024/11/30, 10:00:00 pm", "2024/12/01, 02:00:00 am", {14400, 3, 1});
    // The days split 3 bytes 1.5 each, the tie going to the earlier day (2, 1). The hours are
    // split on their own, so hour 0 takes the one upload that the days gave to 11/30.
    EXPECT_EQ(h.days(), (std::vector<DayUsage>{day("2024/11/30", 7200, 2, 1),
                                               day("2024/12/01", 7200, 1, 0)}));
    // Four equal hours: three bytes go to the first three hours of the day's order.
    EXPECT_EQ(h.hours()[22], (Usage{3600, 1, 0}));
    EXPECT_EQ(h.hours()[23], (Usage{3600, 0, 0}));
    EXPECT_EQ(h.hours()[0], (Usage{3600, 1, 1}));
    EXPECT_EQ(h.hours()[1], (Usage{3600, 1, 0}));
}

TEST(UsageHistory, SpanOverSeveralDaysFillsEachHourOfTheDayByItsShare) {
    UsageHistory h;
    // 18:00 on the 5th to 06:00 on the 8th: 6 h, 24 h, 24 h, 6 h.
    h.addSpan("2024/11/05, 06:00:00 pm", "2024/11/08, 06:00:00 am", {216000, 60, 0});
    // Bytes split 6:24:24:6, as the time does.
    EXPECT_EQ(h.days(), (std::vector<DayUsage>{
                            day("2024/11/05", 21600, 6, 0), day("2024/11/06", 86400, 24, 0),
                            day("2024/11/07", 86400, 24, 0), day("2024/11/08", 21600, 6, 0)}));
    // Hours 18 to 23 and 0 to 5 fall on three of the days, hours 6 to 17 on two.
    for (std::size_t hour = 0; hour < kHoursPerDay; ++hour) {
        const bool threeTimes = hour < 6 || hour >= 18;
        EXPECT_EQ(h.hours()[hour].seconds, threeTimes ? 10800 : 7200) << hour;
    }
    EXPECT_EQ(sum(h.hours()), (Usage{216000, 60, 0}));
}

TEST(UsageHistory, SpanWithinAnHourTakesItsTimeFromTheSummaryNotTheClock) {
    UsageHistory h;
    // The summary's time may differ from the stamps' distance; its own is what counts.
    h.addSpan("2024/11/05, 09:10:00 am", "2024/11/05, 09:20:00 am", {601, 5, 6});
    EXPECT_EQ(h.days(), (std::vector<DayUsage>{day("2024/11/05", 601, 5, 6)}));
    EXPECT_EQ(h.hours()[9], (Usage{601, 5, 6}));
}

// date is the day the whole usage must land on, and hour its hour of the day.
struct WholeCase {
    const char* name;
    const char* start;
    const char* end;
    const char* date;  // nullptr: undated
    std::size_t hour;
};

class CountedWhole : public ::testing::TestWithParam<WholeCase> {};

// Spans that cannot be spread are put whole on one day and hour; when no stamp reads, they go on
// neither, as undated usage that total() still counts.
TEST_P(CountedWhole, SpanCountsWholeOnOneDayAndHour) {
    const WholeCase& c = GetParam();
    UsageHistory h;
    h.addSpan(c.start, c.end, {205, 4194304, 524288});
    const Usage usage{205, 4194304, 524288};
    EXPECT_EQ(h.total(), usage);
    if (c.date == nullptr) {
        EXPECT_TRUE(h.days().empty());
        EXPECT_EQ(sum(h.hours()), Usage{});
        EXPECT_EQ(h.undated(), usage);
        EXPECT_EQ(h.undatedSpans(), 1u);
        return;
    }
    EXPECT_EQ(h.days(), (std::vector<DayUsage>{{*dayOfDate(c.date), usage}}));
    EXPECT_EQ(h.hours()[c.hour], usage);
    EXPECT_EQ(sum(h.hours()), usage);
    EXPECT_EQ(h.undated(), Usage{});
}

// The whole usage goes to the start's day and hour when the start reads, otherwise to the end's,
// so the unreadable start lands at 04 on 11/22. An end before or equal to its start, or a jump of
// years, is not spread.
INSTANTIATE_TEST_SUITE_P(
    UsageHistory, CountedWhole,
    ::testing::Values(WholeCase{"endBeforeStart", "2024/11/20, 03:10:40 pm",
                                "2024/11/20, 02:55:05 pm", "2024/11/20", 15},
                      WholeCase{"endBeforeStartAcrossMidnight", "2024/11/21, 00:10:00 am",
                                "2024/11/20, 11:55:05 pm", "2024/11/21", 0},
                      WholeCase{"endEqualsStart", "2024/11/20, 11:59:59 pm",
                                "2024/11/20, 11:59:59 pm", "2024/11/20", 23},
                      WholeCase{"clockJumpOfYears", "2024/11/20, 01:00:00 pm",
                                "2031/01/01, 01:00:00 pm", "2024/11/20", 13},
                      WholeCase{"unreadableStart", "2024/11/xx, 01:00:00 pm",
                                "2024/11/22, 04:30:00 am", "2024/11/22", 4},
                      WholeCase{"unreadableEnd", "2024/11/20, 07:00:00 am", "", "2024/11/20", 7},
                      WholeCase{"neitherReadable", "\x1b[2J", "", nullptr, 0}),
    [](const ::testing::TestParamInfo<WholeCase>& row) { return std::string(row.param.name); });

// ---- files on disk, read by the summary's own pass ----

class HistoryOnDisk : public ::testing::Test {
  protected:
    // Writes whole records only, into a fresh temp folder per test.
    std::string write(const std::string& name, const std::vector<ProfileRecord>& records) {
        const std::string path = folder.file(name);
        writeFile(path, fileBytes(records));
        return path;
    }

    TempFolder folder;
    platform::NativeFileSystem disk;
    HistoryReader reader{disk};
};

TEST_F(HistoryOnDisk, SamplePeriodGivesItsDaysAndTheyAddUpToTheSummary) {
    // Each of the sample's days carries its spread usage, summed they equal the summary's total,
    // and the rollover date comes from the header.
    const PeriodHistory h = reader.read(write("home.kst", sample::samplePeriod()));
    ASSERT_TRUE(h.summary.completed()) << h.summary.message;
    EXPECT_EQ(h.usage.days(), (std::vector<DayUsage>{
                                  day("2024/11/05", 4575, 512, 2048),
                                  day("2024/11/12", 10, 768, 500),
                                  day("2024/11/13", 10, 768, 500),
                                  day("2024/11/20", 205, 4194304, 524288),
                                  day("2024/12/01", 12615, 3221225472u, 157286400),
                                  day("2024/12/02", 8980, 2147483648u, 10485760),
                                  day("2024/12/03", 45, 1000, 0),
                              }));
    EXPECT_EQ(sum(h.usage.days()), summaryTotals(h));
    EXPECT_EQ(h.figures().rolloverDate, "2024/12/05");
}

TEST_F(HistoryOnDisk, PeriodWithNoSpansHasNoDays) {
    const PeriodHistory h = reader.read(write("home.kst", {header()}));
    ASSERT_TRUE(h.summary.completed());
    EXPECT_TRUE(h.figures().hasHeader);
    EXPECT_TRUE(h.usage.days().empty());
    EXPECT_EQ(sum(h.usage.hours()), Usage{});
    EXPECT_EQ(h.usage.total(), Usage{});
}

// The -2 minutes in record 2 stop the summary there; record 3's day never appears, and the days
// still equal the totals kept before the stop.
TEST_F(HistoryOnDisk, DamagedRecordStopsTheDaysWhereTheSummaryStops) {
    const PeriodHistory h = reader.read(
        write("home.kst",
              {header(), spanRecord("2024/11/05, 01:00:00 am", "2024/11/05, 01:00:30 am", 0, 1, 2),
               spanRecord("2024/11/06, 01:00:00 am", "2024/11/06, 01:00:30 am", -2, 3, 4),
               spanRecord("2024/11/07, 01:00:00 am", "2024/11/07, 01:00:30 am", 0, 5, 6)}));
    EXPECT_EQ(h.summary.outcome, SummaryOutcome::ConversionFailed);
    EXPECT_EQ(h.usage.days(), (std::vector<DayUsage>{day("2024/11/05", 30, 1, 2)}));
    EXPECT_EQ(sum(h.usage.days()), summaryTotals(h));
}

TEST_F(HistoryOnDisk, MissingFileSaysSoAndHasNoDays) {
    const PeriodHistory h = reader.read(folder.file("none.kst"));
    EXPECT_EQ(h.summary.outcome, SummaryOutcome::FileNotFound);
    EXPECT_TRUE(h.usage.days().empty());
}

// Random spans of every kind the rule names, stamped as the program stamps them.
std::vector<ProfileRecord> randomPeriod(std::uint32_t seed, int spans) {
    std::mt19937 random(seed);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Turns seconds since 1970/01/01 into a stamp through dayText and formatStamp.
    const auto stampOf = [](std::int64_t at) {
        const std::int64_t d = at >= 0 ? at / kSecondsPerDay : -1;
        const std::string date = dayText(d);
        const auto s = static_cast<int>(at - d * kSecondsPerDay);
        const LocalDateTime t{std::stoi(date.substr(0, 4)),
                              std::stoi(date.substr(5, 2)),
                              std::stoi(date.substr(8, 2)),
                              s / 3600,
                              s / 60 % 60,
                              s % 60};
        return formatStamp(t);
    };
    std::vector<ProfileRecord> records{makeHeaderRecord("2024/11/05", "2024/12/05", 5, 4)};
    const std::int64_t first = *dayOfDate("2024/11/05") * kSecondsPerDay;
    for (int i = 0; i < spans; ++i) {
        const std::int64_t start = first + pick(0, 31 * 86400);
        std::int64_t length = pick(0, 4000);
        // One span in ten each sets the clock back, runs over several days, or jumps more than 400
        // days; the rest last up to 4000 s.
        switch (pick(0, 9)) {
            case 0:
                length = -pick(1, 7200);
                break;  // the clock was set back
            case 1:
                length = pick(80000, 3 * 86400);
                break;  // over several days
            case 2:
                length = 400LL * 86400 + pick(0, 99);
                break;  // a clock jump
            default:
                break;
        }
        std::string startStamp = stampOf(start);
        std::string endStamp = stampOf(start + length);
        // Damaged clock times; the dates and seconds stay readable, as the summary needs them.
        if (pick(0, 19) == 0) {
            startStamp.replace(12, 2, "xx");
        }
        if (pick(0, 19) == 0) {
            endStamp.replace(12, 2, "99");
        }
        // Counted minutes are drawn apart from the stamps, and the bytes take the full 32 bits.
        const auto counted = static_cast<std::int32_t>(pick(0, 5000));
        const auto down = static_cast<std::uint32_t>(random());
        const auto up = static_cast<std::uint32_t>(random());
        records.push_back(spanRecord(startStamp, endStamp, counted, down, up));
    }
    return records;
}

class DaysAddUp : public HistoryOnDisk, public ::testing::WithParamInterface<std::uint32_t> {};

// Undated usage is in neither the days nor the hours, so it is added back before comparing with
// the totals.
TEST_P(DaysAddUp, DaysAndHoursAddUpToTheSummaryTotalsExactly) {
    const PeriodHistory h = reader.read(write("random.kst", randomPeriod(GetParam(), 400)));
    ASSERT_TRUE(h.summary.completed()) << h.summary.message;
    Usage days = sum(h.usage.days());
    days.add(h.usage.undated());
    EXPECT_EQ(days, summaryTotals(h));
    Usage hours = sum(h.usage.hours());
    hours.add(h.usage.undated());
    EXPECT_EQ(hours, summaryTotals(h));
    EXPECT_EQ(h.usage.total(), summaryTotals(h));
}

// Fixed seeds keep the random periods repeatable.
INSTANTIATE_TEST_SUITE_P(UsageHistory, DaysAddUp, ::testing::Values(1u, 2u, 3u, 17u, 2026u));

TEST_F(HistoryOnDisk, LongSampleFileAddsUpToo) {
    const std::string path = folder.file("long.kst");
    {
        std::ofstream out(path, std::ios::binary);
        // Written in its own scope so the stream is flushed and closed before the file is read.
        sample::writeLongPeriod(out, 5000);
    }
    const PeriodHistory h = reader.read(path);
    ASSERT_TRUE(h.summary.completed());
    EXPECT_EQ(h.usage.days().size(), 250u);
    EXPECT_EQ(sum(h.usage.days()), summaryTotals(h));
}

// ---- the files of an account ----

TEST(AccountHistory, ActiveFileBackupsAndArchivesOldestFirst) {
    MemoryFileSystem fs;
    const ProfileLocation l = ProfileLocation::forPersonalFile("/p/", '/', "home.kst");
    for (const char* path :
         {"/p/home.kst", "/p/home/1.kst", "/p/home/2.kst", "/p/home/10.kst", "/p/home/1/1.kst",
          "/p/home/1/24.kst", "/p/home/2/3.kst", "/p/home/4/1.kst", "/p/other.kst"}) {
        fs.putFile(path, {});
    }
    EXPECT_EQ(accountHistoryFiles(fs, l),
              (std::vector<HistoryFile>{{"Archive 1, backup 1", "/p/home/1/1.kst"},
                                        {"Archive 1, backup 24", "/p/home/1/24.kst"},
                                        {"Archive 2, backup 3", "/p/home/2/3.kst"},
                                        {"Backup 1", "/p/home/1.kst"},
                                        {"Backup 2", "/p/home/2.kst"},
                                        {"Backup 10", "/p/home/10.kst"},
                                        {"home.kst", "/p/home.kst"}}));
    EXPECT_TRUE(accountHistoryFiles(fs, ProfileLocation::forPersonalFile("/p/", '/', "")).empty());
}

TEST(AccountHistory, FolderGivesItsPersonalFilesTwoLevelsDownInNameOrder) {
    MemoryFileSystem fs;
    // Only .kst files in any letter case, at most two levels below the folder, are taken, so
    // deep/9.kst and notes.txt are left out; the order puts a folder's files before its
    // subfolders' and 2 before 10.
    for (const char* path : {"/p/home.kst", "/p/notes.txt", "/p/home/2.kst", "/p/home/10.kst",
                             "/p/home/1/1.KST", "/p/home/1/deep/9.kst"}) {
        fs.putFile(path, {});
    }
    EXPECT_EQ(personalFilesUnder(fs, "/p").files,
              (std::vector<std::string>{"/p/home.kst", "/p/home/2.kst", "/p/home/10.kst",
                                        "/p/home/1/1.KST"}));
}

#if !defined(_WIN32)  // a read-only file and a named pipe, as POSIX makes them
// The History window and the report read the same files of an account on a real disk: a
// read-only backup is one, a named pipe in a backup's place is none (reading it would wait for
// a writer).
TEST(AccountHistory, TheWindowAndTheReportListTheSameFilesOfAnAccount) {
    // home/2.kst is made a named pipe and must be left out by both, while the read-only home/1.kst
    // must be listed by both.
    const TempFolder temp;
    std::filesystem::create_directories(temp.path() / "home" / "1");
    for (const char* name : {"home.kst", "home/1.kst", "home/3.kst", "home/1/2.kst"}) {
        writeFile(temp.file(name), "");
    }
    ASSERT_EQ(::chmod(temp.file("home/1.kst").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo(temp.file("home/2.kst").c_str(), 0600), 0);
    platform::NativeFileSystem disk;
    const std::string folder = temp.path().string() + "/";

    std::vector<std::string> inTheWindow;
    for (const HistoryFile& file :
         accountHistoryFiles(disk, ProfileLocation::forPersonalFile(folder, '/', "home.kst"))) {
        inTheWindow.push_back(file.path);
    }
    const std::vector<std::string> expected = {folder + "home/1/2.kst", folder + "home/1.kst",
                                               folder + "home/3.kst", folder + "home.kst"};
    EXPECT_EQ(inTheWindow, expected);
    // The report's order is not the window's, so both lists are sorted before comparing.
    std::vector<std::string> inTheReport = personalFilesUnder(disk, folder).files;
    std::sort(inTheReport.begin(), inTheReport.end());
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(inTheReport, sortedExpected);
}
#endif

}  // namespace
}  // namespace kestro::test
