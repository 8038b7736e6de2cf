#pragma once
// Writes one record of the personal file and finds the record number of the next span.
// Every save is one positioned write of one record followed by a flush to disk; nothing ever
// rewrites a whole file.

#include <cstdint>

#include "core/store/profile_record.h"
#include "core/store/store_context.h"

namespace kestro {

// The next span's record number when the file could not be read: no span is saved with it.
inline constexpr std::int32_t kUnknownRecordNumber = -1;

class RecordWriter {
  public:
    explicit RecordWriter(StoreContext context) : ctx_(context) {}

    // Writes `record` at `recordNumber`. With createIfMissing (a header) a missing file is
    // created; without it (a span save) a file that cannot be opened only shows a status line.
    // A span save never goes to record 0 nor past the end of the file. Returns true when the
    // record was written and flushed. Positioning, writing, flushing or closing failures throw
    // StoreIoError.
    bool saveRecord(const ProfileRecord& record, bool createIfMissing, std::int32_t recordNumber);

    // The number of whole records in the file, which is where the next span goes; on failure
    // an error box and kUnknownRecordNumber.
    std::int32_t nextRecordNumber();

    // True only while the writer's error box is on the screen.
    bool saveErrorShowing = false;

    // The error box of a header write that failed (shared with the rollover).
    void showSaveError(const std::string& message);

  private:
    void showSpanNotSaved();

    StoreContext ctx_;
};

// Writes the record and makes it durable, then closes; throws StoreIoError on any failure.
void writeRecordDurably(RecordFile& file, std::uint64_t recordNumber, const ProfileRecord& record);
// Reads record `recordNumber`; false when the file is too short or the read fails.
bool readRecord(RecordFile& file, std::uint64_t recordNumber, ProfileRecord& record);

}  // namespace kestro
