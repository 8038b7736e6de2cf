/*
 * Turns a period's usage rows into its report. Every row is kept as a day row, and traffic is
 * summed per day and per application. For each adapter day, the traffic not attributed to any
 * application is added as Other traffic. Day rows are then sorted by day and, within a day, by
 * shownBefore; the totals, one per application, are sorted by shownBefore alone.
 */
#include "core/apps/app_report.h"

#include "core/apps/app_usage_tally.h"
#include "core/text/csv_field.h"

#include <algorithm>
#include <map>
#include <string>

namespace kestro {
namespace {

std::uint64_t bytesOf(const AppTraffic& t) {
    return t.downloaded + t.uploaded;
}

// Most bytes first, equal ones by name; Other traffic after every application.
bool shownBefore(const AppDayUsage& a, const AppDayUsage& b) {
    const bool aOther = a.key.application == kOtherTraffic;
    const bool bOther = b.key.application == kOtherTraffic;
    if (aOther != bOther) {
        // Example: an application with 10 bytes comes before Other traffic with 500 bytes.
        return bOther;
    }
    if (bytesOf(a.traffic) != bytesOf(b.traffic)) {
        // Equal byte counts fall back to name order, so the order never depends on input order.
        return bytesOf(a.traffic) > bytesOf(b.traffic);
    }
    return a.key.application < b.key.application;
}

void sortEachDay(std::vector<AppDayUsage>& days) {
    std::stable_sort(days.begin(), days.end(), [](const AppDayUsage& a, const AppDayUsage& b) {
        return a.key.day != b.key.day ? a.key.day < b.key.day : shownBefore(a, b);
    });
}

}  // namespace

AppReport appReport(std::span<const AppDayUsage> rows, std::span<const DayUsage> adapterDays) {
    AppReport report;
    std::map<std::int64_t, AppTraffic> attributed;
    std::map<std::string, AppTraffic> totals;
    for (const AppDayUsage& row : rows) {
        report.days.push_back(row);
        // Application traffic is summed per day so that each adapter day can be compared with what
        // the applications account for.
        attributed[row.key.day].add(row.traffic);
        totals[row.key.application].add(row.traffic);
    }
    for (const DayUsage& day : adapterDays) {
        // An adapter day with no application rows is compared against empty attributed traffic.
        const AppTraffic other =
            otherTraffic(day.usage.downloaded, day.usage.uploaded, attributed[day.day]);
        // A day gets an Other traffic row only when that traffic is not empty.
        if (!other.empty()) {
            report.days.push_back({{day.day, kOtherTraffic}, other});
            totals[kOtherTraffic].add(other);
        }
    }
    sortEachDay(report.days);
    for (const auto& [application, traffic] : totals) {
        // Totals carry day 0, since they belong to no single day.
        report.totals.push_back({{0, application}, traffic});
    }
    std::sort(report.totals.begin(), report.totals.end(), shownBefore);
    return report;
}

void appendAppCsvRow(std::string& out, std::string_view label, const AppDayUsage& row) {
    const AppTraffic& t = row.traffic;
    out.append(label).append(",");
    // Only the application name goes through CSV quoting; the label is appended as given and the
    // four figures as plain integers.
    appendCsvField(out, row.key.application);
    for (std::uint64_t figure : {t.downloaded, t.uploaded, t.localDownloaded, t.localUploaded}) {
        out.append(",").append(std::to_string(figure));
    }
    out.append("\n");
}

}  // namespace kestro
