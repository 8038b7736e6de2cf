#pragma once
// Where the program is built without the desktop's sound backend: no sound can start.

#include "core/ports/sound_player.h"

namespace kestro::ui {

class NoSoundPlayer final : public SoundPlayer {
  public:
    bool playAsync(const std::string&) override { return false; }
};

}  // namespace kestro::ui
