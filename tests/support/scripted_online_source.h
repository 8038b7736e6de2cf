#pragma once
// An online source that answers what the test sets, and counts its polls.

#include <cstdint>
#include <string>

#include "core/net/online_source.h"

namespace kestro::test {

class ScriptedOnlineSource final : public OnlineSource {
  public:
    std::string displayName() const override { return "scripted"; }
    const SourceReading& poll() override {
        ++polls;
        return reading;
    }
    bool isUp() const override { return up; }
    bool spanRecordedByItself() const override { return recordsItself; }

    // Its interface's running counters.
    void moved(std::uint64_t downloaded, std::uint64_t uploaded) {
        reading.counters = Usage{.downloaded = downloaded, .uploaded = uploaded};
    }

    SourceReading reading;
    bool up = false;
    bool recordsItself = false;
    int polls = 0;
};

}  // namespace kestro::test
