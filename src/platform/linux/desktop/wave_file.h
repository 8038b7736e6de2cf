#pragma once
// Whether a file is a wave file the sound player can play, judged from its header alone.

#include <string>

namespace kestro {

// True for a RIFF/WAVE file with a format chunk of integer PCM (8, 16 or 32 bits) or 32-bit
// float, 1 to 8 channels, a sample rate, and a data chunk with at least one frame.
bool isPlayableWave(const std::string& path);

}  // namespace kestro
