#pragma once
// Plays the alert sound through Qt Multimedia, without waiting for it to end.

#include <QSoundEffect>

#include "core/ports/sound_player.h"

namespace kestro {

// Lives on a thread with a Qt event loop (the user-interface thread). A new sound stops the
// one still playing, as a single alert sound should.
class QtSoundPlayer final : public SoundPlayer {
  public:
    bool playAsync(const std::string& path) override;

  private:
    QSoundEffect effect_;
};

}  // namespace kestro
