#include "platform/linux/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kestro::linux_backend {

namespace {

std::string folderOf(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

TextFileContent missing() {
    return {TextFileContent::Outcome::Missing, {}, {}};
}

TextFileContent ignored(std::string reason) {
    return {TextFileContent::Outcome::Ignored, {}, std::move(reason)};
}

TextFileContent failed(int err) {
    if (err == ENOENT || err == ENOTDIR) {
        return missing();
    }
    return ignored(std::string("cannot be read (") + std::strerror(err) + ")");
}

std::optional<TextFileContent> notARegularFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(mode)) {
        return ignored("is a folder");
    }
    if (S_ISFIFO(mode)) {
        return ignored("is a named pipe");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return ignored("is a device");
    }
    if (S_ISSOCK(mode)) {
        return ignored("is a socket");
    }
    return ignored("is not a regular file");
}

TextFileContent tooLarge(std::size_t limit) {
    return ignored("is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB");
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

TextFileContent readSmallTextFile(const std::string& path, std::size_t limit) {
    // Looked at before it is opened, so that no device is opened at all (opening one can have
    // effects), and again once open, since the name may meanwhile point at something else.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return failed(errno);
    }
    if (auto refused = notARegularFile(st.st_mode)) {
        return *refused;
    }
    // Without O_NONBLOCK a named pipe swapped in after the check would hold the open until a
    // writer comes.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return failed(errno);
    }
    if (::fstat(file.get(), &st) != 0) {
        return failed(errno);
    }
    if (auto refused = notARegularFile(st.st_mode)) {
        return *refused;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        return tooLarge(limit);
    }
    TextFileContent content{TextFileContent::Outcome::Read, {}, {}};
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return failed(errno);
        }
        if (n == 0) {
            return content;
        }
        // The size seen above is no promise: the file may grow while it is read.
        if (content.text.size() + static_cast<std::size_t>(n) > limit) {
            return tooLarge(limit);
        }
        content.text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> readTextFile(const std::string& path) {
    TextFileContent content = readSmallTextFile(path);
    if (content.outcome != TextFileContent::Outcome::Read) {
        return std::nullopt;
    }
    return std::move(content.text);
}

bool createFoldersFor(const std::string& filePath) {
    const std::string folder = folderOf(filePath);
    std::string partial;
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if ((i == folder.size() || folder[i] == '/') && !partial.empty()) {
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
        if (i < folder.size()) {
            partial += folder[i];
        }
    }
    return true;
}

bool replaceTextFile(const std::string& path, const std::string& content) {
    struct stat st {};
    const bool replacing = ::stat(path.c_str(), &st) == 0;
    if (replacing && !S_ISREG(st.st_mode)) {
        return false;  // a pipe, a device or a folder is never swapped for a file
    }
    if (!createFoldersFor(path)) {
        return false;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());  // 0600: nobody else reads what goes in
    if (fd < 0) {
        return false;
    }
    // A rewrite changes what the file says, not who may read it: the permissions the file had
    // are given to the new one once the content is in.
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0 &&
                         (!replacing || ::fchmod(fd, st.st_mode & 0777) == 0);
    const bool closed = ::close(fd) == 0;
    // The content is on the disk before the name points at it, so a crash leaves either the old
    // file or the new one, whole. The folder is not flushed: a rename lost in a crash only
    // brings the last change back, never a damaged file, and the flush would double the cost.
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string backslashEscaped(std::string_view text, std::string_view alsoEscaped) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (alsoEscaped.find(c) != std::string_view::npos) {
                    out += '\\';
                }
                out += c;
        }
    }
    return out;
}

std::string backslashUnescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == 's' ? ' ' : c;
    }
    return out;
}

}  // namespace kestro::linux_backend
