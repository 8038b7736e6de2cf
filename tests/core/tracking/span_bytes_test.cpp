/*
 * Tests SpanBytes, which turns an interface's running byte counters into totals for one span, both
 * alone and through the tick engine in TrackingRig. The unit tests call restart with a baseline
 * reading and then update with later readings. They check that growth is added, that a counter
 * drop is counted as a fresh counter, and that the part of a total beyond kFieldMax can be carried
 * over. The record tests play timed scripts through the rig and read the stored records back. They
 * check that each span stores only its own traffic, that an overflowing span splits into a second
 * record without losing bytes, and that the view, tray clock and hourly alert still see one span.
 */
#include "core/tracking/span_bytes.h"

#include <gtest/gtest.h>

#include "tracking_rig.h"

namespace kestro::test {
namespace {

// Running counters of an interface, as a poll reads them.
Usage counters(std::uint64_t received, std::uint64_t sent) {
    // Designated initializers must follow the declaration order of Usage, so the received count
    // goes to downloaded and the sent count to uploaded.
    return {.downloaded = received, .uploaded = sent};
}

// Trace: restart sets the baseline at 1000/50, and the update to 1500/60 adds 500/10. The reading
// 200/5 is below the baseline, so all of it is added: 500+200=700 and 10+5=15.
TEST(SpanBytes, CountsGrowthAndTreatsADropAsANewCounter) {
    SpanBytes b;
    b.restart(counters(1000, 50));
    b.update(counters(1500, 60));
    EXPECT_EQ(b.received(), 500u);
    EXPECT_EQ(b.sent(), 10u);
    b.update(counters(200, 5));  // the interface was reset: it counts from zero again
    EXPECT_EQ(b.received(), 700u);
    EXPECT_EQ(b.sent(), 15u);
    // The same reading again adds nothing, because the drop moved the baseline to 200/5 rather
    // than back to the first reading.
    b.update(counters(200, 5));
    EXPECT_EQ(b.received(), 700u);
}

// restart at zero and then a received count of kFieldMax+100 makes the span too large for one
// record. carryOverflow keeps only the 100 bytes beyond kFieldMax. The 7 sent bytes fit in the
// closed part, so none of them is carried.
TEST(SpanBytes, OverflowCarriesTheRest) {
    SpanBytes b;
    b.restart(counters(0, 0));
    b.update(counters(SpanBytes::kFieldMax + 100, 7));
    EXPECT_TRUE(b.overflowsRecord());
    b.carryOverflow();
    EXPECT_EQ(b.received(), 100u);
    EXPECT_EQ(b.sent(), 0u);
}

// Records are the header at index 0 followed by one record per span, so two spans give three
// records.
TEST(SpanBytesInRecords, EachSpanStoresOnlyItsOwnTraffic) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    // The adapter stays up with running counters across two spans (recording paused between).
    auto counters = [&](std::uint64_t down, std::uint64_t up) {
        // The inner step copies down and up by value, because the outer lambda's parameters are
        // gone by the time play runs the step; only rig is held by reference.
        return [&rig, down, up] {
            rig.sources.reading.counters.downloaded = down;
            rig.sources.reading.counters.uploaded = up;
        };
    };
    // Trace: the first span starts with a baseline of 5,000,000/40,000 and grows to
    // 6,000,000/50,000, giving 1,000,000/10,000. The jump to 9,000,000 happens while offline, so
    // it becomes the second span's baseline. The later drop to 700/30 is counted whole.
    rig.play({{"2024/03/20 10:00:00", counters(5'000'000, 40'000)},
              {"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:05:00", counters(6'000'000, 50'000)},
              {"2024/03/20 10:10:00", rig.offline()},
              {"2024/03/20 10:20:00", counters(9'000'000, 90'000)},
              {"2024/03/20 10:20:10", rig.online()},
              {"2024/03/20 10:25:00", counters(700, 30)},  // a new connection: counters reset
              {"2024/03/20 10:30:00", rig.offline()}},
             "2024/03/20 10:30:05");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].downloaded(), 1'000'000u);
    EXPECT_EQ(records[1].uploaded(), 10'000u);
    EXPECT_EQ(records[2].downloaded(), 700u);
    EXPECT_EQ(records[2].uploaded(), 30u);
}

// Five GiB is 5,368,709,120 bytes. The first record is filled to 0xFFFFFFFF, and the remaining
// 1,073,741,825 bytes go to a second record that starts the same second.
TEST(SpanBytesInRecords, MoreThanARecordHoldsContinuesInTheNextRecord) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    const std::uint64_t fiveGiB = 5ull << 30;
    rig.play({{"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:30:00", [&] { rig.sources.reading.counters.downloaded = fiveGiB; }},
              {"2024/03/20 10:40:05", rig.offline()}},
             "2024/03/20 10:40:06");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].downloaded(), 0xFFFFFFFFu);
    EXPECT_EQ(records[1].endStamp, "2024/03/20, 10:30:00 am");
    EXPECT_EQ(records[2].startStamp, "2024/03/20, 10:30:00 am");
    EXPECT_EQ(records[2].endStamp, "2024/03/20, 10:40:05 am");
    // Widening to 64 bits before adding keeps the sum from wrapping at the record field's 32-bit
    // width.
    EXPECT_EQ(std::uint64_t{records[1].downloaded()} + records[2].downloaded(), fiveGiB)
        << "no byte is lost from the totals";
    // From 10:00:10 to 10:30:00 there are 30 minute changes; from 10:30:00 to 10:40:05 there are
    // 10.
    EXPECT_EQ(records[1].minutes, 30);
    EXPECT_EQ(records[2].minutes, 10);
}

// The split into a second record is a storage detail: the main window, the tray's minute clock
// and the hourly alert go on with the whole span, from its first start, with all its bytes.
TEST(SpanBytesInRecords, TheUserSeesOneSpanAcrossTheSplit) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    const std::uint64_t fiveGiB = 5ull << 30;
    const std::uint64_t sent = 3ull << 20;
    // No offline step runs, so the span is still open at 11:00:10, exactly one hour after its
    // start: elapsed is 1:0:0 and the span has 60 minutes.
    rig.play({{"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:30:00",
               [&] {
                   rig.sources.reading.counters.downloaded = fiveGiB;
                   rig.sources.reading.counters.uploaded = sent;
               }}},
             "2024/03/20 11:00:10");
    const std::string down = friendlyBytes(fiveGiB, rig.locale);
    const std::string up = friendlyBytes(sent, rig.locale);
    EXPECT_EQ(rig.view().startTime, "2024/03/20, 10:00:10 am");
    EXPECT_EQ(rig.view().elapsed, "1:0:0");
    EXPECT_EQ(rig.view().downloaded, down);
    EXPECT_EQ(rig.view().uploaded, up);
    EXPECT_EQ(rig.view().spentHours, "1");
    EXPECT_EQ(rig.state().spanMinutes, 60) << "the tray's minute clock and the alert count on";
    EXPECT_EQ(rig.view().trayPicture, TrayPicture::FirstClock) << "the sixtieth minute";
    // The alert is asked with the whole span's minutes and bytes: its first hour comes on time.
    ASSERT_FALSE(rig.sources.alertChecks.empty());
    // ScriptedSources logs each alert check as the span's minutes plus the formatted downloaded
    // and uploaded texts joined by "|", so this checks the whole span's bytes.
    EXPECT_EQ(rig.sources.alertChecks.back(), std::make_pair(60, down + "|" + up));

    rig.play({{"2024/03/20 11:10:05", rig.offline()}}, "2024/03/20 11:10:05");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].startStamp, "2024/03/20, 10:00:10 am");
    EXPECT_EQ(records[2].startStamp, "2024/03/20, 10:30:00 am");
    EXPECT_EQ(records[2].endStamp, "2024/03/20, 11:10:05 am");
    // Record 1 holds 30 minutes and record 2 holds 40, from 10:30:00 to 11:10:05, totalling 70.
    // The view's elapsed of 1:9:55 is measured from the first start at 10:00:10.
    EXPECT_EQ(records[1].minutes + records[2].minutes, 70) << "each record holds its own part";
    EXPECT_EQ(std::uint64_t{records[1].downloaded()} + records[2].downloaded(), fiveGiB);
    EXPECT_EQ(std::uint64_t{records[1].uploaded()} + records[2].uploaded(), sent);
    EXPECT_EQ(rig.view().startTime, "2024/03/20, 10:00:10 am");
    EXPECT_EQ(rig.view().endTime, "2024/03/20, 11:10:05 am");
    EXPECT_EQ(rig.view().elapsed, "1:9:55");
}

// The span is closed after the clock moves back a day. Its end stamp then falls before its start,
// yet it stays one record with its first start.
TEST(TickEngineRobustness, ClockJumpsNeitherCrashNorLoseRecords) {
    TrackingRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:10:00");
    rig.clock().set(at("2024/03/19 10:10:00"));  // back a day
    rig.play({}, "2024/03/19 10:15:00");
    // A step can be run directly by calling the returned function, outside play.
    rig.offline()();
    rig.play({}, "2024/03/19 10:15:01");
    auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].startStamp, "2024/03/20, 10:00:10 am");
    EXPECT_EQ(records[1].endStamp, "2024/03/19, 10:15:01 am");

    rig.online()();
    // The jump passes the 2024/04/01 rollover. The old file, with its header and one span, is kept
    // as home/1.kst, and a fresh home.kst gets the next rollover date and a span from the first
    // tick after the jump.
    rig.clock().set(at("2024/04/25 08:00:00"));  // forward a month: a new period begins
    rig.play({}, "2024/04/25 08:01:00");
    EXPECT_EQ(rig.records("home/1.kst").size(), 2u);
    records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].rolloverDate, "2024/05/01");
    EXPECT_EQ(records[1].startStamp, "2024/04/25, 08:00:01 am");
}

// Every header read opens a date warning box, and whileOpen runs a tick while it is open. Closing
// and opening spans read the header, so ticks nest inside ticks.
TEST(TickEngineRobustness, NestedTicksUnderABoxWriteNoSpanTwice) {
    TrackingRig rig("2024/03/20 10:00:00");
    // Created "tomorrow": every header read shows the date warning box, and the timer goes on
    // ticking under it.
    rig.createFile(1, 31, "2024/03/21", "2024/04/01");
    int depth = 0;
    rig.dialogs().whileOpen = [&] {
        // Stopping beyond depth 2 allows at most three nested ticks, which keeps the nesting from
        // recursing without end.
        if (depth > 2) {
            return;
        }
        ++depth;
        // Each nested tick moves the clock a second, so the second span's start second varies.
        // Only its prefix is checked below.
        rig.clock().advanceSeconds(1);
        rig.engine.tick();
        --depth;
    };
    rig.play({{"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:05:00", rig.offline()},
              {"2024/03/20 10:06:00", rig.online()},
              {"2024/03/20 10:09:00", rig.offline()}},
             "2024/03/20 10:10:00");
    const auto records = rig.records();
    // Three records means the header plus exactly two spans, so no nested tick wrote either span a
    // second time.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].startStamp, "2024/03/20, 10:00:10 am");
    EXPECT_EQ(records[2].startStamp.substr(0, 19), "2024/03/20, 10:06:0");
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_NE(records[i].startStamp, "");
    }
}

}  // namespace
}  // namespace kestro::test
