#pragma once
// The store's file system on Windows, through the Unicode calls: files opened without
// truncation and shared for reading and writing, positioned reads and writes, a flush to disk
// after a write when the store asks, moves written through that never replace a file. Paths are
// UTF-8 and may separate folders with '\' or '/'.

#include "core/ports/file_system.h"

namespace kestro::win32 {

class Win32FileSystem final : public FileSystem {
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
    char separator() const override { return '\\'; }
};

// The status for a Windows error code: the kind the store acts on and the system's sentence.
FsStatus statusOfError(unsigned long code);

}  // namespace kestro::win32
