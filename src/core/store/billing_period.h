#pragma once
// The billing period of the personal file: reading and checking the header, whether today is a
// recording day, and the rollover into a new file when the rollover date has come.
//
// The rollover never writes a new header over a file that holds spans: the new file is built
// under a temporary name and flushed, the old file is moved into the backups, and only then is
// the new one renamed into place. A start that finds this half done finishes it; a new file
// whose header did not reach the disk before a power cut is dropped, and the rollover starts
// again. When the old file cannot be moved away (a full disk, a read-only folder), it stays
// intact and recording goes on in it; the status line tells why, and the rollover is tried
// again at every save second until it succeeds.
//
// Reading the header only reads. A file whose header was good a moment ago and that cannot be
// read now for a passing reason (access taken away for a while, an input/output error) keeps
// its period: recording goes on and only the end of the file is unknown until it can be read
// again. Only a file that is gone or whose header is bad is no personal file.

#include "core/store/backups.h"
#include "core/store/profile_record.h"
#include "core/store/record_writer.h"
#include "core/store/tracker_state.h"

namespace kestro {

// A period starts on a day 1..28, so that it starts in every month, and ends on a day 1..31.
inline constexpr std::uint32_t kLastStartingDay = 28;
inline constexpr std::uint32_t kLastEndingDay = 31;
constexpr bool isStartingDay(std::uint32_t day) {
    return day >= 1 && day <= kLastStartingDay;
}
constexpr bool isEndingDay(std::uint32_t day) {
    return day >= 1 && day <= kLastEndingDay;
}

// The header of a period that begins `today`: created today, rolling over on the starting day
// of the next month.
ProfileRecord newPeriodHeader(const LocalDateTime& today, std::uint32_t startingDay,
                              std::uint32_t endingDay);

class BillingPeriod {
  public:
    BillingPeriod(StoreContext context, TrackerState& state, RecordWriter& writer,
                  Backups& backups);

    // Re-reads the header, resets the tracker state and shows the period line.
    void reload();
    // The last reload could not read the header of a file not known before, for a reason that
    // may pass: a later reload may find it.
    bool headerUnreadable() const { return headerUnreadable_; }
    bool isTodayInPeriod();
    void checkHeaderDate();
    // Called at the start of every tick while the header is valid.
    void startNewPeriodIfDue();

    // Makes a new file holding only `header` the active personal file. An existing active file
    // is moved into the backups first; if that fails nothing is written. Returns true when the
    // new file is in place.
    bool replaceActiveFile(const ProfileRecord& header);
    // Completes or discards a replacement that a crash or a failed rename interrupted; true
    // when it completed one.
    bool finishInterruptedReplacement();
    // The user chose or created a file: a rollover that failed is tried at once, and tells its
    // failure in a box again.
    void allowRolloverAgain() { rolloverFailing_ = false; }
    // A rollover failed and waits for the next save second to be tried again.
    bool rolloverFailing() const { return rolloverFailing_; }

    const std::string& periodLine() const { return periodLine_; }

  private:
    // The records a reading of the file counted, and how that count went.
    struct RecordCount {
        FsStatus status;
        std::int32_t records = 0;
    };
    // Reads the header; with `count`, the same opening also counts the file's records.
    bool readHeader(OpenMode mode, ProfileRecord& header, FsStatus& status,
                    RecordCount* count = nullptr);
    bool isPassingFailure(const FsStatus& status);
    // replaceActiveFile, with the error boxes or without; the failure tells why.
    FsStatus startNewFile(const ProfileRecord& header, bool showBoxes);
    // The file begins with a whole header record.
    bool holdsHeader(const std::string& path);
    void checkDays(const ProfileRecord& header);
    void keepKnownHeader(const TrackerState& known, const std::string& periodLine);
    void takeRecordCount(bool fileWasKnown, const RecordCount& count);
    // Takes the header's creation month and day; false when they are not numbers.
    bool takeCreationDate(const ProfileRecord& header);
    void showDayError(const std::string& firstPiece);
    void showHeaderDateError(const std::string& firstPiece);
    void setPeriodLine(std::string text);
    std::string dayEnding(std::uint8_t endDay) const;

    StoreContext ctx_;
    TrackerState& state_;
    RecordWriter& writer_;
    Backups& backups_;
    std::string periodLine_;
    bool replacing_ = false;
    bool rolloverFailing_ = false;
    bool headerUnreadable_ = false;
};

}  // namespace kestro
