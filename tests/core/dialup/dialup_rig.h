#pragma once
// The dial-up window with a scripted service, recorded boxes, a main window that records what
// it is asked, and the tray menu, driven second by second without an event loop.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/dialup/dial_model.h"
#include "core/dialup/tray_menu.h"
#include "platform/sim/scripted_ras_service.h"
#include "recording_dialogs.h"

namespace kestro::test {

class FakeDialupHost final : public DialupHost {
  public:
    bool trayShown = true;
    bool mainShowing = false;
    bool stopDown = false;
    std::vector<PhoneBookCheck> phoneBook;
    std::vector<bool> taskbarCalls;
    std::vector<int> trayPictures;
    int adapterRebuilds = 0;
    int mainTicks = 0;
    std::function<void()> onMainTick;  // runs inside each main tick

    bool trayInUse() const override { return trayShown; }
    bool mainWindowShowing() const override { return mainShowing; }
    void showTaskbarButton(bool show) override { taskbarCalls.push_back(show); }
    void setTrayPicture(int index) override { trayPictures.push_back(index); }
    bool trackingDisabled() const override { return stopDown; }
    void tick() override {
        ++mainTicks;
        if (onMainTick) {
            onMainTick();
        }
    }
    void rebuildAdapterList() override { ++adapterRebuilds; }
    std::vector<PhoneBookCheck> phoneBookChecks() const override { return phoneBook; }
};

inline const std::vector<std::string> kTrayItems{"About", "Help", "-",        "Dial Up",
                                                 "Open",  "-",    "Disabled", "Remove"};

struct DialupRig {
    sim::ScriptedRasService ras;
    RecordingDialogs dialogs;
    FakeDialupHost host;
    TrayMenu tray{kTrayItems};
    DialModel dial{ras, dialogs, host, tray};

    const DialControls& c() const { return dial.controls(); }

    sim::ScriptedEntry& addEntry(const std::string& name, sim::DialScript script = {},
                                 const std::string& user = "user") {
        ras.phoneBook.push_back({name, {user, "", false}, script});
        return ras.phoneBook.back();
    }

    // Creates the window and shows it, as the "Dial" menu does.
    void open() {
        dial.start();
        dial.show();
    }

    void connectWith(const std::string& password) {
        dial.passwordEdited(password);
        dial.dialPressed();
        dial.dialChosenEntry();
    }

    // One second: the timers that are on fire, then the service moves on and the window
    // handles its notices.
    void second() {
        dial.redialTick();
        dial.watchTick();
        ras.advanceSeconds(1);
        dial.handleDialNotices();
    }

    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            second();
        }
    }

    // Seconds until the predicate holds (at most `limit`); false when it never did.
    bool secondsUntil(const std::function<bool()>& done, int limit = 120) {
        for (int i = 0; i < limit && !done(); ++i) {
            second();
        }
        return done();
    }

    bool logHas(const std::string& line) const {
        const auto& lines = c().log.lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace kestro::test
