/*
 * Splits a span's bytes between the current record and the records closed before it, adding the
 * counterGrowth of the old and new counters at each update.
 */
#include "core/tracking/span_bytes.h"

#include <algorithm>

namespace kestro {

void SpanBytes::restart(const Usage& counters) {
    last_ = counters;
    record_ = {};
    before_ = {};
}

void SpanBytes::update(const Usage& counters) {
    record_.add(counterGrowth(last_, counters));
    last_ = counters;
}

void SpanBytes::carryOverflow() {
    // Moves at most kFieldMax of each direction into before_; 5 GiB received leaves about 1 GiB in
    // record_.
    const Usage taken{0, std::min(record_.downloaded, kFieldMax),
                      std::min(record_.uploaded, kFieldMax)};
    record_.downloaded -= taken.downloaded;
    record_.uploaded -= taken.uploaded;
    before_.add(taken);
}

}  // namespace kestro
