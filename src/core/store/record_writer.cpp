#include "core/store/record_writer.h"

#include "core/store/stamp.h"
#include "core/text/stored_texts.h"

namespace kestro {

namespace {

void throwIfFailed(const FsStatus& status) {
    if (!status.ok()) {
        throw StoreIoError(status.message);
    }
}

}  // namespace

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
    saveErrorShowing = true;
    ctx_.dialogs.showError(texts::decode(texts::SaveFailedMessage) + " " +
                           ctx_.location.personalFileName + "." + kCrLf + "Error # " + message);
    saveErrorShowing = false;
}

FsStatus RecordWriter::writeSpan(const ProfileRecord& record, std::int32_t recordNumber) {
    if (recordNumber < 1) {
        // Never on the header, never where the end of the file is not known.
        return FsStatus::failure(FsErrorKind::Other, "No record number for the span");
    }
    FsStatus status;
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
    status =
        file->writeAt(recordOffset(static_cast<std::uint64_t>(recordNumber)), encodeRecord(record));
    if (status.ok()) {
        status = file->sync();
    }
    const FsStatus closed = file->close();
    return status.ok() ? closed : status;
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

void RecordWriter::reportReadWorked() {
    // A save failure that goes on keeps its line.
    if (readFailing_ && !saveFailing_) {
        reportSaveWorked();
    }
}

void RecordWriter::reportSaveWorked() {
    saveFailing_ = false;
    readFailing_ = false;
    if (!failureStatus_.empty()) {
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
