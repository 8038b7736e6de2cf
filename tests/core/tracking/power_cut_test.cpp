// The power goes at a sample of the cut points of a long run; the full sweep is the benchmark
// kestro_bench_power_cut.

#include <gtest/gtest.h>

#include "power_cut_sweep.h"

namespace kestro::test {
namespace {

TEST(PowerCut, AtASampleOfCutPointsTheDiskComesBackWhole) {
    const SweepFigures figures = PowerCutSweep().run(7);
    std::printf("%d cut points, %d cut, %d disks checked under 3 loss models, %d failures\n",
                figures.cutPoints, figures.cutPointsTried, figures.disksChecked, figures.failures);
    EXPECT_GT(figures.cutPoints, 1000);
    EXPECT_EQ(figures.failures, 0);
    for (const std::string& failure : figures.firstFailures) {
        ADD_FAILURE() << failure;
    }
}

}  // namespace
}  // namespace kestro::test
