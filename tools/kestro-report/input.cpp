#include "input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/store/store_context.h"
#include "terminal_text.h"

namespace kestro::report {

namespace {

FsStatus systemFailure(int err) {
    if (err == ENOENT || err == ENOTDIR) {
        return FsStatus::failure(FsErrorKind::NotFound, kFileNotFoundMessage);
    }
    return FsStatus::failure(FsErrorKind::Other, std::strerror(err));
}

// A descriptor the report owns, or standard input, which it only borrows.
class Descriptor {
  public:
    Descriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int fd() const { return fd_; }
    bool owned() const { return owned_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return !owned_ || fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
    bool owned_;
};

// A regular file, read at offsets from `base` (where standard input stood when it was given).
class OpenedFile final : public RecordFile {
  public:
    OpenedFile(int fd, bool owned, off_t base) : fd_(fd, owned), base_(base) {}

    FsStatus size(std::uint64_t& bytes) override {
        struct stat st {};
        if (::fstat(fd_.fd(), &st) != 0) {
            return systemFailure(errno);
        }
        bytes = st.st_size > base_ ? static_cast<std::uint64_t>(st.st_size - base_) : 0;
        return FsStatus::success();
    }

    FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::pread(fd_.fd(), buffer.data() + done, buffer.size() - done,
                                      base_ + static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return systemFailure(errno);
            }
            if (n == 0) {
                return FsStatus::failure(FsErrorKind::ShortIo, "Read beyond end of file");
            }
            done += static_cast<std::size_t>(n);
        }
        return FsStatus::success();
    }

    FsStatus writeAt(std::uint64_t, std::span<const std::byte>) override {
        return FsStatus::failure(FsErrorKind::AccessDenied, "The report never writes");
    }
    FsStatus sync() override { return FsStatus::success(); }
    FsStatus close() override { return fd_.close() ? FsStatus::success() : systemFailure(errno); }

  private:
    Descriptor fd_;
    off_t base_;
};

// A pipe, a FIFO or a device, read as its bytes come. A FIFO opened without waiting reads as
// ended while no program has opened it for writing: the stream then waits for one, as a FIFO
// opened the ordinary way would, and says so.
class OpenedStream final : public RecordStream {
  public:
    OpenedStream(int fd, bool owned, bool fifo, std::string name)
        : fd_(fd, owned), fifo_(fifo), name_(std::move(name)) {}

    FsStatus read(std::span<std::byte> buffer, std::size_t& got) override {
        got = 0;
        for (;;) {
            const ssize_t n = ::read(fd_.fd(), buffer.data(), buffer.size());
            if (n > 0) {
                got = static_cast<std::size_t>(n);
                writerSeen_ = true;
                return FsStatus::success();
            }
            if (n == 0 && (!fifo_ || writerSeen_)) {
                return FsStatus::success();  // the end
            }
            if (n == 0) {
                // No writer yet, or one that came and went without writing: the FIFO tells
                // which when asked without waiting.
                if (!ready(0)) {
                    announceWait();
                    if (!ready(-1)) {
                        continue;  // a signal: ask again
                    }
                }
                writerSeen_ = true;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                writerSeen_ = true;  // a writer is there and has nothing more yet
                waitForMore();
            } else if (errno != EINTR) {
                return systemFailure(errno);
            }
        }
    }

  private:
    // The next read waits for more bytes or the end. A FIFO the report opened itself is read
    // waiting from now on: waiting in poll() would miss the end of a writer that had the FIFO
    // open before the report did, since the system tells a reader only of the writers that came
    // after it.
    void waitForMore() {
        const int flags = fd_.owned() ? ::fcntl(fd_.fd(), F_GETFL) : -1;
        if (flags < 0 || ::fcntl(fd_.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ready(-1);
        }
    }
    bool ready(int timeoutMs) {
        pollfd p{fd_.fd(), POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }
    void announceWait() {
        if (!announced_) {
            announced_ = true;
            std::fprintf(stderr, "%s\n", waitingLine(name_).c_str());
        }
    }

    Descriptor fd_;
    bool fifo_;
    std::string name_;
    bool writerSeen_ = false;
    bool announced_ = false;
};

Input failed(std::string name, std::string why) {
    Input input;
    input.failure = "Error occurred. Failing to open " + name + "." + kCrLf + "Error # " + why;
    input.name = std::move(name);
    return input;
}

}  // namespace

void useBinaryStandardStreams() {}  // POSIX streams never translate

std::string waitingLine(const std::string& name) {
    return "kestro-report: waiting for a program to write to " + escaped(name);
}

std::FILE* scratchFile(std::string& why) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {  // a file system without unnamed files: a named one, removed at once
        std::string name = folder + "/kestro-report-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w+") : nullptr;
    if (file == nullptr) {
        why = folder + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return file;
}

Input openInput(const std::string& path) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : path;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before anything is known.
    const int fd = standardInput
                       ? STDIN_FILENO
                       : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Input input;
        input.name = name;
        input.failure = openFailureMessage(name, systemFailure(errno));
        return input;
    }
    const bool owned = !standardInput;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        Descriptor closing(fd, owned);
        return failed(name, std::strerror(err));
    }
    if (S_ISDIR(st.st_mode)) {
        Descriptor closing(fd, owned);
        return failed(name, std::strerror(EISDIR));
    }
    if (::isatty(fd) == 1) {
        Descriptor closing(fd, owned);
        return failed(name, "It is a terminal; records are read from a file or a pipe");
    }
    Input input;
    input.name = name;
    if (S_ISREG(st.st_mode)) {
        const off_t at = standardInput ? ::lseek(fd, 0, SEEK_CUR) : 0;
        input.file = std::make_unique<OpenedFile>(fd, owned, at > 0 ? at : 0);
    } else {
        input.stream = std::make_unique<OpenedStream>(fd, owned, S_ISFIFO(st.st_mode), name);
    }
    return input;
}

}  // namespace kestro::report
