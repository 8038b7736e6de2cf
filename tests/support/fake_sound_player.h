#pragma once
// Records every sound it is asked to play; can refuse to start, like a machine without audio.

#include <string>
#include <vector>

#include "core/ports/sound_player.h"

namespace kestro::test {

class FakeSoundPlayer final : public SoundPlayer {
  public:
    bool playAsync(const std::string& path) override {
        requested.push_back(path);
        return !failing;
    }

    bool failing = false;                // every start fails
    std::vector<std::string> requested;  // every path asked for, started or not
};

}  // namespace kestro::test
