#pragma once
// Plays the alert sound through Qt Multimedia, without waiting for it to end.

#include <memory>

#include "core/ports/sound_player.h"

class QSoundEffect;

namespace kestro {

// Lives on a thread with a Qt event loop (the user-interface thread). A new sound stops the
// one still playing, as a single alert sound should. It is built into the sound module, which
// the program loads at its first sound (LoadedSoundPlayer): most days the program plays none.
class QtSoundPlayer final : public SoundPlayer {
  public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    bool playAsync(const std::string& path) override;

  private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace kestro
