#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/win32_text.h"

namespace kestro::win32 {

namespace {

FsStatus lastError() {
    return statusOfError(::GetLastError());
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The attributes of what is at the path; INVALID_FILE_ATTRIBUTES when nothing is.
DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(toWide(path).c_str());
}

bool isFolder(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// An OVERLAPPED that only carries the offset: on a handle opened for synchronous use the call
// still waits, and reads or writes exactly there without moving a shared file pointer.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

constexpr std::size_t kLargestTransfer = 1u << 30;

class Win32RecordFile final : public RecordFile {
  public:
    Win32RecordFile(HANDLE handle, bool writable) : handle_(handle), writable_(writable) {}
    ~Win32RecordFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }

    FsStatus size(std::uint64_t& bytes) override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_, &size)) {
            return lastError();
        }
        bytes = static_cast<std::uint64_t>(size.QuadPart);
        return FsStatus::success();
    }

    FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
        std::size_t done = 0;
        while (done < buffer.size()) {
            OVERLAPPED place = at(offset + done);
            const auto wanted =
                static_cast<DWORD>(std::min(buffer.size() - done, kLargestTransfer));
            DWORD got = 0;
            if (!::ReadFile(handle_, buffer.data() + done, wanted, &got, &place)) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_HANDLE_EOF) {
                    got = 0;
                } else {
                    return statusOfError(error);
                }
            }
            if (got == 0) {
                return FsStatus::failure(FsErrorKind::ShortIo, "Read beyond end of file");
            }
            done += got;
        }
        return FsStatus::success();
    }

    FsStatus writeAt(std::uint64_t offset, std::span<const std::byte> data) override {
        std::size_t done = 0;
        while (done < data.size()) {
            OVERLAPPED place = at(offset + done);
            const auto wanted = static_cast<DWORD>(std::min(data.size() - done, kLargestTransfer));
            DWORD put = 0;
            if (!::WriteFile(handle_, data.data() + done, wanted, &put, &place)) {
                return lastError();
            }
            if (put == 0) {
                return FsStatus::failure(FsErrorKind::ShortIo, "Disk full");
            }
            done += put;
        }
        return FsStatus::success();
    }

    FsStatus sync() override {
        // A handle opened for reading has nothing to flush, and the call would be refused.
        if (!writable_) {
            return FsStatus::success();
        }
        return ::FlushFileBuffers(handle_) ? FsStatus::success() : lastError();
    }

    FsStatus close() override {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) ? FsStatus::success() : lastError();
    }

  private:
    HANDLE handle_;
    bool writable_;
};

}  // namespace

FsStatus statusOfError(unsigned long code) {
    switch (code) {
        case ERROR_SUCCESS:
            return FsStatus::success();
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
            return FsStatus::failure(FsErrorKind::NotFound, kFileNotFoundMessage);
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FsStatus::failure(FsErrorKind::AccessDenied, systemMessage(code));
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_DIR_NOT_EMPTY:
            return FsStatus::failure(FsErrorKind::Exists, systemMessage(code));
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return FsStatus::failure(FsErrorKind::NoSpace, systemMessage(code));
        default:
            return FsStatus::failure(FsErrorKind::Other, systemMessage(code));
    }
}

std::unique_ptr<RecordFile> Win32FileSystem::open(const std::string& path, OpenMode mode,
                                                  FsStatus& status) {
    if (isFolder(path)) {
        status = statusOfError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const bool writable = mode != OpenMode::Read;
    const DWORD access = writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // OPEN_ALWAYS creates a missing file and keeps an existing one whole; never CREATE_ALWAYS.
    const DWORD disposition = createsFile(mode) ? OPEN_ALWAYS : OPEN_EXISTING;
    // Readers such as the report tool may look at the file while the program writes it.
    const HANDLE handle =
        ::CreateFileW(toWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        status = lastError();
        return nullptr;
    }
    status = FsStatus::success();
    return std::make_unique<Win32RecordFile>(handle, writable);
}

bool Win32FileSystem::fileExists(const std::string& path) {
    if (path.empty() || isSeparator(path.back())) {
        return false;  // a name that ends in a separator names a folder
    }
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::folderExists(const std::string& path) {
    return isFolder(path);
}

FsStatus Win32FileSystem::createFolders(const std::string& path) {
    // The part of the path that cannot be created: a drive ("C:") or a share ("\\server\share").
    std::size_t start = 0;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        int separators = 0;
        for (start = 2; start < path.size() && separators < 2; ++start) {
            separators += isSeparator(path[start]) ? 1 : 0;
        }
    } else if (path.size() >= 2 && path[1] == ':') {
        start = 2;
    }
    for (std::size_t i = start; i <= path.size(); ++i) {
        if (i != path.size() && !isSeparator(path[i])) {
            continue;
        }
        if (i == 0 || isSeparator(path[i - 1]) || i <= start) {
            continue;  // the root, or a doubled separator
        }
        const std::string partial = path.substr(0, i);
        if (isFolder(partial)) {
            continue;
        }
        if (!::CreateDirectoryW(toWide(partial).c_str(), nullptr)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_ALREADY_EXISTS) {
                return statusOfError(error);
            }
        }
        if (!isFolder(partial)) {
            return statusOfError(ERROR_ALREADY_EXISTS);  // a file is in the way
        }
    }
    return FsStatus::success();
}

FsStatus Win32FileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists; a folder there
    // is refused the same way, not reported as some other fault.
    if (attributesOf(to) != INVALID_FILE_ATTRIBUTES &&
        attributesOf(from) != INVALID_FILE_ATTRIBUTES) {
        return statusOfError(ERROR_ALREADY_EXISTS);
    }
    // Written through: the move is on the disk when the call returns.
    if (!::MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    return FsStatus::success();
}

FsStatus Win32FileSystem::renameReplacing(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(toWide(from).c_str(), toWide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    return FsStatus::success();
}

FsStatus Win32FileSystem::removeFile(const std::string& path) {
    return ::DeleteFileW(toWide(path).c_str()) ? FsStatus::success() : lastError();
}

FsStatus Win32FileSystem::syncFolder(const std::string& path) {
    // Moves are written through and creations are in the file system's journal: there is
    // nothing more to flush for a folder, only that it is there.
    const std::string folder = path.empty() ? "." : path;
    const DWORD attributes = attributesOf(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastError();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return statusOfError(ERROR_DIRECTORY);
    }
    return FsStatus::success();
}

FsStatus Win32FileSystem::listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string folder = path.empty() ? "." : path;
    if (!isFolder(folder)) {
        const DWORD attributes = attributesOf(folder);
        return statusOfError(attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError()
                                                                   : ERROR_DIRECTORY);
    }
    const std::string pattern = folder + (isSeparator(folder.back()) ? "*" : "\\*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(toWide(pattern).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? FsStatus::success() : statusOfError(error);
    }
    do {
        FolderEntry entry;
        entry.name = toUtf8(found.cFileName);
        if (entry.name == "." || entry.name == "..") {
            continue;
        }
        const DWORD attributes = found.dwFileAttributes;
        entry.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A plain entry carries no flag at all, or only the archive flag (and a folder's own).
        const DWORD plain =
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY;
        entry.hasSpecialAttributes = (attributes & ~plain) != 0;
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES ? FsStatus::success() : statusOfError(error);
}

}  // namespace kestro::win32
