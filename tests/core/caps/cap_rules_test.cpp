// What a typed cap means, how much of a cap is used, when a threshold is reached, the days of
// a period and its pace.

#include <gtest/gtest.h>

#include <limits>

#include "core/caps/cap_rules.h"

namespace kestro::test {
namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = KiB * 1024;
constexpr std::uint64_t GiB = MiB * 1024;
constexpr std::uint64_t TiB = GiB * 1024;

// One row of the parse table. The name becomes the test's name. The form refers to one of the
// namespace-scope forms below. The amount is compared only when the outcome is Taken.
struct ParseRow {
    const char* name;
    CapKind kind;
    const char* typed;
    const CapNumberForm& form;
    CapInput::Outcome outcome;
    std::uint64_t amount;

    // Prints just the typed text, so a failing row is recognised by its input.
    friend void PrintTo(const ParseRow& r, std::ostream* os) { *os << '"' << r.typed << '"'; }
};

using Outcome = CapInput::Outcome;

class CapParsing : public ::testing::TestWithParam<ParseRow> {};

TEST_P(CapParsing, ReadsTheTypedCap) {
    const ParseRow& row = GetParam();
    const CapInput input = parseCap(row.kind, row.typed, row.form);
    EXPECT_EQ(input.outcome, row.outcome) << '"' << row.typed << '"';
    if (row.outcome == Outcome::Taken) {
        EXPECT_EQ(input.amount, row.amount) << '"' << row.typed << '"';
    }
    // A refusal says what to type instead; a cap or no cap says nothing.
    EXPECT_EQ(input.why.empty(), row.outcome != Outcome::Refused);
}

// Short names keep the table's columns aligned.
constexpr CapKind B = CapKind::Total;
constexpr CapKind H = CapKind::OnlineTime;

// "." for decimals and "," for thousands, and the other way round.
const CapNumberForm kPoint{".", ","};
// A decimal comma with "." grouping thousands, the form under which "1.000" becomes ambiguous.
const CapNumberForm kComma{",", "."};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CapParsing, ::testing::Values(
    ParseRow{"GigabytesWithBlank",     B, "50 GB",        kPoint, Outcome::Taken,   50 * GiB},
    ParseRow{"Megabytes",              B, "800 MB",       kPoint, Outcome::Taken,   800 * MiB},
    ParseRow{"Kilobytes",              B, "512 KB",       kPoint, Outcome::Taken,   512 * KiB},
    ParseRow{"Terabytes",              B, "2 TB",         kPoint, Outcome::Taken,   2 * TiB},
    ParseRow{"DecimalPoint",           B, "1.5 GB",       kPoint, Outcome::Taken,   GiB + GiB / 2},
    ParseRow{"LocaleDecimalComma",     B, "1,5 GB",       kComma, Outcome::Taken,   GiB + GiB / 2},
    ParseRow{"PointAlsoWithComma",     B, "2.25 GB",      kComma, Outcome::Taken,   2 * GiB + GiB / 4},
    ParseRow{"NoBlanksAnyCase",        B, "50gB",         kPoint, Outcome::Taken,   50 * GiB},
    ParseRow{"BlanksAround",           B, "  7 mb\t",     kPoint, Outcome::Taken,   7 * MiB},
    ParseRow{"LargestCap",             B, "1024 TB",      kPoint, Outcome::Taken,   1024 * TiB},
    ParseRow{"RoundsToWholeBytes",     B, "0.001 KB",     kPoint, Outcome::Taken,   1},
    ParseRow{"Empty",                  B, "",             kPoint, Outcome::None,    0},
    ParseRow{"Blank",                  B, "   ",          kPoint, Outcome::None,    0},
    ParseRow{"NoUnit",                 B, "50",           kPoint, Outcome::Refused, 0},
    ParseRow{"UnknownUnit",            B, "50 XB",        kPoint, Outcome::Refused, 0},
    ParseRow{"BitsAreNoUnit",          B, "50 Gbit",      kPoint, Outcome::Refused, 0},
    ParseRow{"OnlyAUnit",              B, "GB",           kPoint, Outcome::Refused, 0},
    ParseRow{"Zero",                   B, "0 GB",         kPoint, Outcome::Refused, 0},
    ParseRow{"BelowOneByte",           B, "0.0001 KB",    kPoint, Outcome::Refused, 0},
    ParseRow{"Negative",               B, "-5 GB",        kPoint, Outcome::Refused, 0},
    ParseRow{"Plus",                   B, "+5 GB",        kPoint, Outcome::Refused, 0},
    ParseRow{"Exponent",               B, "5e3 MB",       kPoint, Outcome::Refused, 0},
    ParseRow{"ThousandsSeparator",     B, "1,000 MB",     kPoint, Outcome::Refused, 0},
    ParseRow{"TwoDecimalPoints",       B, "1.2.3 GB",     kPoint, Outcome::Refused, 0},
    ParseRow{"PointWithoutDecimals",   B, "1. GB",        kPoint, Outcome::Refused, 0},
    ParseRow{"TrailingWords",          B, "5 GB a month", kPoint, Outcome::Refused, 0},
    ParseRow{"AboveTheLargest",        B, "1025 TB",      kPoint, Outcome::Refused, 0},
    ParseRow{"HugeNumber",             B, "99999999999999999999999 GB", kPoint, Outcome::Refused, 0},
    ParseRow{"HoursPlain",             H, "40",           kPoint, Outcome::Taken,   40 * 3600},
    ParseRow{"HoursWithH",             H, "12.5 h",       kPoint, Outcome::Taken,   45'000},
    ParseRow{"HoursWord",              H, "1 hour",       kPoint, Outcome::Taken,   3600},
    ParseRow{"HoursWordPlural",        H, "40 Hours",     kPoint, Outcome::Taken,   40 * 3600},
    ParseRow{"HoursLocaleComma",       H, "0,5",          kComma, Outcome::Taken,   1800},
    ParseRow{"HoursEmpty",             H, "",             kPoint, Outcome::None,    0},
    ParseRow{"HoursMinutesRefused",    H, "40 min",       kPoint, Outcome::Refused, 0},
    ParseRow{"HoursClockRefused",      H, "40:30",        kPoint, Outcome::Refused, 0},
    ParseRow{"HoursZero",              H, "0",            kPoint, Outcome::Refused, 0},
    ParseRow{"HoursAboveTheLargest",   H, "100001",       kPoint, Outcome::Refused, 0},
    ParseRow{"HoursWithByteUnit",      H, "40 GB",        kPoint, Outcome::Refused, 0},
    // Where "." groups thousands, "1.000" could be 1 or 1000: refused rather than guessed.
    ParseRow{"GroupOrDecimalRefused",  B, "1.000 GB",     kComma, Outcome::Refused, 0},
    ParseRow{"HoursGroupOrDecimal",    H, "2.500 h",      kComma, Outcome::Refused, 0},
    ParseRow{"PointNoGroupWhereCommaGroups", B, "1.000 GB", kPoint, Outcome::Taken, GiB},
    ParseRow{"CommaDecimalWherePointGroups", B, "1,000 GB", kComma, Outcome::Taken, GiB},
    ParseRow{"ShortDecimalsAreNoGroup", B, "1.5 GB",      kComma, Outcome::Taken,   GiB + GiB / 2},
    ParseRow{"LongDecimalsAreNoGroup", B, "1.0625 TB",    kComma, Outcome::Taken,   TiB + TiB / 16},
    ParseRow{"StoredFormHasNoGroups",  B, "1,000 GB",     kStoredCapForm, Outcome::Refused, 0}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// A taken cap is stored in one form for every locale and shown in the user's.
struct StoredFormRow {
    // The text as typed and the form it was typed under, then the one stored text and how it reads
    // back for a user whose decimal separator is ",".
    CapKind kind;
    const char* typed;
    const CapNumberForm& form;
    const char* stored;
    const char* shownWithComma;
};

// Example: "1,5 GB" under kComma is taken as 1.5 GiB and stored as "1.5 GB". It is shown as "1,5
// GB" with "," and unchanged with ".". Surrounding blanks are dropped, but the unit's case is
// kept, as "1.5 gb" shows.
TEST(CapParsing, ACapIsStoredWithADecimalPointAndShownInTheUsersForm) {
    const StoredFormRow rows[] = {
        {B, "1,5 GB", kComma, "1.5 GB", "1,5 GB"},
        {B, " 1.5 gb\t", kComma, "1.5 gb", "1,5 gb"},
        {B, "2.25 TB", kPoint, "2.25 TB", "2,25 TB"},
        {B, "50 GB", kComma, "50 GB", "50 GB"},
        {H, "0,5", kComma, "0.5", "0,5"},
        {H, "12.5 h", kPoint, "12.5 h", "12,5 h"},
    };
    for (const StoredFormRow& row : rows) {
        const CapInput input = parseCap(row.kind, row.typed, row.form);
        ASSERT_TRUE(input.taken()) << row.typed;
        EXPECT_EQ(input.stored, row.stored) << row.typed;
        EXPECT_EQ(capTextForUser(input.stored, ","), row.shownWithComma) << row.typed;
        EXPECT_EQ(capTextForUser(input.stored, "."), row.stored) << row.typed;
        // The two-argument call, with no form given, must give the same amount as the original
        // parse.
        EXPECT_EQ(parseCap(row.kind, input.stored).amount, input.amount)
            << "the stored form reads as the same cap under every locale";
    }
}

// Downloaded, Uploaded and Total share the byte units, so 3 GB is 3 GiB for each.
TEST(CapParsing, EveryByteCapParsesTheSameWay) {
    for (const CapKind kind : {CapKind::Downloaded, CapKind::Uploaded, CapKind::Total}) {
        EXPECT_EQ(parseCap(kind, "3 GB").amount, 3 * GiB);
    }
}

// Used and cap in bytes, a threshold in percent, and whether it is reached. The percent is the
// share capPercent returns, rounded down.
struct ShareRow {
    std::uint64_t used;
    std::uint64_t cap;
    int threshold;
    bool reached;
    std::uint64_t percent;

    friend void PrintTo(const ShareRow& r, std::ostream* os) {
        *os << r.used << " of " << r.cap << " at " << r.threshold << " %";
    }
};

class CapShare : public ::testing::TestWithParam<ShareRow> {};

// Both figures are checked on every row. The 3-of-7 row shows that the threshold test is not a
// comparison against the rounded-down percent.
TEST_P(CapShare, PercentAndThreshold) {
    const ShareRow& row = GetParam();
    EXPECT_EQ(thresholdReached(row.used, row.cap, row.threshold), row.reached);
    EXPECT_EQ(capPercent(row.used, row.cap), row.percent);
}

// In the last row, kMax / 2^50 is 16383 with remainder 2^50 - 1. The exact share is 1638399.99...
// %, so the expected 1638399 is that share rounded down, which holds without overflowing used x
// 100.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CapShare, ::testing::Values(
    ShareRow{40 * GiB,     50 * GiB, 80,  true,  80},   // exactly 80 %
    ShareRow{40 * GiB - 1, 50 * GiB, 80,  false, 79},   // one byte short
    ShareRow{50 * GiB,     50 * GiB, 100, true,  100},
    ShareRow{50 * GiB - 1, 50 * GiB, 100, false, 99},   // 99 % until the cap is reached
    ShareRow{3,            7,        43,  false, 42},   // 42.86 %: 43 % needs 3.01
    ShareRow{4,            7,        57,  true,  57},   // 57.14 %
    ShareRow{0,            1,        1,   false, 0},
    ShareRow{1,            1,        0,   false, 100},  // a threshold of 0 is off
    ShareRow{75 * GiB,     50 * GiB, 120, true,  150},  // beyond the cap
    ShareRow{kMax,         1ULL << 50, 999, true, kMax / (1ULL << 50) * 100 + 99}));  // no overflow
// clang-format on

struct DaysRow {
    const char* name;
    const char* created;
    const char* rollover;
    LocalDateTime today;
    bool known;
    // Today counts both as elapsed and as left. On the first day of a 31-day period that is 1 and
    // 31; in a 12-day period on day 6, it is 6 and 7.
    int length, elapsed, left;
    // The day before the rollover date, in the same "YYYY/MM/DD" form as the inputs.
    const char* lastDay;

    friend void PrintTo(const DaysRow& r, std::ostream* os) { *os << r.name; }
};

class PeriodDaysTable : public ::testing::TestWithParam<DaysRow> {};

// Rows marked unknown check only that no days come back; their other fields are not read.
TEST_P(PeriodDaysTable, CountsWholeDays) {
    const DaysRow& row = GetParam();
    // Dates are "YYYY/MM/DD" strings. An empty, impossible or dash-separated date, a rollover not
    // after creation, or a clock before creation all give nullopt.
    const std::optional<PeriodDays> days = periodDays(row.created, row.rollover, row.today);
    ASSERT_EQ(days.has_value(), row.known);
    if (row.known) {
        EXPECT_EQ(days->length, row.length);
        EXPECT_EQ(days->elapsed, row.elapsed);
        EXPECT_EQ(days->left, row.left);
        EXPECT_EQ(days->lastDay, row.lastDay);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PeriodDaysTable, ::testing::Values(
    DaysRow{"FirstDay",          "2024/03/01", "2024/04/01", {2024, 3, 1, 0, 0, 0},   true, 31, 1, 31, "2024/03/31"},
    DaysRow{"LastDay",           "2024/03/01", "2024/04/01", {2024, 3, 31, 23, 59, 59}, true, 31, 31, 1, "2024/03/31"},
    DaysRow{"LeapFebruary",      "2024/02/15", "2024/03/15", {2024, 2, 29, 12, 0, 0}, true, 29, 15, 15, "2024/03/14"},
    DaysRow{"AcrossTheYearEnd",  "2026/12/05", "2027/01/05", {2026, 12, 20, 8, 0, 0}, true, 31, 16, 16, "2027/01/04"},
    DaysRow{"CreatedMidPeriod",  "2024/03/20", "2024/04/01", {2024, 3, 25, 8, 0, 0},  true, 12, 6, 7,  "2024/03/31"},
    DaysRow{"RolloverPending",   "2024/03/01", "2024/04/01", {2024, 4, 3, 8, 0, 0},   true, 31, 31, 0, "2024/03/31"},
    DaysRow{"ClockBeforeFile",   "2024/03/01", "2024/04/01", {2024, 2, 28, 8, 0, 0},  false, 0, 0, 0, ""},
    DaysRow{"RolloverNotAfter",  "2024/03/01", "2024/03/01", {2024, 3, 1, 8, 0, 0},   false, 0, 0, 0, ""},
    DaysRow{"NoDate",            "",           "2024/04/01", {2024, 3, 1, 8, 0, 0},   false, 0, 0, 0, ""},
    DaysRow{"BadDate",           "2024/02/30", "2024/04/01", {2024, 3, 1, 8, 0, 0},   false, 0, 0, 0, ""},
    DaysRow{"NotADate",          "2024-03-01", "2024/04/01", {2024, 3, 1, 8, 0, 0},   false, 0, 0, 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(CapPace, UseSoFarOverElapsedDaysTimesTheLength) {
    // 10 GB on the 8th day of a 31-day period: 10 / 8 x 31 = 38.75 GB.
    const auto eighth = periodDays("2024/03/01", "2024/04/01", {2024, 3, 8, 18, 0, 0});
    // The pace below is the use divided by the elapsed days and multiplied by the length.
    ASSERT_TRUE(eighth);
    EXPECT_EQ(projectedUse(10 * GiB, *eighth), 38 * GiB + 3 * GiB / 4);
    // On the first day the day's use counts for every day.
    const auto first = periodDays("2024/03/01", "2024/04/01", {2024, 3, 1, 9, 0, 0});
    // The first day gives elapsed = 1, so 100 MiB x 31 = 3100 MiB.
    EXPECT_EQ(projectedUse(100 * MiB, *first), 3100 * MiB);
    // Once the period is over, the pace is what was used.
    const auto over = periodDays("2024/03/01", "2024/04/01", {2024, 4, 2, 9, 0, 0});
    // Past the rollover, elapsed equals the length, as in the RolloverPending row, so 7 GiB x 31 /
    // 31 stays 7 GiB.
    EXPECT_EQ(projectedUse(7 * GiB, *over), 7 * GiB);
    // Nothing used: nothing at this pace.
    EXPECT_EQ(projectedUse(0, *eighth), 0u);
}

}  // namespace
}  // namespace kestro::test
