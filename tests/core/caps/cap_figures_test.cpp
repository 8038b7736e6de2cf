// A cap's figures on a day of its period: the daily allowance (data left over the days left,
// today counted) on the period's first day, in its middle, on its last day, with the cap
// already passed and once the period is over.

#include <gtest/gtest.h>

#include "core/caps/cap_figures.h"

namespace kestro::test {
namespace {

constexpr std::uint64_t MiB = 1024ULL * 1024;
constexpr std::uint64_t GiB = MiB * 1024;

struct AllowanceRow {
    const char* name;
    LocalDateTime today;
    std::uint64_t used;
    std::uint64_t cap;
    bool known;
    std::uint64_t allowance;
    const char* text;

    friend void PrintTo(const AllowanceRow& r, std::ostream* os) { *os << r.name; }
};

class DailyAllowance : public ::testing::TestWithParam<AllowanceRow> {};

// The period of March 2024: 31 days, created on the 1st, rolled over on April 1st.
TEST_P(DailyAllowance, SharesWhatIsLeftOverTheDaysLeft) {
    const AllowanceRow& row = GetParam();
    const std::optional<PeriodDays> days = periodDays("2024/03/01", "2024/04/01", row.today);
    ASSERT_TRUE(days);
    const CapFigures figures = capFigures(CapKind::Total, row.used, row.cap, days);
    ASSERT_EQ(figures.allowance.has_value(), row.known);
    if (row.known) {
        EXPECT_EQ(*figures.allowance, row.allowance);
        EXPECT_EQ(allowanceText(*figures.allowance, StoredFormLocale()), row.text);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DailyAllowance, ::testing::Values(
    // 31 GB over 31 days, nothing used yet.
    AllowanceRow{"FirstDay",    {2024, 3, 1, 0, 0, 5},    0,        31 * GiB, true, GiB,
                 "left today: 1.00 GB (data left \u00f7 days left, today counted)"},
    // 16 GB left on the 20th: 12 days with today, 1,431,655,765.33 bytes a day.
    AllowanceRow{"MidPeriod",   {2024, 3, 20, 14, 0, 0},  34 * GiB, 50 * GiB, true, 1'431'655'765,
                 "left today: 1.33 GB (data left \u00f7 days left, today counted)"},
    // The last day has what is left of the cap.
    AllowanceRow{"LastDay",     {2024, 3, 31, 23, 59, 59}, 30 * GiB + 5 * MiB, 31 * GiB, true,
                 GiB - 5 * MiB, "left today: 1,019.00 MB (data left \u00f7 days left, today counted)"},
    AllowanceRow{"CapReached",  {2024, 3, 10, 8, 0, 0},   50 * GiB, 50 * GiB, true, 0,
                 "left today: 0.00 B (data left \u00f7 days left, today counted)"},
    AllowanceRow{"CapPassed",   {2024, 3, 10, 8, 0, 0},   61 * GiB, 50 * GiB, true, 0,
                 "left today: 0.00 B (data left \u00f7 days left, today counted)"},
    // The rollover is due: no day is left to share anything over.
    AllowanceRow{"PeriodOver",  {2024, 4, 2, 8, 0, 0},    GiB,      50 * GiB, false, 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(CapFigures, OnlyByteCapsHaveAnAllowanceAndOnlyAKnownPeriodAPace) {
    const auto days = periodDays("2024/03/01", "2024/04/01", {2024, 3, 8, 18, 0, 0});
    ASSERT_TRUE(days);
    const CapFigures hours = capFigures(CapKind::OnlineTime, 8 * 3600, 40 * 3600, days);
    EXPECT_EQ(hours.percent, 20u);
    EXPECT_EQ(hours.projected, 31u * 3600) << "an hour a day over 31 days";
    EXPECT_FALSE(hours.allowance);

    // 10 GB of 50 GB on the 8th: 40 GB over 24 days left.
    const CapFigures down = capFigures(CapKind::Downloaded, 10 * GiB, 50 * GiB, days);
    EXPECT_EQ(down.percent, 20u);
    EXPECT_EQ(down.allowance, 40 * GiB / 24);

    const CapFigures unknown = capFigures(CapKind::Total, 10 * GiB, 50 * GiB, std::nullopt);
    EXPECT_EQ(unknown.percent, 20u);
    EXPECT_FALSE(unknown.projected);
    EXPECT_FALSE(unknown.allowance);
}

}  // namespace
}  // namespace kestro::test
