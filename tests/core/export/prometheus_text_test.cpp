// The exported text: every family with its help and type, the machine on every series, label
// values escaped, the caps' shares, and the applications bounded to the largest and "other".

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/export/prometheus_text.h"

namespace kestro::test {
namespace {

// With this value, 5 GiB prints as 5368709120 and 3 GiB as 3221225472 in the expected texts.
constexpr std::uint64_t GiB = 1024ULL * 1024 * 1024;

// The Usage braces read as seconds, downloaded, uploaded: {3725, 7000, 300} prints online 3725,
// downloaded 7000 and uploaded 300.
ExportFigures figures(const char* machine, Usage period,
                      const std::function<void(ExportFigures&)>& more = {}) {
    ExportFigures f;
    f.machine = machine;
    f.period = period;
    // With no callback only the machine and the period are set. The first case shows that the
    // other fields left at their defaults add no families at all.
    if (more) {
        more(f);
    }
    return f;
}

// Each case pairs its figures with the whole exposition text, compared byte for byte.
struct TextCase {
    const char* name;
    ExportFigures figures;
    const char* expected;
};

class PrometheusText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrometheusText, IsTheExpositionOfTheFigures) {
    // The whole text is compared, so the family order, each HELP and TYPE line and the final
    // newline all matter.
    EXPECT_EQ(prometheusText(GetParam().figures), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, PrometheusText,
    ::testing::Values(
        TextCase{"OnlyThePeriod", figures("den", {3725, 7000, 300}),
                 "# HELP qor_kestro_period_downloaded_bytes Bytes downloaded in the active "
                 "billing period.\n"
                 "# TYPE qor_kestro_period_downloaded_bytes gauge\n"
                 "qor_kestro_period_downloaded_bytes{machine=\"den\"} 7000\n"
                 "# HELP qor_kestro_period_uploaded_bytes Bytes uploaded in the active billing "
                 "period.\n"
                 "# TYPE qor_kestro_period_uploaded_bytes gauge\n"
                 "qor_kestro_period_uploaded_bytes{machine=\"den\"} 300\n"
                 "# HELP qor_kestro_period_online_seconds Time online in the active billing "
                 "period.\n"
                 "# TYPE qor_kestro_period_online_seconds gauge\n"
                 "qor_kestro_period_online_seconds{machine=\"den\"} 3725\n"},
        TextCase{"BoundsAndAnOpenSpanOfAMachineWithAnOddName",
                 figures("a\"b\\c\nd", {0, 5 * GiB, 0},
                         [](ExportFigures& f) {
                             // The machine name holds a quote, a backslash and a newline, and
                             // every label shows each one escaped with a backslash. The bounds are
                             // epoch seconds and print unchanged as the start and end timestamps.
                             f.bounds = {1709251200, 1711929600};
                             // An open span prints 1. The span family then comes after the bounds
                             // and before any caps.
                             f.spanOpen = true;
                         }),
                 "# HELP qor_kestro_period_downloaded_bytes Bytes downloaded in the active "
                 "billing period.\n"
                 "# TYPE qor_kestro_period_downloaded_bytes gauge\n"
                 "qor_kestro_period_downloaded_bytes{machine=\"a\\\"b\\\\c\\nd\"} 5368709120\n"
                 "# HELP qor_kestro_period_uploaded_bytes Bytes uploaded in the active billing "
                 "period.\n"
                 "# TYPE qor_kestro_period_uploaded_bytes gauge\n"
                 "qor_kestro_period_uploaded_bytes{machine=\"a\\\"b\\\\c\\nd\"} 0\n"
                 "# HELP qor_kestro_period_online_seconds Time online in the active billing "
                 "period.\n"
                 "# TYPE qor_kestro_period_online_seconds gauge\n"
                 "qor_kestro_period_online_seconds{machine=\"a\\\"b\\\\c\\nd\"} 0\n"
                 "# HELP qor_kestro_period_start_timestamp_seconds Start of the active billing "
                 "period (midnight of its first day).\n"
                 "# TYPE qor_kestro_period_start_timestamp_seconds gauge\n"
                 "qor_kestro_period_start_timestamp_seconds{machine=\"a\\\"b\\\\c\\nd\"} "
                 "1709251200\n"
                 "# HELP qor_kestro_period_end_timestamp_seconds End of the active billing "
                 "period (midnight after its last day).\n"
                 "# TYPE qor_kestro_period_end_timestamp_seconds gauge\n"
                 "qor_kestro_period_end_timestamp_seconds{machine=\"a\\\"b\\\\c\\nd\"} "
                 "1711929600\n"
                 "# HELP qor_kestro_span_open 1 while an online span is open, else 0.\n"
                 "# TYPE qor_kestro_span_open gauge\n"
                 "qor_kestro_span_open{machine=\"a\\\"b\\\\c\\nd\"} 1\n"},
        TextCase{"CapsAndApplications",
                 figures("den", {7200, 3 * GiB, GiB},
                         [](ExportFigures& f) {
                             // Each cap reads as kind, limit, used. The total byte cap 16 GiB with
                             // 4 GiB used gives 0.25. The online-time cap 36000 with 7200 used
                             // gives 0.2. Byte and time limits go to separate families, but both
                             // ratios share one family.
                             f.caps = {{CapKind::Total, 16 * GiB, 4 * GiB},
                                       {CapKind::OnlineTime, 36000, 7200}};
                             // Unlike the first case, which leaves this untouched and prints no
                             // span family, an explicit false still prints the family with 0.
                             f.spanOpen = false;
                             // Applications print in the order given, each in both the downloaded
                             // and the uploaded family. A row called "other" prints like any other
                             // name here.
                             f.applications = {{"firefox", 2 * GiB, 10}, {"other", 5, 6}};
                         }),
                 "# HELP qor_kestro_period_downloaded_bytes Bytes downloaded in the active "
                 "billing period.\n"
                 "# TYPE qor_kestro_period_downloaded_bytes gauge\n"
                 "qor_kestro_period_downloaded_bytes{machine=\"den\"} 3221225472\n"
                 "# HELP qor_kestro_period_uploaded_bytes Bytes uploaded in the active billing "
                 "period.\n"
                 "# TYPE qor_kestro_period_uploaded_bytes gauge\n"
                 "qor_kestro_period_uploaded_bytes{machine=\"den\"} 1073741824\n"
                 "# HELP qor_kestro_period_online_seconds Time online in the active billing "
                 "period.\n"
                 "# TYPE qor_kestro_period_online_seconds gauge\n"
                 "qor_kestro_period_online_seconds{machine=\"den\"} 7200\n"
                 "# HELP qor_kestro_span_open 1 while an online span is open, else 0.\n"
                 "# TYPE qor_kestro_span_open gauge\n"
                 "qor_kestro_span_open{machine=\"den\"} 0\n"
                 "# HELP qor_kestro_cap_limit_bytes Byte cap of the billing period.\n"
                 "# TYPE qor_kestro_cap_limit_bytes gauge\n"
                 "qor_kestro_cap_limit_bytes{machine=\"den\",cap=\"total\"} 17179869184\n"
                 "# HELP qor_kestro_cap_limit_seconds Online-time cap of the billing period.\n"
                 "# TYPE qor_kestro_cap_limit_seconds gauge\n"
                 "qor_kestro_cap_limit_seconds{machine=\"den\",cap=\"online_time\"} 36000\n"
                 "# HELP qor_kestro_cap_used_ratio Used share of the cap in the billing period "
                 "(1 = reached).\n"
                 "# TYPE qor_kestro_cap_used_ratio gauge\n"
                 "qor_kestro_cap_used_ratio{machine=\"den\",cap=\"total\"} 0.25\n"
                 "qor_kestro_cap_used_ratio{machine=\"den\",cap=\"online_time\"} 0.2\n"
                 "# HELP qor_kestro_application_downloaded_bytes Bytes an application "
                 "downloaded over TCP in the billing period.\n"
                 "# TYPE qor_kestro_application_downloaded_bytes gauge\n"
                 "qor_kestro_application_downloaded_bytes{machine=\"den\",application="
                 "\"firefox\"} 2147483648\n"
                 "qor_kestro_application_downloaded_bytes{machine=\"den\",application="
                 "\"other\"} 5\n"
                 "# HELP qor_kestro_application_uploaded_bytes Bytes an application uploaded "
                 "over TCP in the billing period.\n"
                 "# TYPE qor_kestro_application_uploaded_bytes gauge\n"
                 "qor_kestro_application_uploaded_bytes{machine=\"den\",application="
                 "\"firefox\"} 10\n"
                 "qor_kestro_application_uploaded_bytes{machine=\"den\",application="
                 "\"other\"} 6\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// The two trailing zeros fill the usage fields these tests don't look at.
AppDayUsage row(std::int64_t day, const char* application, std::uint64_t down, std::uint64_t up) {
    return {{day, application}, {down, up, 0, 0}};
}

// count is how many applications keep their own row before the rest folds into "other".
struct AppsCase {
    const char* name;
    std::vector<AppDayUsage> days;
    std::size_t count;
    std::vector<ExportedApplication> expected;
};

class LargestApplications : public ::testing::TestWithParam<AppsCase> {};

TEST_P(LargestApplications, SumsTheDaysAndGathersTheRest) {
    EXPECT_EQ(largestApplications(GetParam().days, GetParam().count), GetParam().expected);
}

// Ranking is by downloaded plus uploaded summed over the days. In the tie case apt, mutt and zsync
// all total 10, so names decide and zsync joins "other". An empty input gives no "other", while
// any input ends with one, even at zero. A real application named "other" is never kept: its 500
// goes to the rest although it outranks curl.
INSTANTIATE_TEST_SUITE_P(
    Applications, LargestApplications,
    ::testing::Values(AppsCase{"NothingKept", {}, 2, {}},
                      AppsCase{"FewerThanTheLimitStillEndWithAnEmptyOther",
                               {row(1, "curl", 10, 1), row(2, "curl", 5, 1)},
                               2,
                               {{"curl", 15, 2}, {"other", 0, 0}}},
                      AppsCase{"DaysSummedBeforeTheyAreRanked",
                               // ssh leads on no single day but on the period's sum.
                               {row(1, "firefox", 100, 0), row(1, "ssh", 60, 0),
                                row(2, "ssh", 60, 0), row(2, "curl", 30, 3), row(3, "git", 1, 1)},
                               2,
                               {{"ssh", 120, 0}, {"firefox", 100, 0}, {"other", 31, 4}}},
                      AppsCase{"EqualBytesRankedByName",
                               {row(1, "zsync", 5, 5), row(1, "apt", 9, 1), row(1, "mutt", 10, 0)},
                               2,
                               {{"apt", 9, 1}, {"mutt", 10, 0}, {"other", 5, 5}}},
                      AppsCase{
                          "AnApplicationCalledOtherJoinsTheRest",
                          {row(1, "other", 500, 0), row(1, "curl", 10, 0), row(1, "git", 1, 0)},
                          1,
                          {{"curl", 10, 0}, {"other", 501, 0}}}),
    [](const auto& row) { return std::string(row.param.name); });

// A zone one hour east of UTC without summer time.
class FixedZone final : public TimeZone {
  public:
    // Whole days since the epoch times 86400, plus the time of day, minus one hour. For 2024/03/01
    // 00:00 this gives 19783 × 86400 − 3600 = 1709247600.
    std::optional<std::int64_t> epochSecondsOf(const LocalDateTime& t) const override {
        const std::chrono::sys_days day{std::chrono::year(t.year) /
                                        std::chrono::month(static_cast<unsigned>(t.month)) /
                                        std::chrono::day(static_cast<unsigned>(t.day))};
        return day.time_since_epoch().count() * 86400 + t.hour * 3600 + t.minute * 60 + t.second -
               3600;
    }
};

// periodBounds asks the zone for midnight on the creation date and on the rollover date, so both
// bounds come out one hour before the UTC midnights.
TEST(PeriodBounds, AreTheLocalMidnightsOfTheCreationAndRolloverDates) {
    const FixedZone zone;
    const PeriodBounds march = periodBounds("2024/03/01", "2024/04/01", zone);
    EXPECT_EQ(march.start, std::optional<std::int64_t>(1709251200 - 3600));
    EXPECT_EQ(march.end, std::optional<std::int64_t>(1711929600 - 3600));
    // The two strings are damaged differently, one an impossible day and one not a date at all,
    // and each bound comes out empty.
    const PeriodBounds damaged = periodBounds("2024/02/30", "20x4/04/01", zone);
    EXPECT_EQ(damaged.start, std::nullopt) << "no such day";
    EXPECT_EQ(damaged.end, std::nullopt) << "not a date";
}

}  // namespace
}  // namespace kestro::test
