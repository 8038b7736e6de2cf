/*
 * Writes the export text by the scratch-and-rename path and decides when a write is due.
 * writeExportFile checks the folder, writes and syncs the scratch file, renames it over the export
 * file and then syncs the folder. ExportSchedule keeps the last write's time in serial seconds.
 */
#include "core/export/export_file.h"

#include <cstddef>
#include <span>

#include "core/store/stamp.h"

namespace kestro {

namespace {

constexpr std::int64_t kLeastSecondsBetweenWrites = 60;

std::string inFolder(const FileSystem& files, const std::string& folder, std::string_view name) {
    std::string path = folder;
    // An empty folder gives the bare name; a separator is added only when the folder lacks a
    // trailing one.
    if (!path.empty() && path.back() != files.separator()) {
        path += files.separator();
    }
    return path + std::string(name);
}

FsStatus writeWhole(RecordFile& file, std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text.data(), text.size()));
    FsStatus status = file.writeAt(0, bytes);
    if (status.ok()) {
        status = file.sync();
    }
    const FsStatus closed = file.close();
    // The first failure wins: a write or sync error is returned even when close works, and close's
    // own status is returned otherwise.
    return status.ok() ? closed : status;
}

}  // namespace

FsStatus writeExportFile(FileSystem& files, const std::string& folder, std::string_view text) {
    if (!files.folderExists(folder)) {
        return FsStatus::failure(FsErrorKind::NotFound, "No such folder: " + folder);
    }
    const std::string scratch = inFolder(files, folder, kExportScratchName);
    // A scratch file left by a write that was cut short could be longer than this text.
    files.removeFile(scratch);
    FsStatus status;
    const std::unique_ptr<RecordFile> file =
        files.open(scratch, OpenMode::CreateForReaders, status);
    if (!file) {
        return status;
    }
    status = writeWhole(*file, text);
    if (status.ok()) {
        status = files.renameReplacing(scratch, inFolder(files, folder, kExportFileName));
    }
    // On any failure the scratch file is removed rather than left beside the export file.
    if (!status.ok()) {
        files.removeFile(scratch);
        return status;
    }
    return files.syncFolder(folder);
}

bool ExportSchedule::due(const LocalDateTime& now, bool spanEnded) const {
    if (spanEnded || !last_) {
        return true;
    }
    const std::int64_t passed = secondsOf(now) - *last_;
    // A negative difference means the clock went back, and that also makes a write due. With a
    // last write at 1000 s, a now of 1059 s gives 59 and no write, while 1060 s gives one.
    return passed < 0 || passed >= kLeastSecondsBetweenWrites;
}

std::int64_t ExportSchedule::secondsOf(const LocalDateTime& t) {
    return serialSeconds(t);
}

}  // namespace kestro
