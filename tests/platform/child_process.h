#pragma once
// A process of a test's own, started with its input and output on pipes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "exec_program.h"

namespace kestro::test {

// A process of the test's own with its input and output on pipes; killed when it goes.
class Child {
  public:
    explicit Child(const std::vector<std::string>& argv) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            becomeProgram(argv);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = ::fdopen(out[0], "r");
    }
    ~Child() {
        closeInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The next line the process writes, without its line break; empty at its end.
    std::string line() {
        std::array<char, 256> text{};
        if (output_ == nullptr || std::fgets(text.data(), text.size(), output_) == nullptr) {
            return {};
        }
        std::string read = text.data();
        if (!read.empty() && read.back() == '\n') {
            read.pop_back();
        }
        return read;
    }
    void closeInput() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }
    // Writes a line to the process's input.
    bool say(const std::string& text) {
        const std::string line = text + "\n";
        return input_ >= 0 &&
               ::write(input_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    // Whether the process has ended (it is then reaped).
    bool ended() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
        }
        return pid_ <= 0;
    }
    // Waits for the process to end; its exit code.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* output_ = nullptr;
};

}  // namespace kestro::test
