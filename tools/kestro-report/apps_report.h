#pragma once
// --apps: the usage per application of a period, from the file beside its personal file, with
// each day's Other traffic taken from the personal file itself.

#include <string>

#include "history_writers.h"

namespace kestro::report {

// `given` is the personal file (.kst) or the file of its usage per application (.apps.db).
// Answers the exit status: 0 reported, 1 something could not be read.
int appsReportOn(const std::string& given, Form form);

}  // namespace kestro::report
