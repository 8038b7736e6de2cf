#pragma once
// The hand-over of dial notifications from the dial-up service to the window's own thread.
// The notifier given to the service only appends to a locked queue and wakes the window; the
// window takes the queue on its own turn. Each notice carries the number of the dial it
// belongs to, so that late notices of a dial that was replaced by a newer one are told apart.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/ports/ras_service.h"

namespace kestro {

struct DialNotice {
    std::uint64_t dial = 0;
    RasState state = ras::OpenPort;
    RasCode error = ras::Success;
};

class DialNotices {
  public:
    DialNotices();
    ~DialNotices();
    DialNotices(const DialNotices&) = delete;
    DialNotices& operator=(const DialNotices&) = delete;

    // A notifier for one dial. It stays valid after this object is gone (it then drops).
    RasDialNotifier notifierFor(std::uint64_t dial);

    // Called (on the service's thread) after each notice is queued, so the window can run
    // its handler on its own thread. Must be safe to call from any thread.
    void setWaker(std::function<void()> waker);

    // Everything queued so far, oldest first; the queue is left empty.
    std::vector<DialNotice> take();
    // The oldest notice queued, taken off the queue; nothing when it is empty.
    std::optional<DialNotice> takeOldest();

  private:
    struct Queue {
        std::mutex lock;
        std::vector<DialNotice> notices;
        std::function<void()> waker;
        bool open = true;  // false once the window is gone: later notices are dropped
    };

    std::shared_ptr<Queue> queue_;
};

}  // namespace kestro
