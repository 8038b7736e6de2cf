/*
 * Moves the active personal file into the first free numbered backup slot. When all slots are
 * taken, archiveFullSet first renames the whole set into a new archive folder, and slot 1 is used.
 * Every error goes through showError. It keeps only the first failure of a move, since each move
 * resets failure_, and it shows a box unless quiet is set.
 */
#include "core/store/backups.h"

#include "core/text/stored_texts.h"

namespace kestro {

void Backups::showError(const std::string& text, const FsStatus& status) {
    if (failure_.ok()) {
        failure_ = status;
    }
    if (quiet_) {
        return;
    }
    // The flag stays set after the box closes, until moveActiveFileToBackups clears it at its end.
    errorShowing_ = true;
    ctx_.dialogs.beep();
    ctx_.dialogs.showError(text);
}

int Backups::firstFreeBackupNumber() {
    // The first gap wins: with slots 1 to 3 present and 4 missing, the result is 4. Zero means all
    // 24 slots exist.
    for (int k = 1; k <= kBackupSetSize; ++k) {
        if (!ctx_.fs.fileExists(ctx_.location.backupFile(k))) {
            return k;
        }
    }
    return 0;
}

void Backups::archiveFullSet() {
    const ProfileLocation& l = ctx_.location;
    int m = 1;
    // With archives 1 and 2 present, m ends at 3.
    while (ctx_.fs.folderExists(l.archiveFolder(m))) {
        ++m;
    }
    const std::string archive = l.archiveFolder(m);
    if (FsStatus made = ctx_.fs.createFolders(archive); !made.ok()) {
        showError(texts::decode(texts::BackupFolderError) + " " + l.backupFolder() + " " +
                      texts::decode(texts::BackupFolderAdvice),
                  made);
        return;
    }
    FsStatus last;
    // All 24 renames are tried, and the error box depends on the status of the 24th only.
    for (int k = 1; k <= kBackupSetSize; ++k) {
        last = ctx_.fs.renameNoReplace(l.backupFile(k), archive + std::to_string(k) + ".kst");
    }
    ctx_.fs.syncFolder(archive);
    if (!last.ok()) {
        showError(texts::decode(texts::BackupArchiveError) + " " + l.backupFolder() + " " +
                      texts::decode(texts::BackupArchiveAdvice),
                  last);
    }
}

BackupResult Backups::moveActiveFileToBackups(bool headerValid) {
    const ProfileLocation& l = ctx_.location;
    BackupResult result = BackupResult::Failed;
    failure_ = FsStatus::success();
    if (!ctx_.fs.folderExists(l.backupFolder())) {
        ctx_.fs.createFolders(l.backupFolder());
    }
    if (!ctx_.fs.fileExists(l.activeFile())) {
        // A missing file is reported only when a valid header was known. The result is
        // NoActiveFile either way.
        if (headerValid) {
            showError(texts::decode(texts::BackupMissingFile) + " " + l.personalFileName + " " +
                          texts::decode(texts::BackupMissingFileAdvice),
                      FsStatus::failure(FsErrorKind::NotFound, kFileNotFoundMessage));
        }
        result = BackupResult::NoActiveFile;
    } else {
        int target = firstFreeBackupNumber();
        if (target == 0) {
            target = 1;
            archiveFullSet();
        }
        const FsStatus moved = ctx_.fs.renameNoReplace(l.activeFile(), l.backupFile(target));
        if (moved.ok()) {
            // The rename changes entries in both folders, so both are synced.
            ctx_.fs.syncFolder(l.backupFolder());
            ctx_.fs.syncFolder(l.programFolder);
            result = BackupResult::Moved;
        } else {
            showError(texts::decode(texts::BackupRenameError) + l.activeFile() +
                          texts::decode(texts::BackupRenameAdvice),
                      moved);
        }
    }
    errorShowing_ = false;
    return result;
}

}  // namespace kestro
