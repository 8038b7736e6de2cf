#pragma once
// Runs a program with arguments and collects its exit status, standard output and standard
// error, each through a file in a temporary folder.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kestro::test {

struct ProgramRun {
    int exitCode = -1;  // 128 + the signal's number when a signal ended the program
    std::string out;
    std::string err;
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `outPath` empty: standard output is collected; otherwise it goes to that file.
inline ProgramRun runProgram(const std::vector<std::string>& argv,
                             const std::string& outPath = "") {
    const TempFolder captures;
    const std::string out = outPath.empty() ? captures.file("out") : outPath;
    const std::string err = captures.file("err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int inFd = ::open("/dev/null", O_RDONLY);
        if (outFd < 0 || errFd < 0 || inFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
            ::dup2(inFd, 0) < 0) {
            ::_exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = outPath.empty() ? fileText(out) : "";
    run.err = fileText(err);
    return run;
}

}  // namespace kestro::test
