#include "core/tracking/span_bytes.h"

#include <algorithm>

namespace kestro {

void SpanBytes::restart(std::uint64_t receivedCounter, std::uint64_t sentCounter) {
    received_ = {receivedCounter, 0};
    sent_ = {sentCounter, 0};
}

void SpanBytes::update(std::uint64_t receivedCounter, std::uint64_t sentCounter) {
    received_.update(receivedCounter);
    sent_.update(sentCounter);
}

void SpanBytes::carryOverflow() {
    received_.total -= std::min(received_.total, kFieldMax);
    sent_.total -= std::min(sent_.total, kFieldMax);
}

}  // namespace kestro
