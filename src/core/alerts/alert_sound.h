#pragma once
// Playing the alert sounds from the program folder. A missing sound file is told in a warning
// window; a player that cannot play (no sound device, most often) is told once per run through
// onPlayFailed, since it fails every sound alike. The alert itself goes on regardless.

#include <functional>
#include <string>
#include <utility>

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

    // `told` is called with the text to tell the first time in this run that the player fails.
    void whenPlayFails(std::function<void(const std::string& text)> told) {
        onPlayFailed_ = std::move(told);
    }

  private:
    void warn(std::string text);
    void tellPlayFailureOnce();

    FileSystem& fs_;
    SoundPlayer& player_;
    std::string programFolder_;
    AlertWindowHost& host_;
    ApplicationWindow& application_;
    bool playFailureTold_ = false;
    std::function<void(const std::string& text)> onPlayFailed_;
};

}  // namespace kestro
