#pragma once
// The desktop's notification service: a notice with a summary and a body in the desktop's own
// notification bubbles, besides the program's windows.

#include <string>

namespace kestro {

class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    // Hands the notice to the desktop and returns at once, without waiting for an answer:
    // where no notification service runs, or it does not answer, nothing shows and nothing
    // waits. The texts are plain text.
    virtual void notify(const std::string& summary, const std::string& body) = 0;
};

}  // namespace kestro
