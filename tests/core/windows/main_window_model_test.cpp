/*
 * Tests MainWindowModel over the in-memory settings, disk, dialogs and scripted peers of
 * SettingsEnv. Each test builds a Started environment from a few stored values, then drives one
 * user or system action: the Stop button, the tray popup, closing, ending, the tray icon switch,
 * run at startup, dialing or fee keys. It checks what the model exposes (disabled state, menu
 * check, tick timer, tray picture, window flags, end request) together with what reached the store
 * and the dialogs. Table tests tag each row with SCOPED_TRACE so a failure names its case.
 */
#include "core/windows/main_window_model.h"

#include <gtest/gtest.h>

#include "settings_env.h"

namespace kestro::test {
namespace {

// A started program: settings loaded and the tick engine's timer running.
using Stored = std::map<std::string, std::string>;

// Settings are loaded before the tick is enabled, the same order a starting program uses.
struct Started : SettingsEnv {
    // With no stored values the model starts from its defaults, with the tray icon off.
    explicit Started(const Stored& stored = {}) {
        put(stored);
        main.loadSettings();
        main.enableTick();
        // Write counting starts from zero here, so a test that expects no writes catches only
        // writes made by the action under test.
        store.writes = 0;
    }
};

// The Stop button and the tray popup must flip one shared state, and a second use of the same
// control must undo the first.
TEST(DisabledState, StopAndPopupToggleTheSameStateBothWays) {
    struct Row {
        const char* situation;
        bool inTray;
        bool connected;
        bool byPopup;
        // Plain ints, so a row can hold a TrayPicture constant or the scripted clock picture.
        int pictureDisabled;
        int pictureResumed;
    };
    // 7 is the default clockPicture of ScriptedPeers, which trackingPicture returns while
    // connected; without a tray the picture stays Offline both ways.
    const Row rows[] = {
        {"tray, offline, Stop", true, false, false, TrayPicture::Disabled, TrayPicture::Offline},
        {"tray, online, Stop", true, true, false, TrayPicture::Disabled, 7},
        {"tray, offline, popup", true, false, true, TrayPicture::Disabled, TrayPicture::Offline},
        {"tray, online, popup", true, true, true, TrayPicture::Disabled, 7},
        {"no tray, Stop", false, true, false, TrayPicture::Offline, TrayPicture::Offline},
    };
    for (const Row& row : rows) {
        Started env(Stored{{"Check In Tray", row.inTray ? "1" : "0"}});
        // Set after loading, because the model asks the peers for the connection when it toggles,
        // not when it starts.
        env.peers.connected = row.connected;
        auto toggle = [&] {
            row.byPopup ? env.main.toggleDisabledFromMenu() : env.main.toggleDisabled();
        };
        // Placed after the row's setup, so only failures in the checks that follow carry the
        // situation.
        SCOPED_TRACE(row.situation);

        toggle();
        EXPECT_TRUE(env.main.disabled());
        EXPECT_TRUE(env.main.disabledMenuChecked());
        EXPECT_FALSE(env.main.tickEnabled());
        EXPECT_EQ(env.main.tray().picture, row.pictureDisabled);

        toggle();
        EXPECT_FALSE(env.main.disabled());
        EXPECT_FALSE(env.main.disabledMenuChecked());
        EXPECT_TRUE(env.main.tickEnabled());
        EXPECT_EQ(env.main.tray().picture, row.pictureResumed);
        // Neither toggle persists anything: the disabled state lives only in the running model.
        EXPECT_EQ(env.store.writes, 0);
    }
}

// Disabled from the popup, the icon hidden, resumed with Stop, and the icon shown again: the
// popup's check must not keep the stale state, or the next choice would need two clicks to
// disable.
TEST(DisabledState, PopupCheckFollowsStopWhileTheIconIsHidden) {
    Started env(Stored{{"Check In Tray", "1"}});
    env.main.toggleDisabledFromMenu();  // Disabled from the tray
    env.main.setShowInTray(false);      // icon gone
    env.main.toggleDisabled();          // resumed with the Stop button
    env.main.setShowInTray(true);       // icon back
    EXPECT_FALSE(env.main.disabledMenuChecked());
    EXPECT_EQ(env.main.tray().picture, TrayPicture::Offline);
    env.main.toggleDisabledFromMenu();  // one choice disables again
    EXPECT_TRUE(env.main.disabled());
    EXPECT_FALSE(env.main.tickEnabled());
}

// Closing always stores the window position. It hides into the tray when a tray is wanted, either
// by its own setting or by run at logon, and the desktop has a notification area. Otherwise it
// requests the end.
TEST(Close, HidesIntoTheTrayOrEndsAndAlwaysStoresThePosition) {
    struct Row {
        const char* situation;
        std::map<std::string, std::string> stored;
        bool trayHost;  // the desktop has a notification area
        bool dialShowing;
        bool ends;
        bool taskbarButton;
    };
    const Row rows[] = {
        {"tray", {{"Check In Tray", "1"}}, true, false, false, false},
        {"tray, dial-up window open", {{"Check In Tray", "1"}}, true, true, false, true},
        {"run at logon keeps the tray",
         {{"CheckRunWhenWinStarts", "1"}},
         true,
         false,
         false,
         false},
        {"no tray", {}, true, false, true, true},
        {"tray on, no notification area", {{"Check In Tray", "1"}}, false, false, true, true},
        {"run at logon, no notification area",
         {{"CheckRunWhenWinStarts", "1"}},
         false,
         true,
         true,
         true},
    };
    for (const Row& row : rows) {
        Started env(row.stored);
        // Set before the window opens, so the close decision sees whether the desktop can host the
        // icon.
        env.main.setTrayHostAvailable(row.trayHost);
        // Makes the window visible first, so the later check that it is hidden proves that close
        // hid it.
        env.main.openFromTray();
        env.peers.dialShowing = row.dialShowing;
        // The first argument is stored as MainTop and the second as MainLeft; the negative left
        // value is kept as the text "-8".
        env.main.windowMoved(33, -8);
        env.main.closeFromMenu();
        SCOPED_TRACE(row.situation);
        EXPECT_EQ(env.stored("MainTop"), "33");
        EXPECT_EQ(env.stored("MainLeft"), "-8");
        EXPECT_EQ(env.main.end().requested, row.ends);
        EXPECT_EQ(env.main.end().saveRunningSpanFirst, row.ends);
        // While hiding, the taskbar button stays only when the dial-up window is open; an ending
        // close always reports one.
        EXPECT_EQ(env.main.window().taskbarButton, row.taskbarButton);
        if (!row.ends) {
            EXPECT_FALSE(env.main.window().visible);
        }
    }
}

// Unlike closing from the menu, these paths request the end without writing anything, so the
// position is not stored. A cancelled log-off requests nothing.
TEST(Ending, RemoveCloseQueryAndEndSessionEndWithoutStoringThePosition) {
    struct Row {
        const char* situation;
        // A plain function pointer: each row's lambda captures nothing, so it converts.
        void (*act)(MainWindowModel&);
        bool ends;
    };
    const Row rows[] = {
        {"Remove", [](MainWindowModel& m) { m.removeFromTray(); }, true},
        {"closed from outside", [](MainWindowModel& m) { m.closeRequested(); }, true},
        {"log-off", [](MainWindowModel& m) { m.sessionEnding(true); }, true},
        {"log-off cancelled", [](MainWindowModel& m) { m.sessionEnding(false); }, false},
    };
    for (const Row& row : rows) {
        Started env(Stored{{"Check In Tray", "1"}});
        row.act(env.main);
        SCOPED_TRACE(row.situation);
        EXPECT_EQ(env.main.end().requested, row.ends);
        EXPECT_EQ(env.main.end().saveRunningSpanFirst, row.ends);
        EXPECT_EQ(env.store.writes, 0);
    }
}

// When the end comes while the program is disabled, no running span is saved first.
TEST(Ending, WhileDisabledTheSpanIsNotSavedAtTheEnd) {
    Started env(Stored{{"Check In Tray", "1"}});
    env.main.toggleDisabled();
    env.main.removeFromTray();
    EXPECT_TRUE(env.main.end().requested);
    EXPECT_FALSE(env.main.end().saveRunningSpanFirst);
}

// Turning the icon on activates it. The picture comes from the connection first: connected shows
// the clock picture even while disabled. Offline it shows Disabled or Offline. One disconnect item
// is added only when connected.
TEST(ShowIconInTray, TurnedOnActivatesTheIconWithTheRightPicture) {
    struct Row {
        const char* situation;
        bool connected;
        bool stopDown;
        int picture;
        int disconnectItems;
    };
    const Row rows[] = {
        {"offline", false, false, TrayPicture::Offline, 0},
        {"offline, Disabled", false, true, TrayPicture::Disabled, 0},
        {"connected", true, false, 7, 1},
        {"connected, Disabled", true, true, 7, 1},
    };
    for (const Row& row : rows) {
        Started env;
        env.peers.connected = row.connected;
        if (row.stopDown) {
            // Stop is pressed before the icon exists, so the icon must pick up the disabled state
            // when it appears.
            env.main.toggleDisabled();
        }
        env.main.setShowInTray(true);
        SCOPED_TRACE(row.situation);
        EXPECT_TRUE(env.main.tray().active);
        EXPECT_TRUE(env.main.trayInUse());
        EXPECT_EQ(env.main.tray().picture, row.picture);
        EXPECT_EQ(env.peers.disconnectItemsAdded, row.disconnectItems);
        EXPECT_EQ(env.stored("Check In Tray"), "1");
    }
}

// Run at logon alone starts the model with the icon active and the window hidden, as the ASSERTs
// confirm first.
TEST(ShowIconInTray, TurnedOffRemovesTheIconKeptByRunAtLogonAndShowsTheWindow) {
    Started env(Stored{{"CheckRunWhenWinStarts", "1"}});
    ASSERT_TRUE(env.main.tray().active);
    ASSERT_FALSE(env.main.window().visible);

    // Turning on an icon that is already active must not show the window.
    env.main.setShowInTray(true);  // the icon is already there
    EXPECT_TRUE(env.main.tray().active);
    EXPECT_FALSE(env.main.window().visible);

    // Turning it off removes the icon and brings the window back with its taskbar button and
    // focus, since nothing else would be left to reach the program.
    env.main.setShowInTray(false);
    EXPECT_FALSE(env.main.tray().active);
    EXPECT_FALSE(env.main.trayInUse());
    EXPECT_TRUE(env.main.window().visible);
    EXPECT_TRUE(env.main.window().taskbarButton);
    EXPECT_TRUE(env.main.window().focusRequested);
    EXPECT_EQ(env.stored("Check In Tray"), "0");
}

// After each check or uncheck, the box, the stored flag and the real run entry must agree.
TEST(RunAtStartup, BoxStoredFlagAndEntryEndInAgreement) {
    struct Row {
        const char* situation;
        bool startChecked;
        bool check;
        bool entryStuck;  // the run key refuses changes while the entry starts an existing file
        bool box;
        const char* stored;
        bool entry;
        std::size_t notices;
    };
    const Row rows[] = {
        {"checked", false, true, false, true, "1", true, 0},
        {"unchecked", true, false, false, false, "0", false, 0},
        {"add refused", false, true, true, false, "0", true, 2},
        {"removal refused", true, false, true, true, "1", true, 2},
    };
    for (const Row& row : rows) {
        Started env(Stored{{"CheckRunWhenWinStarts", row.startChecked ? "1" : "0"}});
        // A stuck entry is written already, its key is read-only and its target file exists, so
        // neither add nor remove can change it.
        if (row.entryStuck) {
            env.store.keys[kRunKey][kRunName] = kRunCommand;
            env.store.readOnlyKeys.insert(kRunKey);
            env.fs.putFile(kRunCommand, {});
        }
        // In both refused rows two notices are expected, and the box and stored flag follow the
        // entry that actually stayed.
        env.main.setRunAtStartup(row.check);
        SCOPED_TRACE(row.situation);
        EXPECT_EQ(env.main.runsAtStartup(), row.box);
        EXPECT_EQ(env.stored("CheckRunWhenWinStarts"), row.stored);
        EXPECT_EQ(env.runEntryPresent(), row.entry);
        EXPECT_EQ(env.dialogs.boxes.size(), row.notices);
    }
}

// With no entry and a read-only key, the add fails once; the box and stored flag fall back to
// unchecked.
TEST(RunAtStartup, FailedAddLeavesTheBoxUncheckedWithOneNotice) {
    Started env;
    env.store.readOnlyKeys.insert(kRunKey);
    env.main.setRunAtStartup(true);
    EXPECT_FALSE(env.main.runsAtStartup());
    EXPECT_EQ(env.stored("CheckRunWhenWinStarts"), "0");
    EXPECT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_FALSE(env.runEntryPresent());
}

// Dialing from the tray shows the dial-up window and loads its parameters once without restoring
// the application's taskbar button.
TEST(OpenAndDial, ShowTheirWindows) {
    Started env(Stored{{"CheckRunWhenWinStarts", "1"}});
    env.main.dialFromTray();
    EXPECT_TRUE(env.peers.dialShowing);
    EXPECT_EQ(env.peers.paramsLoaded, 1);
    EXPECT_FALSE(env.main.window().taskbarButton);  // "Dial Up" does not restore the application

    // A second dial while the window shows keeps the parameters already loaded but does bring the
    // taskbar button back.
    env.main.dialFromMenu();  // already showing: its parameters stay
    EXPECT_EQ(env.peers.paramsLoaded, 1);
    EXPECT_TRUE(env.main.window().taskbarButton);

    // Opening from the tray must also undo a minimize, not just show the window.
    env.main.windowMinimized(true);
    env.main.openFromTray();
    EXPECT_TRUE(env.main.window().visible);
    EXPECT_FALSE(env.main.window().minimized);
}

// Inside the tray, TrayPicture::Count is out of range and is ignored, so 5 stays. Without a tray,
// even a valid picture leaves Offline.
TEST(TrayPictureSetter, ChangesThePictureOnlyWhileTheTrayIsInUse) {
    Started tray(Stored{{"Check In Tray", "1"}});
    tray.main.setTrayPicture(5);
    EXPECT_EQ(tray.main.tray().picture, 5);
    tray.main.setTrayPicture(TrayPicture::Count);
    EXPECT_EQ(tray.main.tray().picture, 5);

    Started none;
    none.main.setTrayPicture(5);
    EXPECT_EQ(none.main.tray().picture, TrayPicture::Offline);
}

TEST(FeeBoxes, TakeDigitsPointAndBackspaceOnly) {
    Started env;
    // The loop walks the string's characters only, so no terminating zero is tested.
    for (char key : std::string("0123456789.\b")) {
        EXPECT_TRUE(env.main.acceptFeeKey(key)) << int(key);
    }
    for (char key : std::string("a,- ")) {
        EXPECT_FALSE(env.main.acceptFeeKey(key)) << key;
    }
    // Each of the four rejected keys beeps once; accepted keys stay silent.
    EXPECT_EQ(env.dialogs.beeps, 4);
}

}  // namespace
}  // namespace kestro::test
