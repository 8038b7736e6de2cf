#pragma once
// Modal message boxes with one OK button, and the beep that goes before an error.
// A real implementation runs a nested event loop, so timers (and ticks) may run while a box
// is open.

#include <string>

namespace kestro {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void beep() = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void showInformation(const std::string& text) = 0;
};

}  // namespace kestro
