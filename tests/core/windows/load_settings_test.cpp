/*
 * Tests MainWindowModel::loadSettings, which reads stored settings in a SettingsEnv and sets the
 * run and tray flags, window visibility and position, alert options, fees and profile names. A
 * table maps stored values to the model's state: flags count only when they are "1", the alert
 * position is matched without regard to case, and numbers that do not parse leave the defaults.
 * The other tests check what loading writes back. A first start writes nothing, and the
 * run-at-logon entry is rewritten with the running command. When that key is read-only, the option
 * is turned off with one box. Alert boxes store their own values, kept alert minutes are capped,
 * and the personal account sets the profile names together.
 */
#include <gtest/gtest.h>

#include "settings_env.h"

namespace kestro::test {
namespace {

// The defaults are the state expected after a first start, so each row sets only what its stored
// values change.
struct LoadRow {
    const char* situation;
    std::map<std::string, std::string> stored;
    bool runMe = false;
    bool inTray = false;
    bool shown = true;
    bool trayActive = false;
    bool trayInUse = false;
    int top = 120;
    int left = 240;
    std::string alertPosition = "Lower Right";
    std::string basicFee = "0";
};

TEST(loadSettings, TurnsStoredValuesIntoTheControlsAndTheStartVisibility) {
    const LoadRow rows[] = {
        {.situation = "first start", .stored = {}},
        {.situation = "in tray",
         .stored = {{"Check In Tray", "1"}},
         .inTray = true,
         .trayActive = true,
         .trayInUse = true},
        {.situation = "run at logon, tray off",
         .stored = {{"CheckRunWhenWinStarts", "1"}, {"Check In Tray", "0"}},
         .runMe = true,
         .shown = false,
         .trayActive = true,
         .trayInUse = true},
        {.situation = "run at logon and tray",
         .stored = {{"CheckRunWhenWinStarts", "1"}, {"Check In Tray", "1"}},
         .runMe = true,
         .inTray = true,
         .shown = false,
         .trayActive = true,
         .trayInUse = true},
        {.situation = "flags other than 1 are off",
         .stored = {{"CheckRunWhenWinStarts", "yes"}, {"Check In Tray", "true"}}},
        {.situation = "position in lower case",
         .stored = {{"ComboBoxAlertPos", "upper right"}},
         .alertPosition = "Upper Right"},
        {.situation = "position no item",
         .stored = {{"ComboBoxAlertPos", "Middle"}},
         .alertPosition = ""},
        {.situation = "position numbers",
         .stored = {{"MainTop", "-4"}, {"MainLeft", "900"}},
         .top = -4,
         .left = 900},
        {.situation = "position garbage", .stored = {{"MainTop", "abc"}, {"MainLeft", "12px"}}},
        {.situation = "fee text", .stored = {{"edBasicFee", "12.5"}}, .basicFee = "12.5"},
    };
    for (const LoadRow& row : rows) {
        // A fresh environment per row keeps one row's stored values and writes out of the next.
        SettingsEnv env;
        env.put(row.stored);
        env.main.loadSettings();
        const MainWindowModel& m = env.main;
        SCOPED_TRACE(row.situation);
        EXPECT_EQ(m.runsAtStartup(), row.runMe);
        EXPECT_EQ(m.showsInTray(), row.inTray);
        // The window and its taskbar button are hidden only when the program runs at logon, with
        // or without the tray.
        EXPECT_EQ(m.window().visible, row.shown);
        EXPECT_EQ(m.window().taskbarButton, row.shown);
        EXPECT_EQ(m.tray().active, row.trayActive);
        EXPECT_EQ(m.trayInUse(), row.trayInUse);
        EXPECT_EQ(m.tray().hint, "Qor Kestro v3.2");
        EXPECT_EQ(m.window().top, row.top);
        EXPECT_EQ(m.window().left, row.left);
        EXPECT_EQ(m.alerts().positionText(), row.alertPosition);
        EXPECT_EQ(m.basicFee(), row.basicFee);
        EXPECT_EQ(m.minuteFee(), "0");
        // No row opens a message box, including rows with values that cannot be used.
        EXPECT_TRUE(env.dialogs.boxes.empty());
    }
}

TEST(loadSettings, FirstStartWritesNothing) {
    SettingsEnv env;
    env.main.loadSettings();
    EXPECT_EQ(env.store.writes, 0);
    EXPECT_TRUE(env.store.keys.empty());
    EXPECT_TRUE(env.main.profile().personalFileName.empty());
}

// An entry left by an older copy (elsewhere, or starting a file that no longer exists) is
// written again at start: logon starts the program now running.
TEST(loadSettings, RunAtLogonEntryIsRewrittenWithTheRunningProgram) {
    SettingsEnv env;
    // The entry's value differs from kRunCommand, so the assertion below can see it being
    // replaced.
    env.store.keys[kRunKey][kRunName] = "/old/place/zuraravid.exe";
    env.put({{"CheckRunWhenWinStarts", "1"}});
    env.main.loadSettings();
    EXPECT_EQ(env.store.keys[kRunKey][kRunName], kRunCommand);
    EXPECT_EQ(env.stored("CheckRunWhenWinStarts"), "1");
}

TEST(loadSettings, RunAtLogonThatCannotBeWrittenFallsBackAndShowsTheWindow) {
    SettingsEnv env;
    env.store.readOnlyKeys.insert(kRunKey);
    env.put({{"CheckRunWhenWinStarts", "1"}});
    env.main.loadSettings();
    // The failed write shows one box, turns the option off and stores "0". The window is then
    // shown, because nothing hides it any more.
    EXPECT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_FALSE(env.main.runsAtStartup());
    EXPECT_EQ(env.stored("CheckRunWhenWinStarts"), "0");
    EXPECT_TRUE(env.main.window().visible);
    EXPECT_FALSE(env.main.trayInUse());
}

TEST(loadSettings, AlertBoxesWriteTheirValuesBackUnchanged) {
    SettingsEnv env;
    const std::map<std::string, std::string> stored = {
        {"CheckSixtyMinsToAlert", "1"},     {"CheckAutoClose_60MinsForm", "0"},
        {"CheckAfterDisconnection", "1"},   {"CheckAlertNoSound", "1"},
        {"ComboBoxAlertPos", "upper left"},
    };
    env.put(stored);
    env.main.loadSettings();
    for (const auto& [name, value] : stored) {
        // Each box's value reads back exactly as stored, including the position text in its
        // lower-case form.
        EXPECT_EQ(env.stored(name), value) << name;
    }
    EXPECT_EQ(env.store.writes, 3);  // the three boxes that changed; the Position box writes none
    EXPECT_TRUE(env.main.alerts().alertEveryHour());
    EXPECT_FALSE(env.main.alerts().autoCloseAlert());
    EXPECT_TRUE(env.main.alerts().alertAfterDisconnection());
    EXPECT_TRUE(env.main.alerts().silentAlert());
    EXPECT_EQ(env.main.alerts().position(), 0);
}

TEST(loadSettings, KeptAlertMinutesSetTheTimedAlert) {
    struct Row {
        const char* keep;
        const char* minutes;
        bool keepBox;
        int timedAlertMinutes;
        bool timed;
    };
    // The minutes are capped at 1440, so 5000 gives 1440. An explicit 0 is kept as a set alert,
    // while empty or non-numeric minutes leave it unset, and the minutes are ignored unless keep
    // is "1".
    const Row rows[] = {
        {"1", "30", true, 30, true}, {"1", "5000", true, 1440, true}, {"1", "0", true, 0, true},
        {"1", "", true, 0, false},   {"1", "abc", true, 0, false},    {"0", "30", false, 0, false},
        {"", "30", false, 0, false},
    };
    for (const Row& row : rows) {
        SettingsEnv env;
        env.put({{"Check Keep Alert Set", row.keep}, {"SpinEd AlertMin", row.minutes}});
        env.main.loadSettings();
        const AlertOptions& a = env.main.alerts();
        SCOPED_TRACE(std::string(row.keep) + " / " + row.minutes);
        EXPECT_EQ(a.keepTimedAlert(), row.keepBox);
        EXPECT_EQ(a.timedAlertMinutes(), row.timedAlertMinutes);
        EXPECT_EQ(a.timedAlertSet(), row.timed);
        // Reading the alert minutes never writes anything back.
        EXPECT_EQ(env.store.writes, 0);
    }
}

TEST(loadSettings, PersonalAccountSetsTheThreeNamesTogether) {
    SettingsEnv env;
    env.put({{"Personal Account", "home.kst"}});
    env.main.loadSettings();
    EXPECT_EQ(env.main.profile().personalFileName, "home.kst");
    // The account name drops the file's extension, and the backup folder name adds a trailing
    // slash to it.
    EXPECT_EQ(env.main.profile().accountName, "home");
    EXPECT_EQ(env.main.profile().backupFolderName, "home/");
    EXPECT_EQ(env.main.profile().activeFile(), "/kestro/home.kst");

    SettingsEnv empty;
    empty.put({{"Personal Account", ""}});
    empty.main.loadSettings();
    // An empty account leaves every name empty while the program folder keeps its default.
    EXPECT_EQ(empty.main.profile().personalFileName, "");
    EXPECT_EQ(empty.main.profile().accountName, "");
    EXPECT_EQ(empty.main.profile().programFolder, kProgramFolder);
}

}  // namespace
}  // namespace kestro::test
