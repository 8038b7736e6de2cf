#pragma once
// The main window's model over in-memory settings, disk and dialogs, with scripted neighbours.

#include <map>
#include <string>

#include "core/text/stored_texts.h"
#include "core/windows/main_window_model.h"
#include "memory_file_system.h"
#include "memory_settings_store.h"
#include "recording_dialogs.h"

namespace kestro::test {

// The dial-up window, the connection watch and the tick engine as the main window sees them.
class ScriptedPeers final : public MainWindowPeers {
  public:
    bool isConnected() const override { return connected; }
    void addDisconnectItem() override { ++disconnectItemsAdded; }
    bool dialWindowShowing() const override { return dialShowing; }
    void dialWindowLoadParams() override { ++paramsLoaded; }
    void showDialWindow() override { dialShowing = true; }
    int minuteClockPicture() const override { return clockPicture; }
    int trackingPicture() const override { return connected ? clockPicture : 0; }

    bool connected = false;
    bool dialShowing = false;
    int clockPicture = 7;
    int disconnectItemsAdded = 0;
    int paramsLoaded = 0;
};

inline const std::string kProgramFolder = "/kestro/";
inline const std::string kRunKey = texts::decode(texts::RunAtLogonKey);
inline const std::string kRunName = "Qor Kestro v3.2";
// The running program, installed elsewhere than the program folder; the run-at-logon entry
// starts it.
inline const std::string kRunCommand = "/opt/Qor Kestro 100%/bin/zuraravid";

struct SettingsEnv {
    MemorySettingsStore store;
    MemoryFileSystem fs;
    RecordingDialogs dialogs;
    ScriptedPeers peers;
    Settings settings{store, SettingsKeys::decode()};
    RunAtLogon runAtLogon{store, fs, dialogs};
    MainWindowModel main{
        settings, runAtLogon, dialogs, peers, {kProgramFolder, '/', 120, 240, kRunCommand}};

    const std::string key = SettingsKeys::decode().settingsKey;

    void put(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            store.keys[key][name] = value;
        }
    }
    std::string stored(const std::string& name) const {
        const auto k = store.keys.find(key);
        if (k == store.keys.end()) {
            return "<none>";
        }
        const auto v = k->second.find(name);
        return v == k->second.end() ? "<none>" : v->second;
    }
    bool runEntryPresent() const {
        const auto k = store.keys.find(kRunKey);
        return k != store.keys.end() && k->second.count(kRunName) != 0;
    }
};

}  // namespace kestro::test
