#pragma once
// Plays the alert sound through the desktop's event-sound library (libcanberra), which hands it
// to the sound server (PulseAudio or PipeWire) and returns without waiting for it to end.

#include <string>

#include "core/ports/sound_player.h"

struct ca_context;

namespace kestro {

// A new sound stops the one still playing, as a single alert sound should. The library plays on
// a thread of its own that nothing waits for when the program ends. Built into the sound module,
// which the program loads at its first sound (LoadedSoundPlayer): most days the program plays
// none.
class CanberraSoundPlayer final : public SoundPlayer {
  public:
    CanberraSoundPlayer() = default;
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    bool playAsync(const std::string& path) override;

  private:
    // The library's answer to opening the sound server; kept open once it answered.
    int open();
    bool fail(int error);

    ca_context* context_ = nullptr;
    bool failureLogged_ = false;
};

}  // namespace kestro
