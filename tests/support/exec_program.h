#pragma once
// The last step of starting a test's program in a forked child: the child becomes the program.

#include <unistd.h>

#include <string>
#include <vector>

namespace kestro::test {

// Runs `argv` (a program's path, or a name looked up on PATH, and its arguments) in place of
// the calling process; a program that cannot be run ends the process with status 127.
[[noreturn]] inline void becomeProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

}  // namespace kestro::test
