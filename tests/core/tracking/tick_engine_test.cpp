/*
 * Tests TickEngine, the once-a-second step that watches the connection, opens, saves and closes
 * span records in the personal file, counts minute changes and updates the view and the tray
 * pictures. Each test builds a TrackingRig, creates a file with a period and plays a timed script
 * of online and offline steps. It then reads the stored records, the engine's state and the view.
 * A table test covers combinations of connection, valid header, recording, period and an open
 * span. The other tests cover the save cadence, minute counting at span ends, midnight and
 * rollover, tray pictures, status dots, elapsed text, reset and the hidden test controls.
 */
#include "core/tracking/tick_engine.h"

#include <gtest/gtest.h>

#include "core/text/stored_texts.h"
#include "tracking_rig.h"

namespace kestro::test {
namespace {

// This is written into statusLine before the tick, so a row can tell a tick that leaves the status
// line alone from one that empties it.
constexpr const char* kNoStatusChange = "(unchanged)";

// Every situation a tick can be in, with what it leaves behind.
TEST(TickEngine, Situations) {
    struct Row {
        const char* name;
        // spanOpenBefore means an earlier online tick has already opened a span before the tick
        // under test.
        bool online, headerValid, recordingAllowed, inPeriod, spanOpenBefore;
        std::string status;
        std::size_t records;  // records in the file afterwards
        bool spanOpenAfter;
    };
    const std::string noFile = texts::decode(texts::NoFileStatus);
    const std::string notRecorded = texts::decode(texts::NotRecordedStatus);
    const std::string notInPeriod = texts::decode(texts::NotInPeriodStatus);
    // The record counts include the header: 0 means no file, 1 means the header only, and 2 means
    // the header plus a span record.
    const Row rows[] = {
        {"offline, idle", false, true, true, true, false, kNoStatusChange, 1, false},
        {"offline, no file", false, false, true, true, false, noFile, 0, false},
        {"offline closes the span", false, true, true, true, true, "", 2, false},
        {"online, no file", true, false, true, true, false, noFile, 0, false},
        {"online, not recorded", true, true, false, true, false, notRecorded, 1, false},
        // Closing a span reads the header again, which empties the status line.
        {"online, not recorded closes", true, true, false, true, true, "", 2, false},
        {"online, not in period", true, true, true, false, false, notInPeriod, 1, false},
        {"online, not in period ends", true, true, true, false, true, "", 2, false},
        {"online opens a span", true, true, true, true, false, "", 2, true},
        {"online counts the span", true, true, true, true, true, kNoStatusChange, 2, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TrackingRig rig("2024/03/20 10:00:00");
        // This sets what spanIsRecorded answers during the tick under test.
        rig.sources.recorded = r.recordingAllowed;
        if (r.headerValid) {
            // Days 21..31 leave the 20th outside the period.
            rig.createFile(r.inPeriod || r.spanOpenBefore ? 1 : 21, 31, "2024/03/01", "2024/04/01");
        }
        if (r.spanOpenBefore) {
            // Opening the span needs recording allowed. The row's own value is restored after the
            // span is open.
            rig.sources.recorded = true;
            rig.play({{"2024/03/20 10:00:01", rig.online()}}, "2024/03/20 10:00:01");
            ASSERT_TRUE(rig.state().spanOpen);
            rig.sources.recorded = r.recordingAllowed;
            rig.state().inPeriod = r.inPeriod;
        }
        rig.view().statusLine = kNoStatusChange;
        (r.online ? rig.online() : rig.offline())();
        rig.clock().advanceSeconds(1);
        // Exactly one tick, one second on, is measured per row.
        rig.engine.tick();
        EXPECT_EQ(rig.view().statusLine, r.status);
        EXPECT_EQ(rig.records().size(), r.records);
        EXPECT_EQ(rig.state().spanOpen, r.spanOpenAfter);
        const std::string expectedLabel = " " + (r.online ? texts::decode(texts::OnlineStatus)
                                                          : texts::decode(texts::OfflineStatus));
        // The online label starts with a space and may be followed by dots, so rfind at position 0
        // checks only for the prefix.
        EXPECT_EQ(rig.view().onlineStatus.rfind(expectedLabel, 0), 0u);
    }
}

TEST(TickEngine, FirstOnlineTickWritesTheSpanRecordAndSetsTheClock) {
    TrackingRig rig("2024/03/20 10:00:45");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    const std::vector<int>& pictures = rig.observer.pictures;
    // setOption copies the current options, changes one member and hands them back, so the other
    // options stay as they were.
    rig.setOption(&TrackingOptions::pointerHome, 17);
    rig.play({{"2024/03/20 10:00:50", rig.online()}}, "2024/03/20 10:00:50");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    // The first online tick writes the span with equal start and end and 0 minutes. The tray gets
    // picture 0 and then 1, and the minute pointer sits at pointerHome.
    EXPECT_EQ(records[1], span("2024/03/20, 10:00:50 am", "2024/03/20, 10:00:50 am", 0));
    EXPECT_EQ(pictures, (std::vector<int>{0, 1}));
    EXPECT_TRUE(rig.view().minutePointerVisible);
    EXPECT_EQ(rig.view().minutePointerLeft, 17);
    EXPECT_EQ(rig.view().startTime, "2024/03/20, 10:00:50 am");
}

TEST(TickEngine, CountsClockMinuteChangesAndSavesEveryFifteenSeconds) {
    TrackingRig rig("2024/03/20 10:00:45");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:50", rig.online()}}, "2024/03/20 10:01:00");
    // The save at second 0 of 10:01:00 records the one minute change since 10:00:50.
    EXPECT_EQ(rig.records()[1].minutes, 1) << "10:00:50 to 10:01:00 is one minute change";
    EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:01:00 am");

    // A tick that skips second 15 (timer drift) skips that save.
    rig.clock().advanceSeconds(14);
    rig.engine.tick();  // 10:01:14
    rig.clock().advanceSeconds(2);
    rig.engine.tick();  // 10:01:16
    // Saves happen only on ticks that land on a multiple of fifteen seconds. With ticks at 14 and
    // 16 there is no save, so the end stays at 10:01:00 until the tick at 10:01:30.
    EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:01:00 am");
    rig.play({}, "2024/03/20 10:01:30");
    EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:01:30 am");
    EXPECT_EQ(rig.records().size(), 2u) << "every save rewrites the same record";
}

TEST(TickEngine, GoingOfflineClosesTheSpanAndMovesToTheNextRecord) {
    TrackingRig rig("2024/03/20 10:00:45");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:50", rig.online()}, {"2024/03/20 10:20:07", rig.offline()}},
             "2024/03/20 10:20:07");
    ASSERT_EQ(rig.records().size(), 2u);
    // From 10:00:50 to 10:20:07 there are 20 minute changes, while elapsed time is 19 min 17 s.
    EXPECT_EQ(rig.records()[1], span("2024/03/20, 10:00:50 am", "2024/03/20, 10:20:07 am", 20));
    // The span record pointer moves on to slot 2, the record the next span will use.
    EXPECT_EQ(rig.state().spanRecord, 2);
    EXPECT_EQ(rig.view().trayPicture, 0);
    EXPECT_EQ(rig.view().elapsed, "0:19:17");
    EXPECT_EQ(rig.view().endTime, "2024/03/20, 10:20:07 am");
}

// A span that ends, or is saved at the end, in the first second of a new minute counts that
// minute's change: its minutes are the changes between its own stamps, so no minute is lost.
TEST(TickEngine, AnEndInANewMinuteCountsItsChange) {
    for (const char* end : {"2024/03/20 10:21:00", "2024/03/20 10:21:01"}) {
        SCOPED_TRACE(end);
        TrackingRig rig("2024/03/20 10:00:45");
        rig.createFile(1, 31, "2024/03/01", "2024/04/01");
        rig.play({{"2024/03/20 10:00:50", rig.online()}, {end, rig.offline()}}, end);
        ASSERT_EQ(rig.records().size(), 2u);
        // Both end times count the changes from 10:01 through 10:21, so the change at 10:21:00 is
        // counted whether the closing tick lands on it or one second later.
        EXPECT_EQ(rig.records()[1].minutes, 21);
    }
    TrackingRig rig("2024/03/20 10:00:45");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:50", rig.online()}}, "2024/03/20 10:01:59");
    rig.clock().advanceSeconds(1);  // 10:02:00, saved at the program's end before a tick
    rig.engine.saveRunningSpan();
    // saveRunningSpan without a tick stamps the current time, 10:02:00, and counts both changes,
    // 10:01 and 10:02.
    EXPECT_EQ(rig.records()[1], span("2024/03/20, 10:00:50 am", "2024/03/20, 10:02:00 am", 2));
}

TEST(TickEngine, WholeDayWithSpansAcrossMidnight) {
    TrackingRig rig("2024/03/20 23:50:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 23:59:50", rig.online()},
              {"2024/03/21 00:00:20", rig.offline()},
              {"2024/03/21 09:59:30", rig.online()},
              {"2024/03/21 11:15:45", rig.offline()}},
             "2024/03/21 12:00:00");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    // Midnight counts as one ordinary minute change. The second span, from 09:59:30 to 11:15:45,
    // counts the changes from 10:00 through 11:15, which is 76.
    EXPECT_EQ(records[1], span("2024/03/20, 11:59:50 pm", "2024/03/21, 12:00:20 am", 1));
    EXPECT_EQ(records[2], span("2024/03/21, 09:59:30 am", "2024/03/21, 11:15:45 am", 76));
    // The hourly alert is asked on every recorded tick, before the minute count moves on.
    EXPECT_EQ(rig.sources.alertChecks.back().first, 76);
}

TEST(TickEngine, SpanAcrossTheRolloverDateContinuesInTheNewFile) {
    TrackingRig rig("2024/04/14 23:58:00");
    // The period runs from day 15 to day 14 with a rollover on 2024/04/15, so midnight starts a
    // new file.
    rig.createFile(15, 14, "2024/03/15", "2024/04/15");
    rig.play({{"2024/04/14 23:59:00", rig.online()}, {"2024/04/15 00:05:00", rig.offline()}},
             "2024/04/15 00:06:00");
    const auto old = rig.records("home/1.kst");
    ASSERT_EQ(old.size(), 2u);
    // The old file keeps the span up to its last fifteen-second save before midnight, 23:59:45,
    // with no minute change, and it is kept as home/1.kst.
    EXPECT_EQ(old[1], span("2024/04/14, 11:59:00 pm", "2024/04/14, 11:59:45 pm", 0));
    const auto fresh = rig.records();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], header("2024/04/15", "2024/05/15", 15, 14));
    // The tick that finds the machine offline counts its minute's change as it closes the span.
    EXPECT_EQ(fresh[1], span("2024/04/15, 12:00:00 am", "2024/04/15, 12:05:00 am", 5));
}

TEST(TickEngine, NotInPeriodEndsTheSpanWithTheShortSequence) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:02:07");
    // Leaving the period is forced through the state; the next tick alone must close the span.
    rig.state().inPeriod = false;
    rig.clock().advanceSeconds(1);
    rig.engine.tick();
    // The closing tick stamps 10:02:08 and keeps the 2 minutes counted so far.
    EXPECT_EQ(rig.records()[1], span("2024/03/20, 10:00:10 am", "2024/03/20, 10:02:08 am", 2));
    EXPECT_FALSE(rig.state().spanOpen);
    EXPECT_EQ(rig.state().spanRecord, 2);
}

TEST(TickEngine, TrayIsLeftAloneWithoutTheTrayIcon) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.setOption(&TrackingOptions::trayInUse, false);
    rig.play({{"2024/03/20 10:00:01", rig.online()}, {"2024/03/20 10:30:00", rig.offline()}},
             "2024/03/20 10:30:01");
    // With trayInUse off, the observer is never told of a tray picture, not even at the span's
    // start.
    EXPECT_TRUE(rig.observer.pictures.empty());
}

TEST(TickEngine, MinuteClockPictures) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    const std::vector<int>& pictures = rig.observer.pictures;
    rig.setOption(&TrackingOptions::scaleStep, 2.5f);
    rig.play({{"2024/03/20 10:00:01", rig.online()}}, "2024/03/20 11:00:01");
    // 0 then 1 at the start; 2..12 at every fifth minute; 1 again at the sixtieth.
    std::vector<int> expected{0, 1};
    // Pictures 2 through 12 come at minutes 5 through 55, one for each fifth minute.
    for (int p = 2; p <= 12; ++p) {
        expected.push_back(p);
    }
    expected.push_back(1);
    EXPECT_EQ(pictures, expected);
    EXPECT_EQ(rig.view().minutePointerLeft, 0) << "the sixtieth minute brings it home";
    EXPECT_EQ(rig.view().spentHours, "1");
}

TEST(TickEngine, OnlineDotsCycle) {
    TrackingRig rig;
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.online()();
    // The online label is checked across nine ticks: the bare text, then a repeating cycle of one,
    // two, three and three dots.
    const std::string text = " " + texts::decode(texts::OnlineStatus);
    // The bare text only on the first tick; then one, two, three dots, every fourth tick
    // keeping three.
    const std::vector<std::string> expected{text,         text + ".",   text + "..",
                                            text + "...", text + "...", text + ".",
                                            text + "..",  text + "...", text + "..."};
    for (const auto& label : expected) {
        rig.clock().advanceSeconds(1);
        rig.engine.tick();
        EXPECT_EQ(rig.view().onlineStatus, label);
    }
}

TEST(TickEngine, showElapsed) {
    TrackingRig rig("2024/03/20 11:05:07");
    struct Row {
        const char* start;
        const char* text;
    };
    for (const Row& r :
         {Row{"2024/03/20 10:00:00", "1:5:7"}, Row{"2024/03/20 11:05:07", "0:0:0"},
          Row{"2024/03/20 11:04:50", "0:0:17"}, Row{"2024/03/19 11:05:00", "24:0:7"}}) {
        rig.engine.showElapsed(at(r.start));
        EXPECT_EQ(rig.view().elapsed, r.text) << r.start;
    }
}

TEST(TickEngine, ResetDuringARasSpanRestartsItInItsOwnRecord) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:42:20");
    ASSERT_EQ(rig.state().spanMinutes, 42);
    // nextAlertHour is set away from 1 so that the reset can be seen returning it to 1.
    rig.state().nextAlertHour = 3;
    rig.engine.resetSpan();
    // The reset rewrites record 1 in place, starting at the reset time with 0 minutes, rather than
    // starting a new record.
    EXPECT_EQ(rig.records()[1], span("2024/03/20, 10:42:20 am", "2024/03/20, 10:42:20 am", 0));
    EXPECT_EQ(rig.state().nextAlertHour, 1);
    EXPECT_TRUE(rig.view().minutePointerVisible);
    EXPECT_EQ(rig.view().debugNextRecord, "Next file pointer : 1");
    rig.play({}, "2024/03/20 10:45:00");
    // From 10:42:20 to 10:45:00 there are three minute changes: 10:43, 10:44 and 10:45.
    EXPECT_EQ(rig.records()[1], span("2024/03/20, 10:42:20 am", "2024/03/20, 10:45:00 am", 3));
}

TEST(TickEngine, ResetWhileASourceIsUpRestartsTheSpan) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:30:20");
    rig.engine.resetSpan();
    rig.play({}, "2024/03/20 10:40:00");
    const ProfileRecord r = rig.records()[1];
    EXPECT_EQ(r.startStamp, "2024/03/20, 10:30:20 am");
    // The reset at 10:30:20 restarts the minute count, so by 10:40:00 the stored span has 10
    // minutes.
    EXPECT_EQ(r.minutes, 10) << "the stored span is as long as its minutes tell";
}

TEST(TickEngine, ResetWhileOfflineWritesNothing) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    // The file's bytes are compared whole, to show the offline reset writes nothing at all.
    const auto before = rig.store().bytesOf("home.kst");
    rig.view().adapter = "eth0";
    rig.engine.resetSpan();
    EXPECT_EQ(rig.store().bytesOf("home.kst"), before);
    EXPECT_EQ(rig.view().adapter, "");
    EXPECT_EQ(rig.view().onlineStatus, "Status :");
    EXPECT_FALSE(rig.view().minuteScaleVisible);
}

TEST(TickEngine, StopDownWhileTheConnectionEndsKeepsTheStopPicture) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:07:00");
    rig.setOption(&TrackingOptions::disabled, true);
    // The disabled option and picture 13 stand for the state the Stop action leaves.
    rig.view().trayPicture = 13;  // whatever Stop set
    rig.offline()();
    rig.engine.tick();  // the connection watch runs one tick while the timer is off
    EXPECT_FALSE(rig.state().spanOpen);
    // The span closes, but its end stays at the last save, 10:07:00, and the tray picture is not
    // changed.
    EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:07:00 am");
    EXPECT_EQ(rig.view().trayPicture, 13);
}

TEST(TickEngine, HiddenTestControls) {
    TrackingRig rig;
    rig.state().lastMinute = 60;
    // advanceLastMinute wraps 60 to 0.
    rig.engine.advanceLastMinute();
    EXPECT_EQ(rig.state().lastMinute, 0);
    rig.state().lastMinute = 59;
    // An automatic minute tick moves lastMinute from 59 to 60 without wrapping.
    rig.engine.autoMinuteTick();
    EXPECT_EQ(rig.state().lastMinute, 60);
    rig.engine.toggleAutoMinute();
    EXPECT_TRUE(rig.engine.autoMinuteEnabled());
    rig.engine.toggleTestOnline();
    EXPECT_EQ(rig.view().debugMinutesCounted, "Used Time , Previous Min : ");
}

TEST(TickEngine, AutoPlusCountsOneMinutePerTick) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:01", rig.online()}}, "2024/03/20 10:00:01");
    // Each loop forces one minute before a tick one second later, so ten seconds count ten
    // minutes.
    for (int i = 0; i < 10; ++i) {
        rig.engine.autoMinuteTick();
        rig.clock().advanceSeconds(1);
        rig.engine.tick();
    }
    EXPECT_EQ(rig.state().spanMinutes, 10);
}

}  // namespace
}  // namespace kestro::test
