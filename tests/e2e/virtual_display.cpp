/*
 * Starts an Xvfb server for the life of a test object and stops it on destruction. The constructor
 * forks and execs Xvfb with -displayfd naming a pipe's write end, then reads the display number
 * Xvfb writes there; on success it sets DISPLAY and marks the state Ready. The destructor sends
 * SIGTERM and reaps the child.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cstdlib>

namespace kestro::test {

namespace {

constexpr int kStartLimitMs = 15000;

// Reads the display number Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd waiting{fd, POLLIN, 0};
    // Each poll waits up to kStartLimitMs for one character; a timeout or error ends reading with
    // whatever was read, possibly nothing.
    while (::poll(&waiting, 1, kStartLimitMs) == 1) {
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    const std::string xvfb = QStandardPaths::findExecutable("Xvfb").toStdString();
    if (xvfb.empty()) {
        return;
    }
    // From here every early return leaves Failed; Absent means only that Xvfb was not found.
    state_ = State::Failed;
    int ready[2];
    if (::pipe(ready) != 0) {
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(ready[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                "-wr", "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The parent's write end is already closed, so an Xvfb exiting without writing gives end of
    // file instead of a full timeout.
    const std::string number = pid_ > 0 ? readDisplayNumber(ready[0]) : std::string();
    ::close(ready[0]);
    if (!number.empty()) {
        name_ = ":" + number;
        ::setenv("DISPLAY", name_.c_str(), 1);
        state_ = State::Ready;
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace kestro::test
