// When the tick next has work: the save seconds, the next second, a look at the applications'
// connections, the local midnight; and how soon a record can fill at the peak rate seen.

#include <gtest/gtest.h>

#include <optional>

#include "core/tracking/next_tick.h"

namespace kestro {
namespace {

constexpr std::optional<std::int64_t> kNoLook = std::nullopt;

TickNeeds needs(bool saveSeconds, bool nextSecond = false,
                std::optional<std::int64_t> lookIn = kNoLook) {
    return {saveSeconds, nextSecond, lookIn};
}

struct NextTickRow {
    const char* what;
    TickNeeds needs;
    LocalDateTime now;
    int seconds;
};

TEST(NextTick, TheEarliestNeedWins) {
    const LocalDateTime noon{2024, 3, 20, 12, 0, 7};
    const NextTickRow rows[] = {
        {"nothing to do: the midnight", needs(false), noon, 12 * 3600 - 7},
        {"a save second next", needs(true), noon, 8},
        {"on a save second, the next one", needs(true), {2024, 3, 20, 12, 0, 15}, 15},
        {"the minute's last save second", needs(true), {2024, 3, 20, 12, 0, 59}, 1},
        {"the next second before anything", needs(true, true), noon, 1},
        {"a look before the save second", needs(true, false, 3), noon, 3},
        {"a save second before the look", needs(true, false, 10), noon, 8},
        {"a look due now waits a second", needs(false, false, 0), noon, 1},
        {"the midnight before the save second", needs(true), {2024, 3, 20, 23, 59, 50}, 10},
        {"the last second of the day", needs(false), {2024, 3, 20, 23, 59, 59}, 1},
        {"at midnight, the next one", needs(false), {2024, 3, 21, 0, 0, 0}, 24 * 3600},
    };
    for (const NextTickRow& row : rows) {
        EXPECT_EQ(secondsUntilNextTick(row.needs, row.now), row.seconds) << row.what;
    }
}

TEST(NextTick, ARecordMayFillWhenItsRoomIsWithinTwiceThePeakRate) {
    ByteRatePeak peak;
    constexpr std::uint64_t kLimit = 1'000'000;
    EXPECT_FALSE(peak.mayPass(900'000, kLimit, 15)) << "no rate seen yet";
    EXPECT_TRUE(peak.mayPass(kLimit, kLimit, 15)) << "no room left";

    peak.note(100'000, 100);
    peak.note(400'000, 115);  // 20,000 a second
    peak.note(450'000, 130);  // slower: the peak stays
    EXPECT_EQ(peak.perSecond(), 20'000u);
    EXPECT_FALSE(peak.mayPass(399'999, kLimit, 15)) << "600,001 of room: more than 600,000";
    EXPECT_TRUE(peak.mayPass(400'000, kLimit, 15));

    peak.note(0, 145);  // a new record starts from nothing: no rate from that
    EXPECT_EQ(peak.perSecond(), 20'000u);
    peak.note(10'000, 145);  // the same second: no rate from that either
    EXPECT_EQ(peak.perSecond(), 20'000u);
}

}  // namespace
}  // namespace kestro
