#pragma once
// An in-memory file system for tests, with the failures a real disk rarely shows on demand:
// open refused, read-only folders, renames refused, a full disk, a write cut short, writes or
// reads that fail for a while and then work again.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ports/file_system.h"

namespace kestro::test {

struct SimulatedCrash {};

// The failures the fake disks give, in the words a disk gives them.
namespace fake_disk {
inline FsStatus notFound() {
    return FsStatus::failure(FsErrorKind::NotFound, kFileNotFoundMessage);
}
inline FsStatus denied() {
    return FsStatus::failure(FsErrorKind::AccessDenied, "Access denied");
}
inline FsStatus exists() {
    return FsStatus::failure(FsErrorKind::Exists, "File exists");
}
}  // namespace fake_disk

class MemoryFileSystem final : public FileSystem {
  public:
    MemoryFileSystem() { folders.insert(""); }

    std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                     FsStatus& status) override;
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    FsStatus createFolders(const std::string& path) override;
    FsStatus renameNoReplace(const std::string& from, const std::string& to) override;
    // In one step, as the real disks do it.
    FsStatus renameReplacing(const std::string& from, const std::string& to) override;
    FsStatus removeFile(const std::string& path) override;
    FsStatus syncFolder(const std::string& path) override;
    FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
    char separator() const override { return '/'; }

    // Content, keyed by path without a trailing separator.
    std::map<std::string, std::vector<std::byte>> files;
    std::set<std::string> folders;
    std::set<std::string> specialFiles;  // listed with special attributes (hidden, read-only)

    // Faults.
    std::set<std::string> readOnlyFolders;         // nothing can be created, written or moved here
    std::map<std::string, FsStatus> openFailures;  // open of this path fails so
    std::function<bool(const std::string& from, const std::string& to)> refuseRename;
    std::set<std::string> refuseCreateFolder;      // createFolders of this path fails
    std::optional<std::uint64_t> capacity;         // total bytes of all files; beyond: disk full
    std::optional<std::size_t> cutNextWriteAfter;  // the next write stores this many bytes, fails
    std::optional<std::string> failSyncOf;         // sync of this file fails
    // The machine stops before the mutation with this number (0 = the next one): SimulatedCrash
    // is thrown and nothing of that mutation happens. Mutations: a file created, a write, a
    // rename, a removal, a folder created.
    std::optional<int> crashBeforeMutation;
    std::optional<FsStatus> failSize;  // asking any open file for its size fails so
    // Opening this path for writing fails so, while reading it works: a folder remounted
    // read-only, a file whose write permission was taken away.
    std::map<std::string, FsStatus> writeOpenFailures;
    std::map<std::string, FsStatus> readOpenFailures;  // opening this path to read only fails so
    std::optional<FsStatus> failWrites;                // every write fails so until this is reset
    std::optional<FsStatus> failReads;                 // every read fails so until this is reset
    int mutationCount = 0;

    // What happened.
    int writeCount = 0;
    int syncCount = 0;
    int folderSyncCount = 0;
    int openCount = 0;
    int closeCount = 0;

    void putFile(const std::string& path, std::vector<std::byte> bytes);
    std::uint64_t usedBytes() const;
    static std::string parentOf(const std::string& path);
    // The path without repeated or trailing separators.
    static std::string normalized(const std::string& path);
    // True when the path ends with a separator: it can name a folder only.
    static bool namesFolder(const std::string& path);

    // Counts a mutation, and throws SimulatedCrash where the crash is due.
    void mutate();

  private:
    bool writable(const std::string& path) const;
    // Moves a file; `replace` lets it take the place of a file at the target.
    FsStatus rename(const std::string& from, const std::string& to, bool replace);
};

}  // namespace kestro::test
