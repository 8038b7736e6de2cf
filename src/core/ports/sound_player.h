#pragma once
// Playing a sound file without waiting for it to end.

#include <string>

namespace kestro {

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts playing the wave file at `path` and returns at once, without waiting for the sound
    // to end and without falling back to a default sound of the system. True when the playing
    // started; false when it could not start (no audio output, a file that cannot be read or
    // is no playable wave file). Never blocks until the end of the sound.
    virtual bool playAsync(const std::string& path) = 0;
};

}  // namespace kestro
