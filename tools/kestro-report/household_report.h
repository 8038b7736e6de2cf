#pragma once
// --daily and --periods over several machines' folders: a household's machines, each read
// without being written, with a row per machine and a total row (--periods), or the rows of
// each day per machine and the day's total, then each machine's period and the household's
// (--daily). A machine that is missing or half-synced is said on standard error and makes the
// report incomplete; its figures are never shown as zero.

#include <string>
#include <vector>

#include "history_writers.h"

namespace kestro::report {

// Each folder is a machine's program folder or a folder of them. Answers the exit status: 0
// every machine counted in full, 1 some machine missing, half-synced or unreadable.
int householdDailyOn(const std::vector<std::string>& folders, Form form);
int householdPeriodsOn(const std::vector<std::string>& folders, Form form);

}  // namespace kestro::report
