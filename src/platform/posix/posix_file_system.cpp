/*
 * Implements the FileSystem port with POSIX calls. open hands back a PosixRecordFile that owns one
 * descriptor and does positioned reads and writes, retrying on EINTR. Every failure passes through
 * fromErrno, which folds errno into the port's few error kinds. Folder checks go through stat, so
 * symbolic links are followed. renameNoReplace falls back to link plus unlink where renameat2
 * refuses its flag. listFolder stats each entry so readers can tell folders, special files, and
 * hidden or read-only entries apart.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestro::posix {

namespace {

// ENOTDIR counts as not found, because a file standing where a folder of the path should be means
// the target cannot exist. Any code not listed, EISDIR among them, becomes Other with the system's
// text.
FsStatus fromErrno(int err) {
    switch (err) {
        case 0:
            return FsStatus::success();
        case ENOENT:
        case ENOTDIR:
            return FsStatus::failure(FsErrorKind::NotFound, kFileNotFoundMessage);
        case EACCES:
        case EPERM:
        case EROFS:
            return FsStatus::failure(FsErrorKind::AccessDenied, std::strerror(err));
        case EEXIST:
        case ENOTEMPTY:
            return FsStatus::failure(FsErrorKind::Exists, std::strerror(err));
        case ENOSPC:
        case EDQUOT:
            return FsStatus::failure(FsErrorKind::NoSpace, std::strerror(err));
        default:
            return FsStatus::failure(FsErrorKind::Other, std::strerror(err));
    }
}

// This must run before anything else that can set errno, such as close, or the wrong error is
// reported; openForReaders keeps that order.
FsStatus lastError() {
    return fromErrno(errno);
}

// Owns its descriptor from construction until close or destruction; close leaves it at -1, so the
// destructor does not close it a second time.
class PosixRecordFile final : public RecordFile {
  public:
    explicit PosixRecordFile(int fd) : fd_(fd) {}
    ~PosixRecordFile() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    FsStatus size(std::uint64_t& bytes) override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            return lastError();
        }
        bytes = static_cast<std::uint64_t>(st.st_size);
        return FsStatus::success();
    }

    // Loops until the whole buffer is filled, because pread may return fewer bytes than asked, and
    // a signal (EINTR) retries the same chunk. Reaching end of file first is ShortIo: reading 100
    // bytes at offset 50 of a 120-byte file gets 70 bytes, then a pread at 120 returns 0 and the
    // read fails.
    FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return lastError();
            }
            if (n == 0) {
                return FsStatus::failure(FsErrorKind::ShortIo, "Read beyond end of file");
            }
            done += static_cast<std::size_t>(n);
        }
        return FsStatus::success();
    }

    // Uses the same loop for writes; a pwrite that writes nothing is reported as ShortIo instead
    // of being retried forever.
    FsStatus writeAt(std::uint64_t offset, std::span<const std::byte> data) override {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                       static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return lastError();
            }
            if (n == 0) {
                return FsStatus::failure(FsErrorKind::ShortIo, "Disk full");
            }
            done += static_cast<std::size_t>(n);
        }
        return FsStatus::success();
    }

    // fdatasync flushes the data and the metadata needed to read it back, but not the timestamps.
    FsStatus sync() override { return ::fdatasync(fd_) == 0 ? FsStatus::success() : lastError(); }

    // The descriptor is marked closed before the call, so a failing close is never repeated by the
    // destructor.
    FsStatus close() override {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? FsStatus::success() : lastError();
    }

  private:
    int fd_;
};

// Follows symbolic links; a path that stat cannot reach counts as no folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A new file is readable by every user whatever the umask (the node exporter reads it as a user
// of its own); an existing one keeps its mode.
std::unique_ptr<RecordFile> openForReaders(const std::string& path, FsStatus& status) {
    // With O_EXCL the open succeeds only for a file it creates, so the fchmod that follows only
    // ever touches new files.
    int fd = ::open(path.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 && ::fchmod(fd, 0644) != 0) {
        status = lastError();
        ::close(fd);
        return nullptr;
    }
    // EEXIST means something is already at the path. A file there is opened as it is, keeping its
    // mode; a folder skips this open and falls through.
    if (fd < 0 && errno == EEXIST && !isFolder(path)) {
        fd = ::open(path.c_str(), O_CLOEXEC | O_RDWR);
    }
    if (fd < 0) {
        // When errno is still EEXIST, the second open was skipped because a folder is at the path,
        // so the result is EISDIR (Other in fromErrno).
        status = errno == EEXIST ? fromErrno(EISDIR) : lastError();
        return nullptr;
    }
    status = FsStatus::success();
    return std::make_unique<PosixRecordFile>(fd);
}

}  // namespace

std::unique_ptr<RecordFile> PosixFileSystem::open(const std::string& path, OpenMode mode,
                                                  FsStatus& status) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::CreateReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
        case OpenMode::CreateForReaders:
            return openForReaders(path, status);
    }
    // A folder is refused before the open, because open with O_RDONLY succeeds on a folder.
    if (isFolder(path)) {
        status = fromErrno(EISDIR);
        return nullptr;
    }
    // A new file is private (the umask may only take more away); an existing one keeps its mode.
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        status = lastError();
        return nullptr;
    }
    status = FsStatus::success();
    return std::make_unique<PosixRecordFile>(fd);
}

// Returns true for anything at the path that is not a folder, pipes and devices included.
bool PosixFileSystem::fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PosixFileSystem::folderExists(const std::string& path) {
    return isFolder(path);
}

// Walks the path and tries each prefix at a separator and at the end: for "a/b/c" it makes "a",
// then "a/b", then "a/b/c" where they are missing. A leading slash yields an empty first prefix,
// which is skipped, and a prefix ending in a doubled or trailing slash is already a folder. EEXIST
// from mkdir is accepted because the folder may appear between the test and the call; the recheck
// then catches a file standing there.
FsStatus PosixFileSystem::createFolders(const std::string& path) {
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if ((i == path.size() || path[i] == '/') && !partial.empty() && !isFolder(partial)) {
            // Private: the folders hold the user's records of when they were online.
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
                return lastError();
            }
            if (!isFolder(partial)) {
                return fromErrno(EEXIST);  // a file is in the way
            }
        }
        if (i < path.size()) {
            partial += path[i];
        }
    }
    return FsStatus::success();
}

// renameat2 with RENAME_NOREPLACE fails with EEXIST when the target exists. Only EINVAL or ENOSYS
// (flag or call not supported) lead to the link fallback; any other error is returned as it is.
FsStatus PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return FsStatus::success();
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return lastError();
    }
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return lastError();
    }
    // If the unlink fails after the link succeeded, both names remain and the error is returned.
    return ::unlink(from.c_str()) == 0 ? FsStatus::success() : lastError();
}

FsStatus PosixFileSystem::renameReplacing(const std::string& from, const std::string& to) {
    // rename replaces an existing target in one step.
    return ::rename(from.c_str(), to.c_str()) == 0 ? FsStatus::success() : lastError();
}

FsStatus PosixFileSystem::removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? FsStatus::success() : lastError();
}

// Syncing the folder makes a rename or new entry in it durable. An empty path means the current
// folder.
FsStatus PosixFileSystem::syncFolder(const std::string& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    const FsStatus status = ::fsync(fd) == 0 ? FsStatus::success() : lastError();
    ::close(fd);
    return status;
}

// Clears entries first, so the caller sees only this listing even on failure. Each entry is
// stat'ed through its full path, and stat follows links, so a link to a folder lists as a folder.
FsStatus PosixFileSystem::listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return lastError();
    }
    // Joins each name to the path with exactly one separator, whether or not the path already ends
    // in one.
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    while (const dirent* e = ::readdir(dir)) {
        FolderEntry entry;
        entry.name = e->d_name;
        if (entry.name == "." || entry.name == "..") {
            continue;
        }
        struct stat st {};
        if (::stat((prefix + entry.name).c_str(), &st) != 0) {
            entry.hasSpecialAttributes = true;  // cannot be tested: skipped by readers
        } else {
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.isSpecialFile = !(S_ISREG(st.st_mode) || entry.isFolder);
            // A leading dot, a file its owner cannot write, and anything that is neither a regular
            // file nor a folder each set hasSpecialAttributes.
            const bool hidden = !entry.name.empty() && entry.name[0] == '.';
            const bool readOnly = (st.st_mode & S_IWUSR) == 0;
            entry.hasSpecialAttributes = hidden || readOnly || entry.isSpecialFile;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return FsStatus::success();
}

}  // namespace kestro::posix
