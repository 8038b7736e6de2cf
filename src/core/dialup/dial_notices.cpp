/*
 * Passes dial notices from the service's thread to the window's thread through a mutex-guarded
 * queue held in a shared_ptr. Each notifier holds its own reference, so it can outlive this
 * object; once the destructor closes the queue, the notifier drops notices.
 */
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
            // The waker is copied under the lock and called after the lock is released, so a waker
            // that takes the queue does not block on this mutex.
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

std::optional<DialNotice> DialNotices::takeOldest() {
    std::lock_guard guard(queue_->lock);
    if (queue_->notices.empty()) {
        return std::nullopt;
    }
    const DialNotice oldest = queue_->notices.front();
    queue_->notices.erase(queue_->notices.begin());
    return oldest;
}

}  // namespace kestro
