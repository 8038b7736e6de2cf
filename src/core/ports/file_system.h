#pragma once
// Files and folders as the store needs them: record files read and written one record at a
// time at an offset, never truncated, never rewritten whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestro {

enum class FsErrorKind { None, NotFound, AccessDenied, Exists, NoSpace, ShortIo, Other };

struct FsStatus {
    FsErrorKind kind = FsErrorKind::None;
    std::string message;  // the platform's description; "File not found" for NotFound

    bool ok() const { return kind == FsErrorKind::None; }
    static FsStatus success() { return {}; }
    static FsStatus failure(FsErrorKind k, std::string text) { return {k, std::move(text)}; }
};

inline constexpr const char* kFileNotFoundMessage = "File not found";

// An open file. Every call reports its own failure; close() is called by the owner and the
// destructor closes a file still open without reporting.
class RecordFile {
  public:
    virtual ~RecordFile() = default;
    virtual FsStatus size(std::uint64_t& bytes) = 0;
    // Reads exactly buffer.size() bytes; fewer is a failure (ShortIo).
    virtual FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) = 0;
    // Writes exactly data.size() bytes at offset, in one positioned write.
    virtual FsStatus writeAt(std::uint64_t offset, std::span<const std::byte> data) = 0;
    // Makes what was written durable (data and size).
    virtual FsStatus sync() = 0;
    virtual FsStatus close() = 0;
};

enum class OpenMode {
    Read,             // existing file, read only
    ReadWrite,        // existing file, read and write, never truncated
    CreateReadWrite,  // create the file if it is missing, never truncate an existing one
    // The same for a file the program writes for other programs to read: a new one is
    // readable by every user where the platform has such modes.
    CreateForReaders,
};

constexpr bool createsFile(OpenMode mode) {
    return mode == OpenMode::CreateReadWrite || mode == OpenMode::CreateForReaders;
}

struct FolderEntry {
    std::string name;
    bool isFolder = false;
    // True when the entry carries any flag beyond a plain file's: hidden, system, read-only,
    // compressed or the like. Such entries are not listed as personal files.
    bool hasSpecialAttributes = false;
    // Neither a file nor a folder: a device, a named pipe or a socket, which holds no records.
    bool isSpecialFile = false;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                             FsStatus& status) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool folderExists(const std::string& path) = 0;
    // Creates the folder and every missing parent; fails (Exists) when a file is in the way.
    virtual FsStatus createFolders(const std::string& path) = 0;
    // Renames or moves a file; fails (Exists) when the target exists, never replaces it.
    virtual FsStatus renameNoReplace(const std::string& from, const std::string& to) = 0;
    // Renames a file over the target, which is replaced in one step where the platform can: a
    // reader sees the old file or the new one, never none. Only for files the program writes
    // whole for other programs to read. Here: the target removed, then the rename.
    virtual FsStatus renameReplacing(const std::string& from, const std::string& to) {
        const FsStatus removed = removeFile(to);
        if (!removed.ok() && removed.kind != FsErrorKind::NotFound) {
            return removed;
        }
        return renameNoReplace(from, to);
    }
    // Removes a file. Only the store's own temporary files are ever removed.
    virtual FsStatus removeFile(const std::string& path) = 0;
    // Makes renames and creations inside the folder durable.
    virtual FsStatus syncFolder(const std::string& path) = 0;
    // The folder's entries, without "." and "..".
    virtual FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) = 0;
    // The character that separates folders in a path.
    virtual char separator() const = 0;
};

}  // namespace kestro
