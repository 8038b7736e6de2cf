/*
 * Tests the alert window model against a fake clock, one window at a time, plus the numbering of
 * windows across AlertWindows. The fixture's tick() advances a millisecond count by the timer
 * interval and sets the clock to the start time plus the whole seconds elapsed, then runs the
 * window's timer. The cases cover the numbered caption at the first tick, auto close, reminders
 * that come back after the Nth change of the clock minute, clock jumps, staying on top, the
 * minutes box, OK without minutes, a missing sound file, and a tick nested in the sound warning.
 */
#include "core/alerts/alert_model.h"

#include <gtest/gtest.h>

#include "alert_env.h"

namespace kestro::test {
namespace {

// Drives one alert window's 800 ms timer against the fake clock.
class AlertWindowTest : public ::testing::Test {
  protected:
    // Resets the base time and the elapsed count; the clock moves to t without a tick.
    void startAt(LocalDateTime t) {
        base_ = t;
        elapsedMs_ = 0;
        env.clock.set(t);
    }
    // The clock is rebuilt from the base each time, so it always equals base plus whole elapsed
    // seconds. With 800 ms ticks: after five ticks 4000 ms gives base+4 s, and after six ticks
    // 4800 ms still gives base+4 s.
    void tick(bool active = false) {
        elapsedMs_ += AlertModel::kTimerIntervalMs;
        env.clock.set(base_);
        env.clock.advanceSeconds(elapsedMs_ / 1000);
        alert->timerTick(active);
    }
    // Ticks until the hidden window shows again; the clock time it showed at.
    LocalDateTime tickUntilShown() {
        // The cap of 2000 ticks, about 1600 s, ends the loop if the window never comes back; the
        // time returned then fails the comparison rather than hanging.
        for (int i = 0; i < 2000 && !alert->visible(); ++i) {
            tick();
        }
        return env.clock.now();
    }
    // OK with nonzero minutes hides the window and leaves a reminder pending instead of closing
    // it.
    void setReminder(int minutes) {
        alert->setReminderMinutes(minutes);
        alert->acknowledge();
    }

    AlertEnv env;
    // Made through env.windows, so it counts among the open, numbered windows.
    std::shared_ptr<AlertModel> alert = env.windows.create();

  private:
    LocalDateTime base_{};
    long elapsedMs_ = 0;
};

TEST_F(AlertWindowTest, CreatedWithItsDesignedTextsAndCaptionedByNumberAtTheFirstTick) {
    EXPECT_EQ(alert->caption(), "Message");
    EXPECT_EQ(alert->programNameLabel(), "Qor Kestro v3.2");
    EXPECT_TRUE(alert->reminderControlsVisible());
    EXPECT_EQ(alert->reminderMinutes(), 0);
    EXPECT_EQ(alert->state().ticksToClose, 8);
    EXPECT_TRUE(alert->timerEnabled());
    // The caption switches to the numbered form only at the first tick; this is the first window,
    // so it is number 0.
    tick();
    EXPECT_EQ(alert->caption(), "Qor Kestro v3.2 Alert 0");
}

TEST_F(AlertWindowTest, AutoCloseClosesOnTheEighthTickAndEndsAPendingReminder) {
    for (bool withReminder : {false, true}) {
        // Each pass makes a new window, so the second pass does not see the closed one.
        alert = env.windows.create();
        alert->setAutoClose(true);
        alert->show();
        if (withReminder) {
            setReminder(5);
        }
        // Ticks one to seven leave the window open and the eighth closes it, even while it is
        // hidden with a reminder pending, which the close cancels.
        for (int n = 1; n <= 7; ++n) {
            tick();
            ASSERT_FALSE(alert->closed()) << "tick " << n;
        }
        tick();
        EXPECT_TRUE(alert->closed());
        EXPECT_FALSE(alert->timerEnabled());
        EXPECT_FALSE(alert->visible());
        EXPECT_FALSE(alert->state().remindAgain);
        // 600 ticks, about eight minutes, is longer than the five-minute reminder, yet the window
        // stays hidden.
        for (int n = 0; n < 600; ++n) {
            tick();
        }
        EXPECT_FALSE(alert->visible()) << "a closed window never comes back";
    }
    // Neither pass asks for a sound.
    EXPECT_TRUE(env.player.requested.empty());
}

TEST_F(AlertWindowTest, WithoutAutoCloseTheWindowStaysOpen) {
    alert->show();
    for (int n = 0; n < 100; ++n) {
        tick();
    }
    EXPECT_FALSE(alert->closed());
    // Without auto close the count of ticks to close never moves.
    EXPECT_EQ(alert->state().ticksToClose, 8);
}

TEST_F(AlertWindowTest, AReminderComesBackAtTheNthChangeOfTheClockMinuteWithTheSound) {
    struct Row {
        LocalDateTime okAt;
        int minutes;
        LocalDateTime backAt;
    };
    // Minutes are counted as changes of the clock minute, not as 60 s spans. At 10:00:50 with 1
    // minute, the window is back at 10:01:00, ten seconds later. At 10:59:30 with 3 minutes, the
    // changes fall at 11:00, 11:01 and 11:02. The last row crosses into a new year.
    const Row rows[] = {
        {{2024, 3, 5, 10, 0, 50}, 1, {2024, 3, 5, 10, 1, 0}},
        {{2024, 3, 5, 10, 0, 0}, 2, {2024, 3, 5, 10, 2, 0}},
        {{2024, 3, 5, 10, 59, 30}, 3, {2024, 3, 5, 11, 2, 0}},
        {{2024, 12, 31, 23, 59, 59}, 1, {2025, 1, 1, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        alert = env.windows.create();
        alert->show();
        // Cleared so that only the reminder's own sound is counted.
        env.player.requested.clear();
        startAt(row.okAt);
        setReminder(row.minutes);
        EXPECT_FALSE(alert->visible());
        EXPECT_TRUE(alert->state().remindAgain);

        EXPECT_EQ(tickUntilShown(), row.backAt) << row.minutes << " minute(s)";
        // Coming back resets the minutes, clears the pending reminder and lostFocus, and asks for
        // one sound.
        EXPECT_EQ(alert->reminderMinutes(), 0);
        EXPECT_FALSE(alert->state().remindAgain);
        EXPECT_FALSE(alert->state().lostFocus);
        EXPECT_EQ(env.player.requested, std::vector<std::string>{env.soundPath()});
        // Since lostFocus was cleared, the next tick pushes the window on top again.
        tick();
        EXPECT_TRUE(alert->reassertTopmost()) << "back on top after the reminder";
    }
}

TEST_F(AlertWindowTest, AClockThatJumpsCountsOneChangeOfMinuteAtMost) {
    struct Jump {
        const char* name;
        LocalDateTime to;
        int countDownAfter;
    };
    // Reminder of 3 minutes set at 10:00:10.
    const Jump jumps[] = {
        {"back a day, same minute", {2024, 3, 4, 10, 0, 20}, 3},
        {"forward a month", {2024, 4, 4, 10, 7, 0}, 2},
        {"back an hour, same minute", {2024, 4, 4, 9, 7, 30}, 2},
        {"back a year", {2023, 4, 4, 9, 3, 0}, 1},
        {"forward again", {2024, 4, 4, 9, 4, 0}, 0},
    };
    alert->show();
    env.clock.set({2024, 3, 5, 10, 0, 10});
    setReminder(3);
    for (const Jump& jump : jumps) {
        env.clock.set(jump.to);
        // timerTick is called directly, because tick() would put the clock back to its base.
        alert->timerTick(false);
        // Trace from 10:00:10 with 3 minutes: 10:00 the next day is the same minute, so the count
        // stays 3. 10:07 gives 2. 9:07 keeps 2, showing that only the minute field is compared.
        // 9:03 gives 1, and 9:04 gives 0, which shows the window.
        EXPECT_EQ(alert->state().countDown, jump.countDownAfter) << jump.name;
        EXPECT_EQ(alert->visible(), jump.countDownAfter == 0) << jump.name;
    }
}

TEST_F(AlertWindowTest, StaysOnTopUntilTheUserTurnsElsewhereThenOnceMore) {
    alert->show();
    // Ticks 1 and 2 are active and push on top. Inactive tick 3 still pushes once and sets
    // lostFocus. From tick 4 on it never pushes again, even when active, while stayOnTop itself
    // stays set.
    const bool active[] = {true, true, false, true, false};
    const bool reasserted[] = {true, true, true, false, false};
    for (std::size_t i = 0; i < std::size(active); ++i) {
        tick(active[i]);
        EXPECT_EQ(alert->reassertTopmost(), reasserted[i]) << "tick " << i + 1;
    }
    EXPECT_TRUE(alert->state().lostFocus);
    EXPECT_TRUE(alert->stayOnTop());
}

TEST_F(AlertWindowTest, OnlyAResizeByTheUserInNormalStateEndsStayingOnTop) {
    alert->show();
    alert->windowResized(true);   // the window sizing itself
    alert->windowResized(false);  // minimised
    // Neither resize above counted as the user's, so the window still pushes on top.
    tick(true);
    EXPECT_TRUE(alert->reassertTopmost());
    EXPECT_TRUE(alert->stayOnTop());

    // A resize by the user in normal state both sets lostFocus and drops stay-on-top.
    alert->windowResized(true);
    EXPECT_TRUE(alert->state().lostFocus);
    EXPECT_FALSE(alert->stayOnTop());
    tick(true);
    EXPECT_FALSE(alert->reassertTopmost());
}

TEST_F(AlertWindowTest, TheMinutesBoxKeepsTwoDigitsAndStopsThePushingOnTop) {
    alert->show();
    // Typed values are clamped into 0..99, so 150 keeps 99 and -5 keeps 0; any edit also sets
    // lostFocus.
    const std::pair<int, int> edits[] = {{150, 99}, {-5, 0}, {7, 7}};
    for (const auto& [typed, kept] : edits) {
        alert->setReminderMinutes(typed);
        EXPECT_EQ(alert->reminderMinutes(), kept);
    }
    EXPECT_TRUE(alert->state().lostFocus);
    tick(true);
    EXPECT_FALSE(alert->reassertTopmost());
}

TEST_F(AlertWindowTest, OkWithNoMinutesClosesTheWindow) {
    alert->show();
    // OK with zero minutes closes the window and stops its timer, so a later tick cannot number
    // the caption.
    alert->acknowledge();
    EXPECT_TRUE(alert->closed());
    EXPECT_FALSE(alert->timerEnabled());
    tick();
    EXPECT_EQ(alert->caption(), "Message") << "no tick runs after the close";
}

TEST_F(AlertWindowTest, AReminderWithoutItsSoundFileShowsTheWarning) {
    // Without the sound file, the reminder's return first restores the application window and then
    // shows the warning, and the alert is still shown.
    env.removeSoundFile();
    alert->show();
    startAt({2024, 3, 5, 10, 0, 50});
    setReminder(1);
    tickUntilShown();
    EXPECT_EQ(env.host.events, (std::vector<std::string>{
                                   "restore", "warning: alertB.wav not found. Play no sound."}));
    EXPECT_TRUE(alert->visible());
}

TEST_F(AlertWindowTest, ATickNestedInTheReminderWarningDoesNotRemindTwice) {
    env.removeSoundFile();
    alert->show();
    startAt({2024, 3, 5, 10, 0, 50});
    setReminder(1);
    // The hook ticks once while the warning is showing; that nested tick must not start the
    // reminder again, so only one warning appears.
    env.host.whileShowingWarning = [this] { tick(); };
    tickUntilShown();
    tick();
    EXPECT_EQ(env.host.warnings.size(), 1u);
    EXPECT_TRUE(alert->visible());
}

// A new window's number is the count of open windows that already carry a numbered caption.
// notTickedYet was made before first had ticked, so it gets 0, and third gets 1. Once first
// closes, notTickedYet and third are numbered and open, so fourth gets 2.
TEST(AlertWindows, NumberedByTheAlertsWithANumberedCaptionThatAreStillOpen) {
    AlertEnv env;
    auto first = env.windows.create();
    auto notTickedYet = env.windows.create();
    first->timerTick(false);
    auto third = env.windows.create();
    EXPECT_EQ(first->state().windowNumber, 0);
    EXPECT_EQ(notTickedYet->state().windowNumber, 0);
    EXPECT_EQ(third->state().windowNumber, 1);

    notTickedYet->timerTick(false);
    third->timerTick(false);
    first->close();
    auto fourth = env.windows.create();
    EXPECT_EQ(fourth->state().windowNumber, 2);
    EXPECT_EQ(env.windows.open().size(), 3u);
}

}  // namespace
}  // namespace kestro::test
