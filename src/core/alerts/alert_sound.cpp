/*
 * Plays a named wave file from the program folder through the sound player. A missing file is
 * reported in a new warning window, and only the first playback failure is reported, through the
 * registered callback.
 */
#include "core/alerts/alert_sound.h"

#include <memory>

#include "core/alerts/alert_texts.h"
#include "core/alerts/warning_model.h"

namespace kestro {

AlertSound::AlertSound(FileSystem& fs, SoundPlayer& player, std::string programFolder,
                       AlertWindowHost& host, ApplicationWindow& application)
    : fs_(fs),
      player_(player),
      programFolder_(std::move(programFolder)),
      host_(host),
      application_(application) {}

void AlertSound::play(const std::string& name) {
    const std::string fileName = name + std::string(alerts::kWaveExtension);
    const std::string path = programFolder_ + fileName;
    if (!fs_.fileExists(path)) {
        // The application window is restored before the warning is handed to the host.
        application_.restore();
        warn(fileName + std::string(alerts::kSoundNotFound));
        return;
    }
    // After the first failure the flag is set even when no callback is registered, so a callback
    // registered later never hears of it.
    if (!player_.playAsync(path)) {
        tellPlayFailureOnce();
    }
}

void AlertSound::tellPlayFailureOnce() {
    if (playFailureTold_) {
        return;
    }
    playFailureTold_ = true;
    if (onPlayFailed_) {
        onPlayFailed_(std::string(alerts::kSoundFailed));
    }
}

void AlertSound::warn(std::string text) {
    // Warnings about sounds are created with bringToTopOnShow false.
    host_.showWarning(std::make_shared<WarningModel>(application_, std::move(text), false));
}

}  // namespace kestro
