#pragma once
// A virtual X display of its own for a test: Xvfb on the first free display number, started
// before the application connects to it and ended with the test.

#include <sys/types.h>
#include <string>

namespace kestro::test {

class VirtualDisplay {
  public:
    enum class State { Absent, Failed, Ready };

    // Starts Xvfb with one screen of the given size and a white desktop; on success DISPLAY
    // names it.
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    State state() const { return state_; }
    const std::string& name() const { return name_; }  // ":N"

  private:
    State state_ = State::Absent;
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace kestro::test
