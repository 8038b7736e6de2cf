#include "core/tracking/span_bytes.h"

#include <algorithm>

namespace kestro {

void SpanBytes::restart(std::uint64_t downloadedCounter, std::uint64_t uploadedCounter) {
    received_ = {downloadedCounter, 0};
    sent_ = {uploadedCounter, 0};
}

void SpanBytes::update(std::uint64_t downloadedCounter, std::uint64_t uploadedCounter) {
    received_.update(downloadedCounter);
    sent_.update(uploadedCounter);
}

void SpanBytes::carryOverflow() {
    received_.total -= std::min(received_.total, kFieldMax);
    sent_.total -= std::min(sent_.total, kFieldMax);
}

}  // namespace kestro
