#pragma once
// The store's file system on POSIX: positioned reads and writes, fdatasync after every write,
// renames that never replace a file. What it creates is private to the user: files 0600,
// folders 0700 (less where the umask says so); what exists keeps its mode.

#include "core/ports/file_system.h"

namespace kestro::posix {

class PosixFileSystem final : public FileSystem {
  public:
    std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                     FsStatus& status) override;
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    FsStatus createFolders(const std::string& path) override;
    FsStatus renameNoReplace(const std::string& from, const std::string& to) override;
    FsStatus renameReplacing(const std::string& from, const std::string& to) override;
    FsStatus removeFile(const std::string& path) override;
    FsStatus syncFolder(const std::string& path) override;
    FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
    char separator() const override { return '/'; }
};

}  // namespace kestro::posix
