/*
 * Builds the inputs and captures the outputs of the report tests. header and span make records for
 * one fixed day, and fileBytes lays their encodings end to end as a file's content.
 * RecordingListing stores each listed span as its formatted lines and running totals. PrintTo lets
 * googletest show SummaryLabels in failure messages.
 */
#pragma once
// Personal files written into a temporary folder, a listing that keeps what it was given, and
// a locale whose short dates differ from the stored form.

#include <array>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/reports/listing.h"
#include "core/reports/period_summary.h"
#include "core/store/profile_record.h"
#include "temp_folder.h"

namespace kestro {

// Declared in namespace kestro so googletest finds it by argument-dependent lookup when it prints
// a mismatch.
inline void PrintTo(const SummaryLabels& l, std::ostream* os) {
    *os << "{" << l.fileCreated << " | " << l.from << " | " << l.to << " | " << l.firstRecord
        << " | " << l.lastRecord << " | " << l.usedTime << " | " << l.receivedBytes << " | "
        << l.sentBytes << "}";
}

}  // namespace kestro

namespace kestro::test {

// Month/day/year without leading zeros: "12/20/2024".
class MonthFirstLocale final : public LocaleFormat {
  public:
    std::string shortDate(int year, int month, int day) const override {
        return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
    }
    std::string thousandsSeparator() const override { return ","; }
    std::string decimalSeparator() const override { return "."; }
};

class RecordingListing final : public ListingSink {
  public:
    struct Entry {
        std::uint64_t record;
        std::array<std::string, 6> lines;
        std::string totalTime;
        std::uint64_t totalDownloaded;
        std::uint64_t totalUploaded;
    };

    // Keeps a reference, so the locale must outlive the listing.
    explicit RecordingListing(const LocaleFormat& locale) : locale_(locale) {}
    // Clearing here lets one listing serve repeated runs, and resets counts how often a run
    // started.
    void reset() override {
        ++resets;
        entries.clear();
    }
    // Lines are formatted when the span arrives, with the listing's own locale rather than the
    // summarizer's.
    void addSpan(const ListedSpan& span) override {
        entries.push_back({span.recordNumber, listingLines(span, locale_),
                           totalTimeText(span.total.seconds), span.total.downloaded,
                           span.total.uploaded});
    }

    int resets = 0;
    std::vector<Entry> entries;

  private:
    const LocaleFormat& locale_;
};

inline ProfileRecord header() {
    // Created 2024/11/05 with rollover 2024/12/05; its 5 and 4 show as the From and To labels.
    return makeHeaderRecord("2024/11/05", "2024/12/05", 5, 4);
}

// A span on 2024/11/05 between two clock times written "hh:nn:ss am".
inline ProfileRecord span(const char* start, const char* end, std::int32_t counted,
                          std::uint32_t down = 0, std::uint32_t up = 0) {
    // The argument order differs: span takes the counted minutes before the bytes, makeSpanRecord
    // the bytes first.
    return makeSpanRecord(down, up, std::string("2024/11/05, ") + start,
                          std::string("2024/11/05, ") + end, counted);
}

inline std::string fileBytes(const std::vector<ProfileRecord>& records) {
    std::string bytes;
    for (const ProfileRecord& r : records) {
        const RecordBytes encoded = encodeRecord(r);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    return bytes;
}

}  // namespace kestro::test
