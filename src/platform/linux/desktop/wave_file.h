#pragma once
// Whether a file is a wave file the sound player can play, judged from its header alone.

#include <string>

namespace kestro {

// True for a RIFF/WAVE file with a plain 16-byte format chunk of integer PCM (8 or 16 bits),
// 1 to 8 channels, a sample rate, and a data chunk with at least one frame: the files the
// event-sound library reads.
bool isPlayableWave(const std::string& path);

}  // namespace kestro
