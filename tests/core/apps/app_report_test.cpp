/*
 * Checks appReport, which merges per-application day rows with the adapter's day totals. It yields
 * rows per day and totals over all days, each ranked by bytes, with Other traffic last.
 */
#include "core/apps/app_report.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

constexpr std::int64_t kMonday = 20000;
constexpr std::int64_t kTuesday = kMonday + 1;
using Rows = std::vector<AppDayUsage>;

AppDayUsage usage(std::int64_t day, const std::string& application, std::uint64_t down,
                  std::uint64_t up, std::uint64_t localDown = 0) {
    return {{day, application}, {down, up, localDown, 0}};
}

// One adapter day of 60 seconds with the given downloaded and uploaded bytes.
DayUsage adapters(std::int64_t day, std::uint64_t down, std::uint64_t up) {
    return {day, {.seconds = 60, .downloaded = down, .uploaded = up}};
}

TEST(AppReport, DaysListApplicationsByBytesThenOtherTraffic) {
    const Rows rows = {usage(kMonday, "mail", 10, 0), usage(kMonday, "web", 500, 20, 100),
                       usage(kTuesday, "mail", 40, 4)};
    const std::vector<DayUsage> days = {adapters(kMonday, 800, 50), adapters(kTuesday, 40, 4)};
    const AppReport report = appReport(rows, days);
    // Monday's Other traffic is the adapter's 800 and 50 less the applications' 510 and 20, so 290
    // and 30. Tuesday's 40 and 4 match mail exactly.
    EXPECT_EQ(report.days,
              (Rows{usage(kMonday, "web", 500, 20, 100), usage(kMonday, "mail", 10, 0),
                    usage(kMonday, kOtherTraffic, 290, 30), usage(kTuesday, "mail", 40, 4)}))
        << "a day the applications account for whole has no Other traffic";
    EXPECT_EQ(report.totals, (Rows{usage(0, "web", 500, 20, 100), usage(0, "mail", 50, 4),
                                   usage(0, kOtherTraffic, 290, 30)}));
}

TEST(AppReport, AdapterDayWithoutApplicationsIsAllOtherTraffic) {
    const AppReport report = appReport({}, std::vector<DayUsage>{adapters(kMonday, 7, 3)});
    EXPECT_EQ(report.days, (Rows{usage(kMonday, kOtherTraffic, 7, 3)}));
}

// With no adapter days there is nothing to subtract from, so only the applications appear.
TEST(AppReport, WithoutThePersonalFileThereIsNoOtherTraffic) {
    const Rows rows = {usage(kMonday, "b", 5, 5), usage(kMonday, "a", 5, 5)};
    const AppReport report = appReport(rows, {});
    EXPECT_EQ(report.days, (Rows{usage(kMonday, "a", 5, 5), usage(kMonday, "b", 5, 5)}))
        << "equal bytes go by name";
}

}  // namespace
}  // namespace kestro
