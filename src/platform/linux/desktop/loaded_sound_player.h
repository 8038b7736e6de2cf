#pragma once
// The program's sound player: loads the sound module (kestro-sound) at the first sound and hands
// every sound on to the module's player.

#include <memory>
#include <string>
#include <vector>

#include "core/ports/sound_player.h"

namespace kestro {

// The folders the program takes its sound module from: fixed places beside the running program
// itself (where the install puts it, and where the build tree puts it), never the working folder
// or a path from the environment. Needs the application object.
std::vector<std::string> soundModuleFolders();

// Lives on the thread with the Qt event loop. When the module is missing or cannot be loaded,
// every sound fails at once and the reason is logged once; the load is not tried again.
class LoadedSoundPlayer final : public SoundPlayer {
  public:
    // Takes the module from soundModuleFolders().
    LoadedSoundPlayer();
    // Takes the module from `folders` only, tried in turn.
    explicit LoadedSoundPlayer(std::vector<std::string> folders);
    ~LoadedSoundPlayer() override;
    LoadedSoundPlayer(const LoadedSoundPlayer&) = delete;
    LoadedSoundPlayer& operator=(const LoadedSoundPlayer&) = delete;

    bool playAsync(const std::string& path) override;

  private:
    SoundPlayer* loaded();

    bool besideProgram_;
    std::vector<std::string> folders_;
    std::unique_ptr<SoundPlayer> player_;
    bool failed_ = false;
};

}  // namespace kestro
