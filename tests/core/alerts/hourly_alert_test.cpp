/*
 * Tests HourlyAlert over a full AlertEnv: one alert at each full hour of a span, the alert
 * window's options and corner, the order of sound, warning and window, an option ticked partway
 * through a span, window numbering, a check nested in a warning, a failing player, and the
 * hourlyAlertDue rule itself. The fixture turns the hourly option on and feeds checkHourlyAlert
 * each minute count three times, so a repeated check within one minute must raise no second alert.
 */
#include "core/alerts/hourly_alert.h"

#include <gtest/gtest.h>

#include "alert_env.h"

namespace kestro::test {
namespace {

constexpr const char* kDown = "1.52 MB";
constexpr const char* kUp = "310 KB";

class HourlyAlertTest : public ::testing::Test {
  protected:
    void SetUp() override { env.options.setAlertEveryHour(true); }

    // Three ticks at each count of minutes, the way a span sees every minute.
    void runSpanThrough(int lastMinute) {
        // Goes on from the state's current minutes and leaves spanMinutes at lastMinute+1.
        for (; state.spanMinutes <= lastMinute; ++state.spanMinutes) {
            for (int tick = 0; tick < 3; ++tick) {
                env.hourly.checkHourlyAlert(state, kDown, kUp);
            }
        }
    }

    AlertEnv env;
    TrackerState state;
};

TEST_F(HourlyAlertTest, AlertsOnceAtEachFullHourWithTheHoursAndTheFieldsAsShown) {
    // Through minute 121 the span passes hours 1 and 2, giving two alerts and a counter waiting
    // for hour 3.
    runSpanThrough(121);

    ASSERT_EQ(env.host.alerts.size(), 2u);
    // Parts are joined by blank CRLF lines; the count says "hour" for one and "hours" after.
    EXPECT_EQ(env.host.alerts[0].alert->message(),
              "1 hour\r\n\r\nDownloaded Bytes: 1.52 MB\r\n\r\nUploaded Bytes: 310 KB");
    EXPECT_EQ(env.host.alerts[1].alert->message(),
              "2 hours\r\n\r\nDownloaded Bytes: 1.52 MB\r\n\r\nUploaded Bytes: 310 KB");
    EXPECT_EQ(state.nextAlertHour, 3);
    // One sound request for each alert.
    EXPECT_EQ(env.player.requested, (std::vector<std::string>{env.soundPath(), env.soundPath()}));
    EXPECT_TRUE(env.host.warnings.empty());
}

TEST_F(HourlyAlertTest, TheAlertWindowIsShownWithoutReminderAndWithTheAutoCloseOption) {
    // The auto-close option passes into the alert. An hourly alert hides the reminder controls,
    // keeps the "Message" caption until its first tick, and defaults to lower right.
    env.options.setAutoCloseAlert(true);
    state.spanMinutes = 60;
    env.hourly.checkHourlyAlert(state, kDown, kUp);

    ASSERT_EQ(env.host.alerts.size(), 1u);
    const AlertModel& alert = *env.host.alerts[0].alert;
    EXPECT_TRUE(alert.visible());
    EXPECT_FALSE(alert.reminderControlsVisible());
    EXPECT_TRUE(alert.state().autoClose);
    EXPECT_EQ(alert.caption(), "Message");
    EXPECT_EQ(env.host.alerts[0].corner, AlertCorner::LowerRight);
}

TEST_F(HourlyAlertTest, TheCornerFollowsThePositionBoxAndAnUnknownStoredTextMeansLowerRight) {
    struct Row {
        const char* stored;
        AlertCorner corner;
    };
    // "upper right" in lower case still matches, and the unknown "Middle" falls back to lower
    // right.
    const Row rows[] = {{"Upper Left", AlertCorner::UpperLeft},
                        {"upper right", AlertCorner::UpperRight},
                        {"Lower Left", AlertCorner::LowerLeft},
                        {"Middle", AlertCorner::LowerRight}};
    for (const Row& row : rows) {
        AlertEnv local;
        local.storeOption("CheckSixtyMinsToAlert", "1");
        // The options are loaded from stored texts, with "1" turning the hourly alert on.
        local.storeOption("ComboBoxAlertPos", row.stored);
        local.options.load();
        TrackerState span;
        span.spanMinutes = 60;
        local.hourly.checkHourlyAlert(span, kDown, kUp);
        ASSERT_EQ(local.host.alerts.size(), 1u) << row.stored;
        EXPECT_EQ(local.host.alerts[0].corner, row.corner) << row.stored;
    }
}

// The sound goes before the window; a sound that cannot be played is told in a warning and
// the alert slides in regardless.
TEST(HourlyAlertSound, WarningsAndSoundsForEachStateOfTheSoundFile) {
    struct Row {
        const char* name;
        bool noSound;
        bool fileThere;
        bool playerFails;
        std::vector<std::string> events;
        std::size_t requests;
        bool warningOnTop;
    };
    // Only a missing file with sound on gives a warning, after a restore and before the alert.
    // With no sound ticked there is no request and no warning, even though the file is gone and
    // the player would fail. A player that fails gets its request but shows no warning.
    const Row rows[] = {
        {"plays", false, true, false, {"alert"}, 1, false},
        {"no sound ticked", true, false, true, {"alert"}, 0, false},
        {"file missing",
         false,
         false,
         false,
         {"restore", "warning: alertB.wav not found. Play no sound.", "alert"},
         0,
         false},
        {"cannot play", false, true, true, {"alert"}, 1, false},
    };
    for (const Row& row : rows) {
        AlertEnv env;
        env.options.setAlertEveryHour(true);
        env.options.setSilentAlert(row.noSound);
        if (!row.fileThere) {
            env.removeSoundFile();
        }
        env.player.failing = row.playerFails;
        TrackerState state;
        state.spanMinutes = 60;

        env.hourly.checkHourlyAlert(state, kDown, kUp);

        EXPECT_EQ(env.host.events, row.events) << row.name;
        EXPECT_EQ(env.player.requested.size(), row.requests) << row.name;
        // Runs only for rows that raised a warning.
        for (const auto& warning : env.host.warnings) {
            EXPECT_EQ(warning->caption(), "Qor Kestro v3.2") << row.name;
            EXPECT_EQ(warning->bringToTopOnShow(), row.warningOnTop) << row.name;
        }
    }
}

TEST_F(HourlyAlertTest, AnOptionTickedAfterTheFirstHourGivesNoAlertForTheRestOfThatSpan) {
    env.options.setAlertEveryHour(false);
    // Hour 1 passes while the option is off, so the counter stays at 1. Later minutes never equal
    // 60 again, and no alert comes for the rest of the span.
    runSpanThrough(65);
    env.options.setAlertEveryHour(true);
    runSpanThrough(185);
    EXPECT_TRUE(env.host.alerts.empty());
    EXPECT_EQ(state.nextAlertHour, 1);

    state = TrackerState{};  // the next span starts afresh
    runSpanThrough(60);
    EXPECT_EQ(env.host.alerts.size(), 1u);
}

TEST_F(HourlyAlertTest, TwoAlertsLeftOpenAreNumberedZeroAndOne) {
    state.spanMinutes = 60;
    // The first alert is ticked, so it is numbered when the second is made; whether the window is
    // active plays no part in the numbering.
    env.hourly.checkHourlyAlert(state, kDown, kUp);
    env.host.alerts[0].alert->timerTick(false);
    state.spanMinutes = 120;
    env.hourly.checkHourlyAlert(state, kDown, kUp);
    env.host.alerts[1].alert->timerTick(true);

    EXPECT_EQ(env.host.alerts[0].alert->caption(), "Qor Kestro v3.2 Alert 0");
    EXPECT_EQ(env.host.alerts[1].alert->caption(), "Qor Kestro v3.2 Alert 1");
    EXPECT_EQ(env.windows.open().size(), 2u);
}

// The counter moves on before the sound is tried, so a tick that runs while its warning is
// being shown raises no second alert for the same hour.
TEST_F(HourlyAlertTest, ATickNestedInTheSoundWarningRaisesNoSecondAlert) {
    env.removeSoundFile();
    state.spanMinutes = 60;
    // The nested check sees the same state at minute 60, but the counter already waits for hour 2,
    // so it is not due.
    env.host.whileShowingWarning = [this] { env.hourly.checkHourlyAlert(state, kDown, kUp); };
    env.hourly.checkHourlyAlert(state, kDown, kUp);
    EXPECT_EQ(env.host.alerts.size(), 1u);
    EXPECT_EQ(env.host.warnings.size(), 1u);
    EXPECT_EQ(state.nextAlertHour, 2);
}

// A player that cannot play fails every sound alike: the first failure of the run is told once
// through onPlayFailed, later ones are not, and no warning window shows for any.
TEST_F(HourlyAlertTest, APlayerThatCannotPlayIsToldOncePerRun) {
    std::vector<std::string> told;
    // Collects each text the sound reports through its failure callback.
    env.sound.whenPlayFails([&told](const std::string& text) { told.push_back(text); });
    env.player.failing = true;
    // Hours 1, 2 and 3 each raise an alert and a request, yet only the first failure is reported.
    runSpanThrough(185);
    EXPECT_EQ(env.host.alerts.size(), 3u);
    EXPECT_EQ(env.player.requested.size(), 3u);
    EXPECT_EQ(told, std::vector<std::string>{"Failing to play sound."});
    EXPECT_TRUE(env.host.warnings.empty());
}

TEST(HourlyAlertDue, OnlyAtTheFullHourTheCounterWaitsFor) {
    struct Row {
        int minutes;
        int nextHour;
        bool due;
    };
    // Due exactly when the minutes equal the counter times 60, for example 1440 with 24, except
    // that zero minutes with counter 0 is not due.
    const Row rows[] = {{0, 0, false},  {0, 1, false},  {59, 1, false},
                        {60, 1, true},  {61, 1, false}, {120, 1, false},
                        {120, 2, true}, {60, 2, false}, {1440, 24, true}};
    for (const Row& row : rows) {
        EXPECT_EQ(hourlyAlertDue(row.minutes, row.nextHour), row.due)
            << row.minutes << " minutes, next hour " << row.nextHour;
    }
}

}  // namespace
}  // namespace kestro::test
