#pragma once
// The whole program without windows, over the real store in a temporary folder and scripted
// network, dial-up service, sound and settings. Time moves second by second as the timers of
// the windows would move it; stories read as timed scripts.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../store/store_env.h"
#include "../tracking/tracking_rig.h"
#include "core/alerts/alert_model.h"
#include "core/program/program_model.h"
#include "fake_network_info.h"
#include "fake_sound_player.h"
#include "held_metered_connections.h"
#include "memory_settings_store.h"
#include "platform/sim/scripted_ras_service.h"
#include "scripted_online_source.h"
#include "settable_locale.h"

namespace kestro::test {

class RecordingAlertHost final : public AlertWindowHost {
  public:
    void showAlert(std::shared_ptr<AlertModel> alert, AlertCorner) override {
        alerts.push_back(std::move(alert));
    }
    void showWarning(std::shared_ptr<WarningModel> warning) override {
        warnings.push_back(std::move(warning));
    }
    std::vector<std::shared_ptr<AlertModel>> alerts;
    std::vector<std::shared_ptr<WarningModel>> warnings;
};

// Keeps the desktop notices it is handed: "summary | body".
class RecordingNotifier final : public DesktopNotifier {
  public:
    void notify(const std::string& summary, const std::string& body) override {
        notices.push_back(summary + " | " + body);
    }
    std::vector<std::string> notices;
};

class SharedLock final : public InstanceLock {
  public:
    explicit SharedLock(bool& held) : held_(held) {}
    InstanceLockResult acquire(const std::string&) override {
        if (held_) {
            return InstanceLockResult::HeldByAnother;
        }
        held_ = true;
        return InstanceLockResult::Acquired;
    }

  private:
    bool& held_;
};

class ProgramRig {
  public:
    explicit ProgramRig(const std::string& start = "2024/03/20 09:59:00") {
        store.clock.set(at(start));
    }

    StoreEnv<PosixRoot> store;  // the disk, the clock and the boxes
    SettableLocale locale;      // the stored forms unless a story changes them
    MemorySettingsStore settings;
    FakeNetworkInfo net;
    sim::ScriptedRasService ras;
    FakeSoundPlayer sound;
    bool lockHeld = false;
    SharedLock lock{lockHeld};
    RecordingAlertHost alertHost;
    RecordingNotifier notifier;
    HeldMeteredConnections metered;
    ScriptedOnlineSource tunnel;  // the platform's tunnel interfaces
    std::unique_ptr<ProgramModel> program;

    const std::string key = "Software\\Qor\\Kestro v3.2";

    void setting(const std::string& name, const std::string& value,
                 const std::string& subKey = "") {
        settings.keys[subKey.empty() ? key : key + "\\" + subKey][name] = value;
    }

    // A personal file "home.kst" for days 1 to 31, chosen in the settings.
    void personalFile() {
        store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31)});
        setting("Personal Account", "home.kst");
    }

    bool start() {
        program =
            std::make_unique<ProgramModel>(ProgramPorts{store.disk.fs,
                                                        store.clock,
                                                        store.dialogs,
                                                        locale,
                                                        settings,
                                                        net,
                                                        ras,
                                                        sound,
                                                        lock,
                                                        alertHost,
                                                        &notifier,
                                                        nullptr,
                                                        {{&tunnel, SourceOption::TunnelInterfaces}},
                                                        {},
                                                        nullptr,
                                                        &metered},
                                           ProgramSetup{store.disk.root, '/', 0, 0, 100, 2.0f});
        return program->start();
    }

    // One second of the program: the dial-up window's timers, the service, the notices, the
    // main timer.
    void second() {
        store.clock.advanceSeconds(1);
        tick();
    }

    // The timers of this second, on the clock as it is.
    void tick() {
        ras.advanceSeconds(1);
        DialModel& dial = program->dialup();
        dial.handleDialNotices();
        dial.redialTick();
        dial.watchTick();
        if (program->mainWindow().tickEnabled()) {
            program->tick();
        }
    }

    using Step = std::function<void()>;
    void play(std::vector<std::pair<std::string, Step>> script, const std::string& until) {
        const LocalDateTime end = at(until);
        std::size_t next = 0;
        while (before(store.clock.now(), end)) {
            store.clock.advanceSeconds(1);
            while (next < script.size() && !before(store.clock.now(), at(script[next].first))) {
                script[next++].second();
            }
            tick();
        }
    }

    std::vector<ProfileRecord> records() { return store.recordsOf("home.kst"); }

    // The texts of the alert windows shown so far.
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : alertHost.alerts) {
            texts.push_back(alert->message());
        }
        return texts;
    }
};

}  // namespace kestro::test
