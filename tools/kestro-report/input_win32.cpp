// The report's input on Windows: a disk file read at offsets, a pipe read as its bytes come,
// a console refused; standard input and output carry bytes without line-end translation.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/store/store_context.h"
#include "input.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "terminal_text.h"

namespace kestro::report {

namespace {

// A handle the report owns, or standard input, which it only borrows.
class Handle {
  public:
    // `owned` is false for standard input, so closing never calls CloseHandle on the borrowed
    // handle.
    Handle(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }

    HANDLE get() const { return handle_; }
    // The member is cleared before closing, so a second close (an explicit close, then the
    // destructor) does nothing. It returns true when the handle is borrowed or already closed, and
    // otherwise CloseHandle's result, so a caller reads GetLastError only after false.
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return !owned_ || handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle);
    }

  private:
    HANDLE handle_;
    bool owned_;
};

// A disk file, read at offsets from `base` (where standard input stood when it was given).
class OpenedFile final : public RecordFile {
  public:
    OpenedFile(HANDLE handle, bool owned, std::uint64_t base)
        : handle_(handle, owned), base_(base) {}

    // Sizes count from `base_`, as offsets do. For a 1000-byte file with base 300 it gives 700. A
    // file that has shrunk below the base gives 0 rather than wrapping around.
    FsStatus size(std::uint64_t& bytes) override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_.get(), &size)) {
            return win32::statusOfError(::GetLastError());
        }
        const auto total = static_cast<std::uint64_t>(size.QuadPart);
        bytes = total > base_ ? total - base_ : 0;
        return FsStatus::success();
    }

    // Each ReadFile is given its own OVERLAPPED offset, so reads do not depend on or move a shared
    // file pointer. For example, at = 0x1'0000'0010 becomes Offset 0x10 and OffsetHigh 1. The loop
    // runs until the buffer is full.
    FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const std::uint64_t at = base_ + offset + done;
            OVERLAPPED place{};
            place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
            place.OffsetHigh = static_cast<DWORD>(at >> 32);
            // Each call asks for at most 1 GiB so the count fits a DWORD; a 3 GiB buffer takes
            // three calls.
            const auto wanted =
                static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
            DWORD got = 0;
            if (!::ReadFile(handle_.get(), buffer.data() + done, wanted, &got, &place)) {
                const DWORD error = ::GetLastError();
                // End of file is folded into the zero-byte case below, so a request reaching past
                // the end fails with ShortIo rather than returning a partly filled buffer.
                if (error != ERROR_HANDLE_EOF) {
                    return win32::statusOfError(error);
                }
                got = 0;
            }
            if (got == 0) {
                return FsStatus::failure(FsErrorKind::ShortIo, "Read beyond end of file");
            }
            done += got;
        }
        return FsStatus::success();
    }

    FsStatus writeAt(std::uint64_t, std::span<const std::byte>) override {
        return FsStatus::failure(FsErrorKind::AccessDenied, "The report never writes");
    }
    FsStatus sync() override { return FsStatus::success(); }
    FsStatus close() override {
        return handle_.close() ? FsStatus::success() : win32::statusOfError(::GetLastError());
    }

  private:
    Handle handle_;
    std::uint64_t base_;
};

// A pipe or a device, read as its bytes come; a pipe whose writer has gone has ended.
class OpenedStream final : public RecordStream {
  public:
    OpenedStream(HANDLE handle, bool owned) : handle_(handle, owned) {}

    // One ReadFile per call, which may fill less than the buffer. Success with `got` left at 0 is
    // how the caller learns of the end. A pipe whose writer has closed reports ERROR_BROKEN_PIPE,
    // which is taken as that end.
    FsStatus read(std::span<std::byte> buffer, std::size_t& got) override {
        got = 0;
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(handle_.get(), buffer.data(), wanted, &n, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                return FsStatus::success();  // the end
            }
            return win32::statusOfError(error);
        }
        got = n;
        return FsStatus::success();
    }

  private:
    Handle handle_;
};

// The message is built before `name` is moved into the result; swapping these two steps would
// quote an empty name.
Input failed(std::string name, std::string why) {
    Input input;
    input.failure = "Error occurred. Failing to open " + name + "." + kCrLf + "Error # " + why;
    input.name = std::move(name);
    return input;
}

// FILE_TYPE_CHAR also covers devices such as NUL; only a handle whose console mode can be read
// counts as a terminal, so such a device is read as a stream.
bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

}  // namespace

// main calls this first, before any byte of standard input or output is read or written.
void useBinaryStandardStreams() {
    // The report's bytes are the same on every platform: "\n" stays one byte.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

std::string waitingLine(const std::string& name) {
    return "kestro-report: waiting for a program to write to " + escaped(name);
}

// GetTempFileNameW with 0 as its unique number creates an empty file of a new name; CreateFileW
// then reopens it with no sharing and deletion on close.
std::FILE* scratchFile(std::string& why) {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"kst", 0, name) == 0) {
        why = win32::systemMessage(::GetLastError());
        return nullptr;
    }
    // Gone when closed, as an unnamed file would be.
    const HANDLE handle =
        ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // The empty file GetTempFileNameW created is removed, so a failed open leaves nothing behind.
    if (handle == INVALID_HANDLE_VALUE) {
        why = win32::toUtf8(name) + ": " + win32::systemMessage(::GetLastError());
        ::DeleteFileW(name);
        return nullptr;
    }
    // Once the descriptor exists it owns the handle: on failure either _close or CloseHandle runs,
    // never both. On success, fclose closes the handle and the file is deleted.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    std::FILE* file = fd >= 0 ? ::_fdopen(fd, "w+b") : nullptr;
    if (file == nullptr) {
        why = std::strerror(errno);
        fd >= 0 ? ::_close(fd) : ::CloseHandle(handle);
    }
    return file;
}

Input openInput(const std::string& path) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (standardInput) {
        handle = ::GetStdHandle(STD_INPUT_HANDLE);
        // GetStdHandle gives null when the process has no standard input, and INVALID_HANDLE_VALUE
        // on error.
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            return failed(name, "There is no standard input");
        }
    } else {
        const std::wstring wide = win32::toWide(path);
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        // Opening a directory with CreateFileW needs backup semantics, so it would otherwise fail
        // with a less telling error. When the attributes cannot be read, CreateFileW below reports
        // the reason.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return failed(name, std::strerror(EISDIR));
        }
        // The program may be writing the file: it is shared for writing and deleting.
        handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Input input;
            input.name = name;
            input.failure = openFailureMessage(name, win32::statusOfError(::GetLastError()));
            return input;
        }
    }
    // Only a handle opened here is owned; standard input stays open for the process.
    const bool owned = !standardInput;
    if (isConsole(handle)) {
        // `closing` closes an owned handle on return; a console given as standard input is left
        // open.
        Handle closing(handle, owned);
        return failed(name, "It is a terminal; records are read from a file or a pipe");
    }
    Input input;
    input.name = name;
    // A disk file is read at offsets. Pipes and character devices other than the console become
    // streams.
    if (::GetFileType(handle) == FILE_TYPE_DISK) {
        LARGE_INTEGER at{};
        LARGE_INTEGER none{};
        // Standard input redirected from a file starts where its position stood, so bytes already
        // consumed before the report ran are skipped. A named file, or a failed position query,
        // starts at 0.
        if (!standardInput || !::SetFilePointerEx(handle, none, &at, FILE_CURRENT)) {
            at.QuadPart = 0;
        }
        input.file =
            std::make_unique<OpenedFile>(handle, owned, static_cast<std::uint64_t>(at.QuadPart));
    } else {
        input.stream = std::make_unique<OpenedStream>(handle, owned);
    }
    return input;
}

}  // namespace kestro::report
