#pragma once
// Writes one record of the personal file and finds the record number of the next span.
// Every save writes one record and flushes it to disk; nothing ever rewrites a whole file.
//
// A disk writes each of its 512-byte sectors whole, but a power cut during a write may keep
// one sector of it and lose the other. A record that lies across a sector boundary is
// therefore written one sector's part at a time, each part flushed before the next, so that a
// cut leaves the old record, the new one, or the one state between them that the writer chose:
// an appended record grows from its start (a part of a record at the end of a file is no
// record), and a record written over keeps a sound span between the two saves where one order
// gives it. No order does where the end stamp itself lies across the boundary and the save
// crosses a change of its digits on both sides (a new year, the hour going from 9 to 10 or
// from 12 to 1, noon, midnight): such a save goes through the journal beside the file
// (record_journal.h), which the next save or start finishes. A part that does not change is not
// written.
//
// A span save that fails (a full disk, a folder that is read-only for a while, an input/output
// error) is a passing failure: it is told on the status line with the file's name and the
// system's message, and in one error box for the whole episode (the first failure after a save
// that worked); the caller keeps its record and tries again. The next save that works clears
// the status line and ends the episode.

#include <cstdint>
#include <vector>

#include "core/store/profile_record.h"
#include "core/store/record_journal.h"
#include "core/store/store_context.h"

namespace kestro {

// Spans are saved at the seconds 0, 15, 30 and 45 of every minute; what failed is tried again
// then.
constexpr bool isSaveSecond(int second) {
    return second % 15 == 0;
}

// The unit a disk writes whole.
inline constexpr std::uint64_t kDiskSectorSize = 512;

// The parts of the bytes [offset, offset + size) that lie in one sector each, as offsets from
// `offset` and sizes.
struct SectorPart {
    std::uint64_t at;
    std::uint64_t size;
};
std::vector<SectorPart> sectorParts(std::uint64_t offset, std::uint64_t size);

// The next span's record number when the file could not be read: no span is saved with it.
inline constexpr std::int32_t kUnknownRecordNumber = -1;

class RecordWriter {
  public:
    explicit RecordWriter(StoreContext context) : ctx_(context) {}

    // Writes a span's record at `recordNumber`, which must lie behind the header and no further
    // than the end of the file. Nothing is shown and nothing is thrown: the result tells.
    FsStatus writeSpan(const ProfileRecord& record, std::int32_t recordNumber);

    // The number of whole records in the file, which is where the next span goes; the file is
    // only read. Nothing is shown.
    FsStatus countRecords(std::int32_t& records);
    // The same for a file the caller has open.
    FsStatus countRecordsOf(RecordFile& file, std::int32_t& records);

    // The number of whole records in the file, which is where the next span goes; on failure
    // an error box and kUnknownRecordNumber.
    std::int32_t nextRecordNumber();
    // The error box of a record count that failed.
    void showRecordCountError(const FsStatus& status);

    // A save of a span failed: the status line tells it; the first failure of an episode also
    // shows the error box.
    void reportSaveFailure(const FsStatus& status);
    // The personal file could not be read: the status line tells it.
    void reportReadFailure(const FsStatus& status);
    // A new period could not begin: the status line tells it, and a save that works does not
    // clear it, until the new period begins.
    void reportRolloverFailure(const FsStatus& status);
    void reportRolloverWorked();
    // A save worked: the episode ends and its status line clears.
    void reportSaveWorked();
    // The file could be read again: a read failure's status line clears.
    void reportReadWorked();
    // Another file was chosen: the failures told so far belong to the old one.
    void forgetFailures() {
        failureStatus_.clear();
        saveFailing_ = false;
        readFailing_ = false;
        rolloverFailing_ = false;
    }
    // The status line of the failure that is going on, or empty.
    const std::string& failureStatus() const { return failureStatus_; }
    // A save failed and none has worked since.
    bool saveFailing() const { return saveFailing_; }

    // The journal of the active file's saves.
    RecordJournal journalOfActiveFile();

    // True only while the writer's error box is on the screen.
    bool saveErrorShowing() const { return saveErrorShowing_; }

    // The error box of a header write that failed (shared with the rollover).
    void showSaveError(const std::string& message);

  private:
    void showFailureStatus(const std::string& what, const FsStatus& status);

    StoreContext ctx_;
    std::string failureStatus_;
    bool saveFailing_ = false;
    bool readFailing_ = false;
    bool rolloverFailing_ = false;
    bool saveErrorShowing_ = false;
};

// Writes the record and makes it durable, then closes; throws StoreIoError on any failure.
void writeRecordDurably(RecordFile& file, std::uint64_t recordNumber, const ProfileRecord& record);
// Writes a span's record over what the file holds at `recordNumber` (`fileSize` bytes in all)
// sector part by sector part, each flushed, in the order a power cut leaves sound; where no order
// does, through `journal` (without one, in the order whose mixed stamp claims no more time than
// the new save).
FsStatus writeRecordBySectors(RecordFile& file, std::uint64_t recordNumber,
                              const ProfileRecord& record, std::uint64_t fileSize,
                              RecordJournal* journal = nullptr);
// Reads record `recordNumber`; false when the file is too short or the read fails.
bool readRecord(RecordFile& file, std::uint64_t recordNumber, ProfileRecord& record);

}  // namespace kestro
