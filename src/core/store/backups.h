#pragma once
// Moves the active personal file into its rotating set of 24 numbered backups; a full set goes
// into the next numbered archive sub-folder first. Only renames; never copies, never deletes.

#include "core/store/store_context.h"

namespace kestro {

inline constexpr int kBackupSetSize = 24;

enum class BackupResult {
    Moved,         // the active file is now a backup
    NoActiveFile,  // there was nothing to move
    Failed,        // the active file is still where it was
};

class Backups {
  public:
    explicit Backups(StoreContext context) : ctx_(context) {}

    // `headerValid`: a valid header is known, so a missing active file is worth telling.
    BackupResult moveActiveFileToBackups(bool headerValid);

    // True only while one of the backup error boxes is on the screen.
    bool errorShowing() const { return errorShowing_; }
    // No error box is shown (a rollover that is tried again has told its failure once).
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Why the last move failed: its first failure.
    const FsStatus& failure() const { return failure_; }

  private:
    int firstFreeBackupNumber();
    void archiveFullSet();
    void showError(const std::string& text, const FsStatus& status);

    StoreContext ctx_;
    FsStatus failure_;
    bool errorShowing_ = false;
    bool quiet_ = false;
};

}  // namespace kestro
