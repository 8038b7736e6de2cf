#pragma once
// Deterministic personal files: the small sample period shipped in examples/, and long files
// of many spans for measuring the report.

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/store/profile_record.h"

namespace kestro::sample {

// A header and six spans: one across midnight, one whose end lies before its start (the clock
// was set back), one within a single minute, and bytes that add up past 4 GiB.
std::vector<ProfileRecord> samplePeriod();

// A header and `spans` span records of varied lengths and byte counts, written as they are
// made so that no length of file needs more memory.
void writeLongPeriod(std::ostream& out, std::uint64_t spans);

void writeRecords(std::ostream& out, const std::vector<ProfileRecord>& records);

}  // namespace kestro::sample
