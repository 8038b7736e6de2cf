/*
 * Records every (state, code) pair a dial's notifier receives, in arrival order, so a test can
 * compare the whole sequence, look for one pair, or check only the final code.
 */
#pragma once
// What a dial reported to its notifier, in order.

#include <utility>
#include <vector>

#include "core/ports/ras_service.h"

namespace kestro::test {

struct RecordedNotices {
    std::vector<std::pair<RasState, RasCode>> seen;

    RasDialNotifier notifier() {
        // The lambda captures this, so the RecordedNotices must outlive every call of the notifier
        // it hands out.
        return [this](RasState state, RasCode error) { seen.emplace_back(state, error); };
    }
    bool has(RasState state, RasCode error = ras::Success) const {
        for (const auto& notice : seen) {
            if (notice == std::pair{state, error}) {
                return true;
            }
        }
        return false;
    }
    // An empty record is never counted as ending with any code, Success included.
    bool endedWith(RasCode error) const { return !seen.empty() && seen.back().second == error; }
};

}  // namespace kestro::test
