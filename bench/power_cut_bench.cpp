// The full power-cut sweep: a long scripted run of the tick engine and the billing period, cut
// at every write, flush, rename, removal and creation, under every loss model. Prints its
// figures and exits non-zero on any failure. The test suite runs a sample of the same sweep.

#include <cstdio>

#include "power_cut_sweep.h"

int main() {
    using namespace kestro::test;
    const SweepFigures figures = PowerCutSweep().run(1);
    std::printf("cut points: %d (all cut)\n", figures.cutPointsTried);
    std::printf("loss models: 3 (%s; %s; %s, every pattern of kept sectors)\n",
                lossName(PowerLoss::Unflushed), lossName(PowerLoss::RandomPart),
                lossName(PowerLoss::TornWrite));
    std::printf("disks that came back and were checked: %d\n", figures.disksChecked);
    std::printf("failures: %d\n", figures.failures);
    for (const auto& failure : figures.firstFailures) {
        std::printf("  %s\n", failure.c_str());
    }
    return figures.failures == 0 ? 0 : 1;
}
