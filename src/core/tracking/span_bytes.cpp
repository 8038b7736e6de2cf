#include "core/tracking/span_bytes.h"

#include <algorithm>

namespace kestro {

void SpanBytes::restart(std::uint64_t downloadedCounter, std::uint64_t uploadedCounter) {
    received_ = {downloadedCounter, 0};
    sent_ = {uploadedCounter, 0};
    receivedBefore_ = 0;
    sentBefore_ = 0;
}

void SpanBytes::update(std::uint64_t downloadedCounter, std::uint64_t uploadedCounter) {
    received_.update(downloadedCounter);
    sent_.update(uploadedCounter);
}

void SpanBytes::carryOverflow() {
    const std::uint64_t receivedTaken = std::min(received_.total, kFieldMax);
    const std::uint64_t sentTaken = std::min(sent_.total, kFieldMax);
    received_.total -= receivedTaken;
    sent_.total -= sentTaken;
    receivedBefore_ += receivedTaken;
    sentBefore_ += sentTaken;
}

}  // namespace kestro
