#pragma once
// The summary of one stored personal file: its period, creation date, first and last span,
// total time online and total bytes, read record by record without ever writing to the file.
// The same pass feeds the span-by-span listing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/ports/usage.h"
#include "core/reports/listing.h"
#include "core/reports/span_time.h"

namespace kestro {

// What a summary found; dates and stamps are in the user's short date form.
struct PeriodFigures {
    bool hasHeader = false;  // record 0 was read
    std::string created;
    std::uint32_t startingDay = 0;
    std::uint32_t endingDay = 0;
    std::string rolloverDate;  // as stored: the history gives it, the figure labels do not
    std::optional<std::string> firstRecord;  // start of record 1
    std::optional<std::string> lastRecord;   // end of the last record, when that is not record 1
    std::uint64_t spans = 0;                 // spans counted in the totals
    Usage total;                             // 64-bit totals: they never wrap at 4 GiB
};

// The texts of the Calculation tab's figure labels; the listing window's three totals are the
// last three.
struct SummaryLabels {
    std::string fileCreated;
    std::string from;
    std::string to;
    std::string firstRecord;
    std::string lastRecord;
    std::string usedTime;
    std::string receivedBytes;
    std::string sentBytes;

    friend bool operator==(const SummaryLabels&, const SummaryLabels&) = default;
};

SummaryLabels summaryLabels(const PeriodFigures& figures, const LocaleFormat& locale);

enum class SummaryOutcome {
    Completed,
    FileNotFound,      // nothing was read; the figures shown before stay
    OpenFailed,        // nothing was read; the figures shown before stay
    ReadFailed,        // the figures of the records before the failure stay
    ConversionFailed,  // a date or stamp could not be converted; the records before it stay
    Stopped,           // the caller asked to stop; the records before it stay
};

struct SummaryResult {
    SummaryOutcome outcome = SummaryOutcome::Completed;
    PeriodFigures figures;
    std::uint64_t recordCount = 0;
    std::optional<std::uint64_t> failedRecord;  // the record the summary stopped at
    std::string message;                        // what the user is told when not completed

    bool completed() const { return outcome == SummaryOutcome::Completed; }
    bool opened() const {
        return outcome != SummaryOutcome::FileNotFound && outcome != SummaryOutcome::OpenFailed;
    }
};

struct SummaryOptions {
    ListingSink* listing = nullptr;
    // Called after every block of records read from a file, with the records done and the
    // record count. A stream, whose length is unknown, does not call it.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress = {};
    // Checked before every block: a window can stop a long summary.
    std::stop_token stop = {};
    std::size_t recordsPerRead = 4096;
};

// Records read front to back from a source whose length is known only at its end: a pipe, a
// FIFO, standard input, a device.
class RecordStream {
  public:
    virtual ~RecordStream() = default;
    // Reads at most buffer.size() bytes (at least one) into `buffer`; `got` is 0 only at the
    // end of the stream.
    virtual FsStatus read(std::span<std::byte> buffer, std::size_t& got) = 0;
};

class PeriodSummarizer {
  public:
    PeriodSummarizer(FileSystem& files, const LocaleFormat& locale)
        : files_(files), locale_(locale) {}

    // Reads the file at `path` (opened read only, so a read-only backup can be summarised) in
    // blocks of records and works out its figures, feeding the listing on the way.
    SummaryResult summarize(const std::string& path, const SummaryOptions& options = {}) const;
    // The same for a file the caller has opened; `name` is the one the messages give.
    SummaryResult summarizeOpenFile(const std::string& name, RecordFile& file,
                                    const SummaryOptions& options = {}) const;
    // The same for a stream, read to its end in blocks; a trailing partial record is ignored
    // as in a file.
    SummaryResult summarizeStream(const std::string& name, RecordStream& stream,
                                  const SummaryOptions& options = {}) const;

  private:
    FileSystem& files_;
    const LocaleFormat& locale_;
};

}  // namespace kestro
