#pragma once
// The sound stack as a module of its own (kestro-sound), loaded at the first sound: the program
// maps the event-sound library and the sound server's client only when it plays a sound, which
// most days it never does.

#include <QtPlugin>
#include <memory>

#include "core/ports/sound_player.h"

namespace kestro {

class SoundModule {
  public:
    virtual ~SoundModule() = default;
    // A player on the module's sound stack, for the thread with the Qt event loop. The module
    // stays loaded for the life of the process, so the player may outlive the loader.
    virtual std::unique_ptr<SoundPlayer> makePlayer() = 0;
};

}  // namespace kestro

// Raised whenever SoundModule or SoundPlayer changes, so a module of another build is refused
// rather than called through the wrong table.
#define KESTRO_SOUND_MODULE_IID "example.kestro.QorKestro.SoundModule/1"
Q_DECLARE_INTERFACE(kestro::SoundModule, KESTRO_SOUND_MODULE_IID)
