#pragma once
// The tick engine over the real store in a temporary folder, with scripted network, connection
// watch and alert, and a clock the test moves second by second. Stories read as timed scripts:
//   rig.play({{"2024/03/20 10:00:50", rig.online()}, {"2024/03/20 11:15:45", rig.offline()}},
//            "2024/03/20 11:16:00");

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../store/store_env.h"
#include "core/tracking/tick_engine.h"

namespace kestro {

// Puts an engine into states that a tick reaches only after long or rare runs.
class TickEngineTestPeer {
  public:
    static TrackerState& state(TickEngine& engine) { return engine.state_; }
    static TrackingView& view(TickEngine& engine) { return engine.view_; }
};

}  // namespace kestro

namespace kestro::test {

class ScriptedSources final : public TickSources {
  public:
    NetworkReading pollNetwork() override {
        ++polls;
        return reading;
    }
    bool anySourceUp() override { return sourceUp; }
    bool spanIsRecorded() override { return recorded; }
    void checkHourlyAlert(TrackerState& state, const std::string& down,
                          const std::string& up) override {
        alertChecks.push_back({state.spanMinutes, down + "|" + up});
    }

    NetworkReading reading;
    bool sourceUp = false;
    bool recorded = true;
    int polls = 0;
    std::vector<std::pair<int, std::string>> alertChecks;
};

// What the engine told its observer, in order.
class RecordingObserver final : public TrackingObserver {
  public:
    void fileListChanged(const std::string& folder) override { folders.push_back(folder); }
    void trayPictureChanged(int picture) override { pictures.push_back(picture); }
    void recordClosed(const ProfileRecord& record) override { closed.push_back(record); }

    std::vector<std::string> folders;
    std::vector<int> pictures;
    std::vector<ProfileRecord> closed;
};

inline LocalDateTime at(const std::string& text) {
    LocalDateTime t;
    std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                &t.second);
    return t;
}

inline bool before(const LocalDateTime& a, const LocalDateTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

// The rig over the real disk (TrackingRig) or over the in-memory one with its faults.
template <class Root>
class TrackingRigOn {
  public:
    explicit TrackingRigOn(const std::string& start = "2024/03/20 10:00:00")
        : store_(),
          engine(store_.disk.fs, store_.clock, store_.dialogs, locale, store_.location, sources,
                 observer) {
        store_.clock.set(at(start));
    }

    // A personal file with this period, created on `created`, then read as at start-up.
    void createFile(std::uint32_t startDay, std::uint32_t endDay, const std::string& created,
                    const std::string& rollover) {
        store_.putFile("home.kst", {header(created.c_str(), rollover.c_str(), startDay, endDay)});
        engine.reload();
    }

    // The engine's state and view, as the tick leaves them and as a test may set them.
    TrackerState& state() { return TickEngineTestPeer::state(engine); }
    TrackingView& view() { return TickEngineTestPeer::view(engine); }
    // Changes one of the options the main window gives the tick.
    template <class T>
    void setOption(T TrackingOptions::*option, T value) {
        TrackingOptions options = engine.options();
        options.*option = value;
        engine.setOptions(options);
    }

    using Step = std::function<void()>;
    Step online() {
        return [this] {
            sources.sourceUp = true;
            sources.reading.adapterOnline = true;
        };
    }
    Step offline() {
        return [this] {
            sources.sourceUp = false;
            sources.reading.adapterOnline = false;
        };
    }

    // Ticks once a second until `until`, running each step when its time comes.
    void play(std::vector<std::pair<std::string, Step>> script, const std::string& until) {
        const LocalDateTime end = at(until);
        std::size_t next = 0;
        while (before(clock().now(), end)) {
            clock().advanceSeconds(1);
            while (next < script.size() && !before(clock().now(), at(script[next].first))) {
                script[next++].second();
            }
            engine.tick();
            if (afterTick) {
                afterTick();
            }
        }
    }
    // Runs after every tick of play().
    std::function<void()> afterTick;

    std::vector<ProfileRecord> records(const std::string& name = "home.kst") {
        return store_.recordsOf(name);
    }
    FakeClock& clock() { return store_.clock; }
    RecordingDialogs& dialogs() { return store_.dialogs; }
    StoreEnv<Root>& store() { return store_; }

    StoredFormLocale locale;
    ScriptedSources sources;
    RecordingObserver observer;

  private:
    StoreEnv<Root> store_;

  public:
    TickEngine engine;
};

using TrackingRig = TrackingRigOn<PosixRoot>;

}  // namespace kestro::test
