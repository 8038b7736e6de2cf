#pragma once
// Standard output in large writes, so a long listing costs few system calls and little memory.

#include <cstdio>
#include <string>
#include <string_view>

namespace kestro::report {

class Output {
  public:
    explicit Output(std::FILE* file) : file_(file) { buffer_.reserve(kFlushAt + 4096); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(std::string_view text) {
        buffer_.append(text);
        flushWhenFull();
        return *this;
    }
    // Lets `append` add to the buffered text in place, so that no text is built on the way.
    template <class Append>
    Output& write(Append&& append) {
        append(buffer_);
        flushWhenFull();
        return *this;
    }
    void line(std::string_view text = {}) { *this << text << "\n"; }

    // Writes what is buffered; false when any write failed.
    bool finish() {
        flush();
        return !failed_ && std::fflush(file_) == 0;
    }

  private:
    void flushWhenFull() {
        if (buffer_.size() >= kFlushAt) {
            flush();
        }
    }
    void flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            failed_ = true;
        }
        buffer_.clear();
    }

    static constexpr std::size_t kFlushAt = 256 * 1024;
    std::FILE* file_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace kestro::report
