/*
 * Wraps the profile dialog model, for tests, in a store environment, a tick engine and in-memory
 * settings, with ScriptedPrompts answering the name prompt and the file-open dialog.
 * ScriptedPrompts hands out queued names in turn and records every query and every
 * folder-and-filter it was opened with. ProfileRig builds its members in declaration order, so the
 * engine gets the store's disk, clock, dialogs and location before the model takes them, with the
 * settings, through a ProfileContext.
 */
#pragma once
// The personal file dialog over a complete store and tick engine, with scripted answers for
// the name prompt and the file-open dialog.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "../tracking/tracking_rig.h"
#include "core/profile/profile_dialog_model.h"
#include "memory_settings_store.h"

namespace kestro::test {

class ScriptedPrompts final : public ProfilePrompts {
  public:
    struct Query {
        std::string caption, prompt, text;
    };

    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override {
        queries.push_back({caption, prompt, text});
        // An entry of names may itself be nullopt, which cancels this prompt but still uses up the
        // entry; an empty queue cancels every later prompt.
        if (names.empty()) {
            return std::nullopt;  // nothing more to type: Cancel
        }
        auto name = names.front();
        names.pop_front();
        return name;
    }
    std::optional<std::string> chooseFile(const std::string& folder,
                                          const std::string& filter) override {
        // Kept as "folder|filter", so one string checks both arguments.
        openedIn.push_back(folder + "|" + filter);
        return chosenFile;
    }

    std::deque<std::optional<std::string>> names;  // answers to the name prompt in turn
    std::optional<std::string> chosenFile;         // the file-open dialog's answer
    std::vector<Query> queries;
    std::vector<std::string> openedIn;
};

template <class Root>
class ProfileRig {
  public:
    explicit ProfileRig(const std::string& personalFile = "home.kst")
        : store(personalFile),
          engine(store.disk.fs, store.clock, store.dialogs, locale, store.location, sources,
                 observer),
          settings(settingsStore, SettingsKeys::decode()),
          model(ProfileContext{store.disk.fs, store.clock, store.dialogs, settings, store.location,
                               engine}) {
        // An empty name leaves PersonalAccount unwritten, for tests that start with no personal
        // file.
        if (!personalFile.empty()) {
            settings.write(Setting::PersonalAccount, personalFile);
        }
    }

    // Reads the active file's header the way start-up does.
    void startUp() { engine.reload(); }
    void online(bool on = true) {
        sources.sourceUp = on;
        sources.reading.adapterOnline = on;
    }
    // The clock moves first, so the tick sees a second that has passed.
    void tickOnce() {
        store.clock.advanceSeconds(1);
        engine.tick();
    }
    std::string storedName() { return settings.stored(Setting::PersonalAccount); }
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : store.dialogs.boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

    StoreEnv<Root> store;
    StoredFormLocale locale;
    ScriptedSources sources;
    RecordingObserver observer;
    // Declared after store, locale, sources and observer because its constructor takes them, and
    // members are built in this order.
    TickEngine engine;
    MemorySettingsStore settingsStore;
    Settings settings;
    ProfileDialogModel model;
    ScriptedPrompts prompts;
};

}  // namespace kestro::test
