#pragma once
// The file system the store works on, with the usage per application carried along: when a
// personal file is renamed (into the backups at the rollover, or into an archive folder), the
// recorder lets go of the file beside it, which then moves with it to the matching name. The
// store's own code knows nothing of it.

#include "core/apps/app_usage_recorder.h"
#include "core/ports/file_system.h"

namespace kestro {

class AppUsageCarrier final : public FileSystem {
  public:
    // Without a recorder the files are only passed through.
    AppUsageCarrier(FileSystem& files, AppUsageRecorder* recorder)
        : files_(files), recorder_(recorder) {}

    std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                     FsStatus& status) override {
        return files_.open(path, mode, status);
    }
    bool fileExists(const std::string& path) override { return files_.fileExists(path); }
    bool folderExists(const std::string& path) override { return files_.folderExists(path); }
    FsStatus createFolders(const std::string& path) override { return files_.createFolders(path); }
    FsStatus renameNoReplace(const std::string& from, const std::string& to) override;
    FsStatus removeFile(const std::string& path) override { return files_.removeFile(path); }
    FsStatus syncFolder(const std::string& path) override { return files_.syncFolder(path); }
    FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) override {
        return files_.listFolder(path, entries);
    }
    char separator() const override { return files_.separator(); }

  private:
    FileSystem& files_;
    AppUsageRecorder* recorder_;
};

}  // namespace kestro
