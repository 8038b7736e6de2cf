#pragma once
// Plays the alert sound through the desktop's event-sound library (libcanberra), which hands it
// to the sound server (PulseAudio or PipeWire) and returns without waiting for it to end.

#include <memory>
#include <string>

#include "core/ports/sound_player.h"

namespace kestro {

// A new sound stops the one still playing, as a single alert sound should. The library is
// called on a thread of the player's own: a sound server that takes a connection and never
// answers holds the library for half a minute, and it holds that thread, never the caller. The
// caller waits for the library's answer a short moment at the most; a sound asked for while the
// library is still held fails at once. Nothing waits for that thread when the program ends.
// Built into the sound module, which the program loads at its first sound (LoadedSoundPlayer):
// most days the program plays none.
class CanberraSoundPlayer final : public SoundPlayer {
  public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    bool playAsync(const std::string& path) override;

    struct Worker;

  private:
    bool fail(const std::string& why);

    std::shared_ptr<Worker> worker_;
    bool failureLogged_ = false;
};

}  // namespace kestro
