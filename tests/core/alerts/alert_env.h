#pragma once
// The alerts over a real program folder in a temporary folder, with a recording window host, a
// sound player that can refuse to start, and the alert options over in-memory settings.

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_model.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/alerts/hourly_alert.h"
#include "core/alerts/warning_model.h"
#include "core/windows/alert_options.h"
#include "fake_clock.h"
#include "fake_sound_player.h"
#include "memory_settings_store.h"
#include "platform/native_file_system.h"
#include "temp_folder.h"

namespace kestro::test {

// Records the windows it is asked to make, in order, and plays the application window.
class RecordingHost final : public AlertWindowHost, public ApplicationWindow {
  public:
    struct ShownAlert {
        std::shared_ptr<AlertModel> alert;
        AlertCorner corner;
    };

    void showAlert(std::shared_ptr<AlertModel> alert, AlertCorner corner) override {
        events.push_back("alert");
        alerts.push_back({std::move(alert), corner});
    }
    void showWarning(std::shared_ptr<WarningModel> warning) override {
        events.push_back("warning: " + warning->text());
        warnings.push_back(std::move(warning));
        if (whileShowingWarning) {
            auto hook = std::exchange(whileShowingWarning, nullptr);
            hook();
        }
    }
    void restore() override { events.push_back("restore"); }
    void hideTaskBarButton() override { events.push_back("hide task-bar button"); }
    bool trayInUse() const override { return tray; }
    bool mainOrDialWindowShowing() const override { return mainOrDialShowing; }

    bool tray = true;
    bool mainOrDialShowing = false;
    // Runs once inside the next warning's showing, the way timers fire in a nested loop.
    std::function<void()> whileShowingWarning;
    std::vector<std::string> events;
    std::vector<ShownAlert> alerts;
    std::vector<std::shared_ptr<WarningModel>> warnings;
};

struct AlertEnv {
    AlertEnv() { putSoundFile(); }

    void putSoundFile() { std::ofstream(soundPath()) << "RIFF....WAVEfmt "; }
    void removeSoundFile() { std::filesystem::remove(soundPath()); }
    std::string soundPath() const { return folder.file("alertB.wav"); }

    // Stores a value as the settings store holds it and loads the alert options from it.
    void storeOption(const std::string& name, const std::string& value) {
        store.keys[settings.keys().settingsKey][name] = value;
    }

    TempFolder folder;
    platform::NativeFileSystem fs;
    FakeSoundPlayer player;
    FakeClock clock;
    RecordingHost host;
    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
    AlertOptions options{settings};
    AlertSound sound{fs, player, folder.text() + fs.separator(), host, host};
    AlertWindows windows{clock, sound};
    HourlyAlert hourly{options, sound, windows, host};
};

}  // namespace kestro::test
