#include "core/store/record_writer.h"

#include <algorithm>
#include <optional>

#include "core/store/stamp.h"
#include "core/text/stored_texts.h"

namespace kestro {

namespace {

void throwIfFailed(const FsStatus& status) {
    if (!status.ok()) {
        throw StoreIoError(status.message);
    }
}

// The duration of a span record in seconds; nothing when its stamps are not sound.
std::optional<long long> spanSecondsOf(const ProfileRecord& r) {
    const auto start = parseStamp(r.startStamp);
    const auto end = parseStamp(r.endStamp);
    if (!start || !end || serialSeconds(*end) < serialSeconds(*start)) {
        return std::nullopt;
    }
    return serialSeconds(*end) - serialSeconds(*start);
}

bool between(std::uint64_t value, std::uint64_t a, std::uint64_t b) {
    return std::min(a, b) <= value && value <= std::max(a, b);
}

// The record a cut between two parts leaves is sound when it is a span of its own whose time,
// bytes and minutes lie between those of the two saves: no time is invented, and no more is
// lost than since the last save.
bool soundBetween(const ProfileRecord& old, const ProfileRecord& mid, const ProfileRecord& next) {
    const auto oldSeconds = spanSecondsOf(old);
    const auto midSeconds = spanSecondsOf(mid);
    const auto nextSeconds = spanSecondsOf(next);
    return oldSeconds && midSeconds && nextSeconds && mid.tag == next.tag &&
           between(static_cast<std::uint64_t>(*midSeconds), static_cast<std::uint64_t>(*oldSeconds),
                   static_cast<std::uint64_t>(*nextSeconds)) &&
           between(mid.downloaded(), old.downloaded(), next.downloaded()) &&
           between(mid.uploaded(), old.uploaded(), next.uploaded()) &&
           between(static_cast<std::uint32_t>(mid.minutes), static_cast<std::uint32_t>(old.minutes),
                   static_cast<std::uint32_t>(next.minutes));
}

// What a cut between two parts leaves, worst first: a span that ends later than the later save
// (time invented), a record outside the two saves that invents nothing (time lost), a sound span.
enum class LeftByCut { InventedTime, LostTime, Sound };

LeftByCut leftBetween(const ProfileRecord& old, const ProfileRecord& mid,
                      const ProfileRecord& next) {
    if (soundBetween(old, mid, next)) {
        return LeftByCut::Sound;
    }
    const auto midEnd = parseStamp(mid.endStamp);
    const auto nextEnd = parseStamp(next.endStamp);
    const bool invents = midEnd && nextEnd && serialSeconds(*midEnd) > serialSeconds(*nextEnd);
    return invents ? LeftByCut::InventedTime : LeftByCut::LostTime;
}

// The record as it is once only `part` of `next` is written over `old`.
RecordBytes withPart(const RecordBytes& old, const RecordBytes& next, const SectorPart& part) {
    RecordBytes mixed = old;
    std::copy_n(next.begin() + static_cast<long>(part.at), part.size,
                mixed.begin() + static_cast<long>(part.at));
    return mixed;
}

// Over an older save the parts go in the order whose state between them is the better: a sound
// span, else one that invents no time; the first part first where both are alike. A part that
// holds what the file holds is left out. `sound` tells whether the state between the parts
// written in that order is a sound span.
std::vector<SectorPart> partsToWrite(std::vector<SectorPart> parts, const RecordBytes& old,
                                     const RecordBytes& next, bool& sound) {
    std::erase_if(parts, [&](const SectorPart& p) {
        return std::equal(next.begin() + static_cast<long>(p.at),
                          next.begin() + static_cast<long>(p.at + p.size),
                          old.begin() + static_cast<long>(p.at));
    });
    auto leftAfter = [&](const SectorPart& first) {
        return leftBetween(decodeRecord(old), decodeRecord(withPart(old, next, first)),
                           decodeRecord(next));
    };
    if (parts.size() == 2 && leftAfter(parts[1]) > leftAfter(parts[0])) {
        std::swap(parts[0], parts[1]);
    }
    sound = parts.size() < 2 || leftAfter(parts[0]) == LeftByCut::Sound;
    return parts;
}

FsStatus writeParts(RecordFile& file, std::uint64_t offset, const RecordBytes& next,
                    const std::vector<SectorPart>& parts) {
    for (const SectorPart& part : parts) {
        FsStatus status =
            file.writeAt(offset + part.at, std::span(next).subspan(part.at, part.size));
        if (status.ok()) {
            status = file.sync();
        }
        if (!status.ok()) {
            return status;
        }
    }
    return FsStatus::success();
}

}  // namespace

std::vector<SectorPart> sectorParts(std::uint64_t offset, std::uint64_t size) {
    std::vector<SectorPart> parts;
    for (std::uint64_t at = offset; at < offset + size;) {
        const std::uint64_t end =
            std::min(offset + size, (at / kDiskSectorSize + 1) * kDiskSectorSize);
        parts.push_back({at - offset, end - at});
        at = end;
    }
    return parts;
}

FsStatus writeRecordBySectors(RecordFile& file, std::uint64_t recordNumber,
                              const ProfileRecord& record, std::uint64_t fileSize,
                              RecordJournal* journal) {
    const std::uint64_t offset = recordOffset(recordNumber);
    const RecordBytes next = encodeRecord(record);
    std::vector<SectorPart> parts = sectorParts(offset, kRecordSize);
    bool sound = true;
    RecordBytes old{};
    if (parts.size() > 1 && offset + kRecordSize <= fileSize) {
        if (FsStatus read = file.readAt(offset, old); !read.ok()) {
            return read;
        }
        parts = partsToWrite(std::move(parts), old, next, sound);
    }
    if (parts.empty()) {
        return file.sync();  // the same bytes again: an earlier save may not have reached the disk
    }
    const bool journaled = !sound && journal != nullptr;
    if (journaled) {
        if (FsStatus kept = journal->keep(file, recordNumber, old, next); !kept.ok()) {
            return kept;
        }
    }
    FsStatus status = writeParts(file, offset, next, parts);
    if (status.ok() && journaled) {
        status = journal->drop();
    }
    return status;
}

void writeRecordDurably(RecordFile& file, std::uint64_t recordNumber, const ProfileRecord& record) {
    const RecordBytes bytes = encodeRecord(record);
    FsStatus status = file.writeAt(recordOffset(recordNumber), bytes);
    if (status.ok()) {
        status = file.sync();
    }
    const FsStatus closed = file.close();
    throwIfFailed(status);
    throwIfFailed(closed);
}

bool readRecord(RecordFile& file, std::uint64_t recordNumber, ProfileRecord& record) {
    RecordBytes bytes{};
    if (!file.readAt(recordOffset(recordNumber), bytes).ok()) {
        return false;
    }
    record = decodeRecord(bytes);
    return true;
}

void RecordWriter::showSaveError(const std::string& message) {
    ctx_.dialogs.beep();
    saveErrorShowing_ = true;
    ctx_.dialogs.showError(texts::decode(texts::SaveFailedMessage) + " " +
                           ctx_.location.personalFileName + "." + kCrLf + "Error # " + message);
    saveErrorShowing_ = false;
}

FsStatus RecordWriter::writeSpan(const ProfileRecord& record, std::int32_t recordNumber) {
    if (recordNumber < 1) {
        // Never on the header, never where the end of the file is not known.
        return FsStatus::failure(FsErrorKind::Other, "No record number for the span");
    }
    RecordJournal journal = journalOfActiveFile();
    FsStatus status = journal.settle();
    if (!status.ok()) {
        return status;
    }
    auto file = ctx_.fs.open(ctx_.location.activeFile(), OpenMode::ReadWrite, status);
    if (!file) {
        return status;
    }
    std::uint64_t size = 0;
    status = file->size(size);
    if (status.ok() && static_cast<std::uint64_t>(recordNumber) > recordCountOfSize(size)) {
        // No record leaves a gap behind the last one.
        status = FsStatus::failure(FsErrorKind::Other, "Seek beyond end of file");
    }
    if (!status.ok()) {
        file->close();
        return status;
    }
    status = writeRecordBySectors(*file, static_cast<std::uint64_t>(recordNumber), record, size,
                                  &journal);
    const FsStatus closed = file->close();
    return status.ok() ? closed : status;
}

RecordJournal RecordWriter::journalOfActiveFile() {
    return RecordJournal(ctx_.fs, ctx_.location.activeFile(), ctx_.location.programFolder);
}

FsStatus RecordWriter::countRecords(std::int32_t& records) {
    FsStatus status;
    auto file = ctx_.fs.open(ctx_.location.activeFile(), OpenMode::Read, status);
    if (!file) {
        return status;
    }
    status = countRecordsOf(*file, records);
    const FsStatus closed = file->close();
    return status.ok() ? closed : status;
}

FsStatus RecordWriter::countRecordsOf(RecordFile& file, std::int32_t& records) {
    std::uint64_t size = 0;
    FsStatus status = file.size(size);
    if (status.ok() && recordCountOfSize(size) > INT32_MAX) {
        status = FsStatus::failure(FsErrorKind::Other, "File too large");
    }
    if (status.ok()) {
        records = static_cast<std::int32_t>(recordCountOfSize(size));
        ctx_.view.setFilePointerText(texts::decode(texts::FilePointerLabel) + " " +
                                     std::to_string(records));
    }
    return status;
}

void RecordWriter::showFailureStatus(const std::string& what, const FsStatus& status) {
    failureStatus_ = what + " " + ctx_.location.personalFileName + " - " + status.message + ". " +
                     formatTime12(ctx_.clock.now());
    ctx_.view.setStatusLine(failureStatus_);
}

void RecordWriter::reportSaveFailure(const FsStatus& status) {
    showFailureStatus(texts::decode(texts::SaveRetryStatus), status);
    if (saveFailing_) {
        return;
    }
    // Set before the box: ticks that run under it belong to the same episode.
    saveFailing_ = true;
    showSaveError(status.message);
}

void RecordWriter::reportReadFailure(const FsStatus& status) {
    showFailureStatus(texts::decode(texts::ReadRetryStatus), status);
    readFailing_ = true;
}

void RecordWriter::reportRolloverFailure(const FsStatus& status) {
    showFailureStatus(texts::decode(texts::RolloverRetryStatus), status);
    rolloverFailing_ = true;
}

void RecordWriter::reportRolloverWorked() {
    rolloverFailing_ = false;
    reportSaveWorked();
}

void RecordWriter::reportReadWorked() {
    // A save failure that goes on keeps its line.
    if (readFailing_ && !saveFailing_) {
        reportSaveWorked();
    }
}

void RecordWriter::reportSaveWorked() {
    saveFailing_ = false;
    readFailing_ = false;
    if (!failureStatus_.empty() && !rolloverFailing_) {
        failureStatus_.clear();
        ctx_.view.setStatusLine("");
    }
}

std::int32_t RecordWriter::nextRecordNumber() {
    std::int32_t records = 0;
    const FsStatus status = countRecords(records);
    if (status.ok()) {
        return records;
    }
    showRecordCountError(status);
    return kUnknownRecordNumber;
}

void RecordWriter::showRecordCountError(const FsStatus& status) {
    ctx_.dialogs.showError(texts::decode(texts::FilePointerFailed) + " " +
                           ctx_.location.personalFileName +
                           texts::decode(texts::FilePointerFailedAdvice) + kCrLf +
                           texts::decode(texts::ErrorReason) + " " + status.message);
}

}  // namespace kestro
