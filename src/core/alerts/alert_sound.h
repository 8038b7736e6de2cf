#pragma once
// Playing the alert sounds from the program folder. A sound file that is missing or cannot be
// played is told in a warning window; the alert itself goes on regardless.

#include <string>

#include "core/alerts/alert_host.h"
#include "core/ports/file_system.h"
#include "core/ports/sound_player.h"

namespace kestro {

class AlertSound {
  public:
    AlertSound(FileSystem& fs, SoundPlayer& player, std::string programFolder,
               AlertWindowHost& host, ApplicationWindow& application);

    // Plays programFolder + name + ".wav" without waiting for its end.
    void play(const std::string& name);

  private:
    void warn(std::string text, bool bringToTop);

    FileSystem& fs_;
    SoundPlayer& player_;
    std::string programFolder_;
    AlertWindowHost& host_;
    ApplicationWindow& application_;
};

}  // namespace kestro
