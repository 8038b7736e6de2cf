/*
 * Checks two pieces of alerting behaviour through table rows: when closing a warning window asks
 * the host to hide the task bar button, and how stored options decide whether a timed alert counts
 * as set. The warning test records host events in a RecordingHost. The tab test stores options in
 * an AlertEnv, loads them, and only then shows the tab.
 */
#include "core/alerts/warning_model.h"

#include <gtest/gtest.h>

#include "alert_env.h"
#include "core/alerts/alert_tab.h"

namespace kestro::test {
namespace {

TEST(WarningWindow, ClosingHidesTheTaskBarButtonOnlyWhenTheProgramLivesInTheTray) {
    struct Row {
        bool tray;
        bool mainOrDialShowing;
        bool hidden;
    };
    // Only the row with the program in the tray and neither the main window nor the dial showing
    // expects one recorded event; every other combination expects none.
    const Row rows[] = {
        {true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Row& row : rows) {
        RecordingHost host;
        host.tray = row.tray;
        host.mainOrDialShowing = row.mainOrDialShowing;
        WarningModel warning(host, "alertB.wav not found. Play no sound.", false);
        EXPECT_EQ(warning.caption(), "Qor Kestro v3.2");

        warning.acknowledge();
        warning.close();  // the system's close after OK changes nothing more

        EXPECT_TRUE(warning.closed());
        EXPECT_EQ(host.events.size(), row.hidden ? 1u : 0u) << row.tray << row.mainOrDialShowing;
    }
}

TEST(AlertTab, ShowingTheTabTellsWhetherATimedAlertIsSet) {
    struct Row {
        const char* keep;
        const char* minutes;
        bool timedAlertSet;
        int timedAlertMinutes;
        const char* status;
    };
    // The second row shows stored minutes held to at most 1440. Text that is not a number, or a
    // keep flag of "0", leaves no timed alert set and zero minutes.
    const Row rows[] = {
        {"1", "30", true, 30, "A timed alert is now set"},
        {"1", "5000", true, 1440, "A timed alert is now set"},
        {"1", "abc", false, 0, "No timed alert is set yet"},
        {"0", "30", false, 0, "No timed alert is set yet"},
    };
    for (const Row& row : rows) {
        AlertEnv env;
        env.storeOption("Check Keep Alert Set", row.keep);
        env.storeOption("SpinEd AlertMin", row.minutes);
        // Loading must come after both options are stored, so that the tab is shown from these
        // values.
        env.options.load();
        showAlertTab(env.options);
        EXPECT_EQ(env.options.timedAlertSet(), row.timedAlertSet) << row.minutes;
        EXPECT_EQ(env.options.timedAlertMinutes(), row.timedAlertMinutes) << row.minutes;
        EXPECT_EQ(env.options.timedAlertStatus(), row.status) << row.minutes;
    }
}

}  // namespace
}  // namespace kestro::test
