#pragma once
// The history forms of the report: one row per day of a personal file (--daily) and one row
// per personal file or backup (--periods), each as aligned text, CSV or one JSON object. The
// numbers are those of the History window: both come from the same history reader.

#include <vector>

#include "core/ports/locale_format.h"
#include "core/reports/usage_history.h"
#include "output.h"

namespace kestro::report {

enum class Form { Text, Csv, Json };

// The days of one file, an "undated" row when some span has no readable stamp, and a "total"
// row. When the summary stopped early the rows hold the spans before it.
void writeDaily(Output& out, Form form, const PeriodHistory& history);

// One row per period, in the order given.
void writePeriods(Output& out, Form form, const std::vector<PeriodHistory>& periods);

}  // namespace kestro::report
