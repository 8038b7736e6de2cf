#pragma once
// The usage per application of a period as the report and the History window show it: each
// day's applications, most bytes first, then the day's "Other traffic" (what the adapters
// counted that no application accounts for), and the period's total per application.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/app_traffic.h"
#include "core/reports/usage_history.h"

namespace kestro {

struct AppReport {
    std::vector<AppDayUsage> days;    // by day; within a day by bytes, Other traffic last
    std::vector<AppDayUsage> totals;  // one per application (day 0), by bytes, Other last
};

// `adapterDays` are the days of the period's personal file; without them no Other traffic is
// given.
AppReport appReport(std::span<const AppDayUsage> rows, std::span<const DayUsage> adapterDays);

// The CSV of usage per application: this header, then a row per day (or "total") and
// application.
inline constexpr std::string_view kAppCsvHeader =
    "date,application,downloaded,uploaded,local_downloaded,local_uploaded";
void appendAppCsvRow(std::string& out, std::string_view label, const AppDayUsage& row);

}  // namespace kestro
