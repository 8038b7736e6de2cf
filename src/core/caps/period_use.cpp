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
        if (span.recordNumber < limit_) {
            totals_ = {span.totalDownloaded, span.totalUploaded, span.totalTime.inSeconds()};
        }
    }
    const PeriodUse& totals() const { return totals_; }

  private:
    std::uint64_t limit_;
    PeriodUse totals_;
};

}  // namespace

std::uint64_t PeriodUse::of(CapKind kind) const {
    switch (kind) {
        case CapKind::Downloaded:
            return downloaded;
        case CapKind::Uploaded:
            return uploaded;
        case CapKind::Total:
            return total();
        case CapKind::OnlineTime:
            return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
    }
    return 0;
}

PeriodUse useOfRecord(const ProfileRecord& record) {
    const SpanTime time = spanTime(record.startStamp, record.endStamp, record.minutes);
    return {record.downloaded(), record.uploaded(), time.inSeconds()};
}

bool PeriodUseCounter::load(const std::string& path, std::optional<std::uint64_t> openRecord) {
    forget();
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
    options.listing = openRecord ? &before : nullptr;
    const SummaryResult result =
        PeriodSummarizer(files_, locale_).summarizeOpenFile(path, *file, options);
    file->close();  // read only: nothing to lose when closing fails
    if (!result.completed()) {
        mayLoadLater_ = result.outcome != SummaryOutcome::ConversionFailed;
        return false;
    }
    mayLoadLater_ = false;
    const PeriodFigures& f = result.figures;
    closed_ =
        openRecord ? before.totals() : PeriodUse{f.downloaded, f.uploaded, f.totalTime.inSeconds()};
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
        const PeriodUse add = useOfRecord(record);
        closed_.downloaded += add.downloaded;
        closed_.uploaded += add.uploaded;
        closed_.seconds += add.seconds;
    } catch (const ConversionError&) {
        forget();  // never written so by the engine; the next load counts the file afresh
    }
}

PeriodUse PeriodUseCounter::use(const std::optional<ProfileRecord>& openRecord) const {
    PeriodUse use = closed_;
    if (known_ && openRecord) {
        const PeriodUse open = useOfRecord(*openRecord);  // the engine's own stamps
        use.downloaded += open.downloaded;
        use.uploaded += open.uploaded;
        use.seconds += open.seconds;
    }
    return use;
}

}  // namespace kestro
