#pragma once
// Runs a program with arguments and collects its exit status, standard output and standard
// error, each through a file in a temporary folder. A program can also be started in the
// background, fed while it runs and then collected; a watchdog ends one that never ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "exec_program.h"
#include "temp_folder.h"

namespace kestro::test {

struct ProgramRun {
    int exitCode = -1;  // 128 + the signal's number when a signal ended the program
    std::string out;
    std::string err;
    bool timedOut = false;  // the watchdog ended it
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Long enough for any run here on a busy machine; only a program that hangs reaches it.
inline constexpr std::chrono::seconds kWatchdog{60};

// Polls `done` until it holds or the watchdog's time has passed; whether it held.
inline bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class StartedProgram {
  public:
    // Standard input from `stdinFd` (-1: /dev/null); standard output collected, or to `outPath`.
    explicit StartedProgram(const std::vector<std::string>& argv, int stdinFd = -1,
                            const std::string& outPath = "")
        : out_(outPath.empty() ? captures_.file("out") : outPath),
          err_(captures_.file("err")),
          collectOut_(outPath.empty()) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::signal(SIGPIPE, SIG_DFL);  // a test that ignores it must not hand that on
            const int outFd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int inFd = stdinFd >= 0 ? stdinFd : ::open("/dev/null", O_RDONLY);
            if (outFd < 0 || errFd < 0 || inFd < 0 || ::dup2(outFd, 1) < 0 ||
                ::dup2(errFd, 2) < 0 || ::dup2(inFd, 0) < 0) {
                ::_exit(127);
            }
            becomeProgram(argv);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // What it has written to standard error so far.
    std::string errSoFar() const { return fileText(err_); }

    // Whether it has opened `path` for reading only. A descriptor it inherited from the test
    // between fork and exec, opened otherwise, does not count.
    bool hasOpenForReading(const std::string& path) const {
        std::error_code error;
        const std::filesystem::path proc = "/proc/" + std::to_string(pid_);
        for (const auto& fd : std::filesystem::directory_iterator(proc / "fd", error)) {
            if (std::filesystem::read_symlink(fd.path(), error) != path) {
                continue;
            }
            std::ifstream info(proc / "fdinfo" / fd.path().filename());
            std::string field;
            while (info >> field && field != "flags:") {
            }
            unsigned flags = 0;
            if (info >> std::oct >> flags && (flags & O_ACCMODE) == O_RDONLY) {
                return true;
            }
        }
        return false;
    }

    // Whether it sleeps, waiting for something (state S in /proc/PID/stat).
    bool sleeping() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string pid, name, state;
        stat >> pid >> name >> state;  // the name has no spaces: the report's own
        return state == "S";
    }

    bool running() {
        if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return !ended_;
    }

    // Waits for the end; the watchdog kills a program still running after kWatchdog.
    ProgramRun finish() {
        ProgramRun run;
        if (!waitUntil([this] { return !running(); })) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            ended_ = true;
            run.timedOut = true;
        }
        run.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
        run.out = collectOut_ ? fileText(out_) : "";
        run.err = fileText(err_);
        return run;
    }

  private:
    TempFolder captures_;
    std::string out_;
    std::string err_;
    bool collectOut_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

inline ProgramRun runProgram(const std::vector<std::string>& argv,
                             const std::string& outPath = "") {
    return StartedProgram(argv, -1, outPath).finish();
}

}  // namespace kestro::test
