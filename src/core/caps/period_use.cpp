/*
 * Sums a profile file once and keeps the period's use up to date after that. load runs the period
 * summary over the file; when an open record is given, TotalsBefore catches the running totals
 * just before it. addClosedRecord then adds each closed span, and use adds the open span on top.
 * forget clears everything, and nothing is added until a load succeeds.
 */
#include "core/caps/period_use.h"

#include <limits>

#include "core/reports/period_summary.h"
#include "core/store/record_writer.h"
#include "core/store/stamp.h"

namespace kestro {

namespace {

// The summary's running totals as they stood after the last record before `limit`.
class TotalsBefore final : public ListingSink {
  public:
    explicit TotalsBefore(std::uint64_t limit) : limit_(limit) {}

    void reset() override { totals_ = {}; }
    void addSpan(const ListedSpan& span) override {
        // The last span numbered below the limit wins: with a limit of 7, spans 5 and 6 set the
        // totals, while 7 and 8 leave them as they stood after 6.
        if (span.recordNumber < limit_) {
            totals_ = span.total;
        }
    }
    const Usage& totals() const { return totals_; }

  private:
    std::uint64_t limit_;
    Usage totals_;
};

}  // namespace

std::uint64_t capFigure(const Usage& use, CapKind kind) {
    switch (kind) {
        case CapKind::Downloaded:
            return use.downloaded;
        case CapKind::Uploaded:
            return use.uploaded;
        case CapKind::Total:
            return use.bytes();
        case CapKind::OnlineTime:
            // Negative seconds count as 0.
            return use.seconds > 0 ? static_cast<std::uint64_t>(use.seconds) : 0;
    }
    return 0;
}

bool PeriodUseCounter::load(const std::string& path, std::optional<std::uint64_t> openRecord) {
    forget();
    // Set before the attempt, so a failure to open the file or read its header leaves it to be
    // tried again.
    mayLoadLater_ = true;
    FsStatus status;
    const std::unique_ptr<RecordFile> file = files_.open(path, OpenMode::Read, status);
    if (!file) {
        return false;
    }
    ProfileRecord header;
    if (!readRecord(*file, 0, header)) {
        file->close();
        return false;
    }
    TotalsBefore before(openRecord.value_or(std::numeric_limits<std::uint64_t>::max()));
    SummaryOptions options;
    // Without an open record no listing is requested, and the summary's total is used.
    options.listing = openRecord ? &before : nullptr;
    const SummaryResult result =
        PeriodSummarizer(files_, locale_).summarizeOpenFile(path, *file, options);
    file->close();  // read only: nothing to lose when closing fails
    if (!result.completed()) {
        // A conversion failure is final until the file changes; any other incomplete summary may
        // be retried.
        mayLoadLater_ = result.outcome != SummaryOutcome::ConversionFailed;
        return false;
    }
    mayLoadLater_ = false;
    const PeriodFigures& f = result.figures;
    closed_ = openRecord ? before.totals() : f.total;
    created_ = header.creationDate;
    rollover_ = header.rolloverDate;
    known_ = true;
    return true;
}

void PeriodUseCounter::forget() {
    known_ = false;
    mayLoadLater_ = false;
    closed_ = {};
    created_.clear();
    rollover_.clear();
}

void PeriodUseCounter::addClosedRecord(const ProfileRecord& record) {
    if (!known_) {
        return;
    }
    try {
        closed_.add(spanUsage(record));
    } catch (const ConversionError&) {
        forget();  // never written so by the engine; the next load counts the file afresh
    }
}

Usage PeriodUseCounter::use(const std::optional<ProfileRecord>& openRecord) const {
    Usage use = closed_;
    // The open record is added only to a known sum.
    if (known_ && openRecord) {
        use.add(spanUsage(*openRecord));  // the engine's own stamps
    }
    return use;
}

}  // namespace kestro
