/*
 * Checks Usage, which holds a time figure plus downloaded and uploaded bytes, and counterGrowth,
 * which measures the rise between two readings.
 */
#include "core/ports/usage.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "print_usage.h"

namespace kestro {
namespace {

constexpr std::uint64_t kFourGiB = 0x100000000ull;

TEST(Usage, AddsFigureByFigureAndCountsBothDirectionsAsBytes) {
    Usage total{60, 1000, 200};
    total.add({5, kFourGiB, 1});
    EXPECT_EQ(total, (Usage{65, kFourGiB + 1000, 201}));
    // bytes() adds downloaded and uploaded: 2^32 + 1000 + 201 = 2^32 + 1201.
    EXPECT_EQ(total.bytes(), kFourGiB + 1201);
}

// Running counters from one reading to the next.
TEST(Usage, CounterGrowthTreatsACounterThatWentDownAsReset) {
    struct Case {
        const char* name;
        Usage earlier, now, grown;
    };
    const Case cases[] = {
        {"both grew", {0, 1000, 100}, {0, 1500, 130}, {0, 500, 30}},
        {"nothing moved", {0, 1000, 100}, {0, 1000, 100}, {}},
        {"received went down: reset, counts its new value",
         {0, 5000, 100},
         {0, 300, 140},
         {0, 300, 40}},
        {"sent went down alone", {0, 5000, 900}, {0, 5100, 20}, {0, 100, 20}},
        {"past 4 GiB, never wrapped", {0, kFourGiB - 10, 0}, {0, kFourGiB + 90, 7}, {0, 100, 7}},
        {"time grows like the bytes", {30, 0, 0}, {90, 0, 0}, {60, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each figure is taken on its own: a figure that dropped counts its new value as growth,
        // so 5000 to 300 gives 300 while sent 100 to 140 gives 40.
        EXPECT_EQ(counterGrowth(c.earlier, c.now), c.grown);
    }
}

}  // namespace
}  // namespace kestro
