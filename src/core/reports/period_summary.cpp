#include "core/reports/period_summary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "core/reports/end_before_start.h"
#include "core/store/profile_record.h"
#include "core/store/stamp.h"
#include "core/store/store_context.h"

namespace kestro {

namespace {

// The short date form of the last date converted, kept: the records of a period share few
// dates, and the locale's conversion is the costly part of a record.
class ShortDates {
  public:
    explicit ShortDates(const LocaleFormat& locale) : locale_(locale) {}

    // `stored` with its leading "yyyy/mm/dd" in the short date form, within `width`
    // characters: the stored text itself when the two forms agree, else a text built in
    // `buffer`. Throws ConversionError when those characters are not a valid date.
    std::string_view shown(std::string_view stored, std::size_t width, std::string& buffer) {
        if (stored.empty()) {
            return stored;
        }
        if (!isLastDate(stored)) {
            convert(copyText(stored, 1, static_cast<long>(kDateWidth)));
        }
        if (sameAsStored_) {
            return stored.substr(0, width);
        }
        buffer.assign(lastShortDate_);
        buffer.append(stored.substr(std::min(stored.size(), kDateWidth)));
        if (buffer.size() > width) {
            buffer.resize(width);
        }
        return buffer;
    }

  private:
    void convert(std::string_view ymd) {
        lastIsFullWidth_ = false;
        lastShortDate_ = shortDateOf(ymd, locale_);
        sameAsStored_ = lastShortDate_ == ymd;
        if (ymd.size() == kDateWidth) {
            lastHead_ = loaded<std::uint64_t>(ymd.data());
            lastTail_ = loaded<std::uint16_t>(ymd.data() + 8);
            lastIsFullWidth_ = true;
        }
    }

    // Whether the text begins with the full-width date converted last. Most records repeat
    // it, and the compare is two loads; other texts are converted again.
    bool isLastDate(std::string_view stored) const {
        return lastIsFullWidth_ && stored.size() >= kDateWidth &&
               loaded<std::uint64_t>(stored.data()) == lastHead_ &&
               loaded<std::uint16_t>(stored.data() + 8) == lastTail_;
    }
    static_assert(kDateWidth == 8 + 2, "a full-width date is compared as 8 and 2 bytes");

    template <class Word>
    static Word loaded(const char* bytes) {
        Word word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    const LocaleFormat& locale_;
    bool lastIsFullWidth_ = false;
    bool sameAsStored_ = false;
    std::uint64_t lastHead_ = 0;
    std::uint16_t lastTail_ = 0;
    std::string lastShortDate_;
};

// One pass over the records of a file: the figures so far and the listing fed on the way.
class SummaryRun {
  public:
    SummaryRun(const LocaleFormat& locale, std::uint64_t recordCount, ListingSink* listing)
        : dates_(locale), recordCount_(recordCount), listing_(listing) {}

    // Throws ConversionError for a date or stamp that cannot be converted; the figures then
    // hold the records before it.
    void read(std::span<const std::byte, kRecordSize> bytes, std::uint64_t index) {
        // Its texts are replaced by the shown ones in place: a copy of the whole view, just
        // written field by field, would be read back in wider loads that wait for the writes.
        ProfileRecordView record = viewRecord(bytes);
        // The mark compares the stamps as stored, before their dates are converted.
        const bool mark = listing_ != nullptr && mark_.next(record.startStamp, record.endStamp);
        record.creationDate = dates_.shown(record.creationDate, kDateWidth, creationDate_);
        record.startStamp = dates_.shown(record.startStamp, kStampWidth, startStamp_);
        record.endStamp = dates_.shown(record.endStamp, kStampWidth, endStamp_);
        addRecord(record, index, mark);
    }

    // A stream's last record is known only once the stream has ended: the last of `count`
    // records gives the "last record" figure as a file's last record does.
    void endOfStream(std::span<const std::byte, kRecordSize> last, std::uint64_t count) {
        if (count >= 3) {
            const ProfileRecordView record = viewRecord(last);
            figures_.lastRecord =
                std::string(dates_.shown(record.endStamp, kStampWidth, endStamp_));
        }
    }

    const PeriodFigures& figures() const { return figures_; }

  private:
    void addRecord(const ProfileRecordView& record, std::uint64_t index, bool mark) {
        if (index == 0) {
            figures_.hasHeader = true;
            figures_.created = std::string(record.creationDate);
            figures_.startingDay = record.startingDay();
            figures_.endingDay = record.endingDay();
            figures_.rolloverDate = std::string(record.rolloverDate);
            return;
        }
        // Never written so: a damaged record, which stops the summary as a bad date does.
        if (record.minutes < 0) {
            throw ConversionError("'" + std::to_string(record.minutes) +
                                  "' is not a valid number of minutes");
        }
        if (index == 1) {
            figures_.firstRecord = std::string(record.startStamp);
        } else if (index == recordCount_ - 1) {
            figures_.lastRecord = std::string(record.endStamp);
        }
        const SpanTime time = spanTime(record.startStamp, record.endStamp, record.minutes);
        const Usage usage = spanUsage(record, time);
        figures_.total.add(usage);
        ++figures_.spans;
        if (listing_ != nullptr) {
            listing_->addSpan({index, record.startStamp, record.endStamp, record.minutes, time,
                               usage, mark, figures_.total});
        }
    }

    ShortDates dates_;
    EndBeforeStartMark mark_;
    std::uint64_t recordCount_;
    ListingSink* listing_;
    // Shown texts that differ from the stored ones; reused from record to record.
    std::string creationDate_;
    std::string startStamp_;
    std::string endStamp_;
    PeriodFigures figures_;
};

SummaryResult openFailure(const std::string& path, const FsStatus& status) {
    SummaryResult result;
    result.outcome = status.kind == FsErrorKind::NotFound ? SummaryOutcome::FileNotFound
                                                          : SummaryOutcome::OpenFailed;
    result.message = openFailureMessage(path, status);
    return result;
}

void readFailure(SummaryResult& result, const std::string& path, const FsStatus& status,
                 std::optional<std::uint64_t> record) {
    result.outcome = SummaryOutcome::ReadFailed;
    result.failedRecord = record;
    result.message =
        "Error occurred. Failing to read " + path + "." + kCrLf + "Error # " + status.message;
}

void conversionFailure(SummaryResult& result, std::uint64_t record, const ConversionError& e) {
    result.outcome = SummaryOutcome::ConversionFailed;
    result.failedRecord = record;
    result.message = "Record " + std::to_string(record) + " could not be converted: " + e.what();
}

void stopped(SummaryResult& result, std::uint64_t record) {
    result.outcome = SummaryOutcome::Stopped;
    result.failedRecord = record;
    result.message = "The summary was stopped at record " + std::to_string(record) + ".";
}

// Reads the records in blocks: a few hundred reads for a long file and a bounded buffer.
void readAll(RecordFile& file, const std::string& path, const SummaryOptions& options,
             SummaryRun& run, SummaryResult& result) {
    const std::uint64_t count = result.recordCount;
    const std::size_t perRead = std::max<std::size_t>(1, options.recordsPerRead);
    std::vector<std::byte> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, perRead)) * kRecordSize);
    for (std::uint64_t first = 0; first < count;) {
        if (options.stop.stop_requested()) {
            return stopped(result, first);
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(perRead, count - first));
        const std::span<std::byte> block(buffer.data(), n * kRecordSize);
        if (const FsStatus status = file.readAt(recordOffset(first), block); !status.ok()) {
            return readFailure(result, path, status, first);
        }
        for (std::size_t i = 0; i < n; ++i) {
            try {
                run.read(block.subspan(i * kRecordSize).first<kRecordSize>(), first + i);
            } catch (const ConversionError& e) {
                return conversionFailure(result, first + i, e);
            }
        }
        first += n;
        if (options.progress) {
            options.progress(first, count);
        }
    }
}

// Reads a stream in blocks of records, as they come: a read may end inside a record, whose
// first bytes wait at the front of the buffer for the rest.
void readStream(RecordStream& stream, const std::string& name, const SummaryOptions& options,
                SummaryRun& run, SummaryResult& result) {
    const std::size_t perRead = std::max<std::size_t>(1, options.recordsPerRead);
    std::vector<std::byte> buffer(perRead * kRecordSize);
    std::array<std::byte, kRecordSize> last{};
    std::uint64_t& received = result.recordCount;
    std::size_t held = 0;  // bytes of a record not yet complete, at the front of the buffer
    for (;;) {
        if (options.stop.stop_requested()) {
            return stopped(result, received);
        }
        std::size_t got = 0;
        const std::span<std::byte> room = std::span(buffer).subspan(held);
        if (const FsStatus status = stream.read(room, got); !status.ok()) {
            return readFailure(result, name, status, received);
        }
        if (got == 0) {
            break;
        }
        held += std::min(got, room.size());
        const std::size_t whole = held / kRecordSize;
        const std::uint64_t first = received;
        received += whole;
        const std::span<const std::byte> block(buffer.data(), whole * kRecordSize);
        for (std::size_t i = 0; i < whole; ++i) {
            try {
                run.read(block.subspan(i * kRecordSize).first<kRecordSize>(), first + i);
            } catch (const ConversionError& e) {
                return conversionFailure(result, first + i, e);
            }
        }
        if (whole > 0) {
            std::memcpy(last.data(), block.data() + block.size() - kRecordSize, kRecordSize);
            held -= block.size();
            std::memmove(buffer.data(), buffer.data() + block.size(), held);
        }
    }
    try {
        run.endOfStream(last, received);
    } catch (const ConversionError& e) {  // it was converted once: not expected
        conversionFailure(result, received - 1, e);
    }
}

std::string withValue(const char* label, const std::optional<std::string>& value) {
    return value ? std::string(label) + " " + *value : std::string(label);
}

}  // namespace

SummaryLabels summaryLabels(const PeriodFigures& figures, const LocaleFormat& locale) {
    SummaryLabels labels{"File created : ", "From : ", "To : ", "", "", "", "", ""};
    if (figures.hasHeader) {
        labels.fileCreated += figures.created;
        labels.from += std::to_string(figures.startingDay);
        labels.to += std::to_string(figures.endingDay);
    }
    labels.firstRecord = withValue("first record :", figures.firstRecord);
    labels.lastRecord = withValue("last record :", figures.lastRecord);
    if (figures.spans > 0) {
        labels.usedTime = totalTimeText(figures.total.seconds);
        labels.receivedBytes = friendlyBytes(figures.total.downloaded, locale);
        labels.sentBytes = friendlyBytes(figures.total.uploaded, locale);
    }
    return labels;
}

SummaryResult PeriodSummarizer::summarize(const std::string& path,
                                          const SummaryOptions& options) const {
    FsStatus status;
    const std::unique_ptr<RecordFile> file = files_.open(path, OpenMode::Read, status);
    if (!file) {
        return openFailure(path, status);
    }
    SummaryResult result = summarizeOpenFile(path, *file, options);
    file->close();  // read only: nothing to lose when closing fails
    return result;
}

SummaryResult PeriodSummarizer::summarizeOpenFile(const std::string& name, RecordFile& file,
                                                  const SummaryOptions& options) const {
    SummaryResult result;
    std::uint64_t bytes = 0;
    if (const FsStatus status = file.size(bytes); !status.ok()) {
        readFailure(result, name, status, std::nullopt);
        return result;
    }
    result.recordCount = recordCountOfSize(bytes);
    if (options.listing != nullptr) {
        options.listing->reset();
        options.listing->expectSpans(result.recordCount > 0 ? result.recordCount - 1 : 0);
    }
    SummaryRun run(locale_, result.recordCount, options.listing);
    readAll(file, name, options, run, result);
    result.figures = run.figures();
    return result;
}

SummaryResult PeriodSummarizer::summarizeStream(const std::string& name, RecordStream& stream,
                                                const SummaryOptions& options) const {
    SummaryResult result;
    if (options.listing != nullptr) {
        options.listing->reset();
    }
    // The count is unknown until the end: no record is taken as the last one on the way.
    SummaryRun run(locale_, std::numeric_limits<std::uint64_t>::max(), options.listing);
    readStream(stream, name, options, run, result);
    result.figures = run.figures();
    return result;
}

}  // namespace kestro
