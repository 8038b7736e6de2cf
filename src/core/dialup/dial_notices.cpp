#include "core/dialup/dial_notices.h"

#include <utility>

namespace kestro {

DialNotices::DialNotices() : queue_(std::make_shared<Queue>()) {}

DialNotices::~DialNotices() {
    std::lock_guard guard(queue_->lock);
    queue_->open = false;
    queue_->waker = nullptr;
}

RasDialNotifier DialNotices::notifierFor(std::uint64_t dial) {
    return [queue = queue_, dial](RasState state, RasCode error) {
        std::function<void()> wake;
        {
            std::lock_guard guard(queue->lock);
            if (!queue->open) {
                return;
            }
            queue->notices.push_back({dial, state, error});
            wake = queue->waker;
        }
        if (wake) {
            wake();
        }
    };
}

void DialNotices::setWaker(std::function<void()> waker) {
    std::lock_guard guard(queue_->lock);
    queue_->waker = std::move(waker);
}

std::vector<DialNotice> DialNotices::take() {
    std::lock_guard guard(queue_->lock);
    return std::exchange(queue_->notices, {});
}

}  // namespace kestro
