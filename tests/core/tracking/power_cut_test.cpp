// The power goes at a sample of the cut points of a long run; the full sweep is the benchmark
// kestro_bench_power_cut.

#include <gtest/gtest.h>

#include "power_cut_sweep.h"

namespace kestro::test {
namespace {

// Runs the power-cut sweep at every third cut point, prints its counts and fails on each disk that
// came back wrong, reporting up to twenty failure texts. It then reads the files the uncut run
// left under /kestro/, where an absent file reads as no records, to show the story happened: the
// old period moved to the first backup with a filled record and the reset span, each archived
// backup is one record, the new period is active, and the switched-to file holds a span.
std::vector<ProfileRecord> recordsIn(const SweepFigures& figures, const std::string& path) {
    const auto file = figures.filesAtTheEnd.find("/kestro/" + path);
    return file == figures.filesAtTheEnd.end() ? std::vector<ProfileRecord>{}
                                               : wholeRecords(file->second);
}

TEST(PowerCut, AtASampleOfCutPointsTheDiskComesBackWhole) {
    // Only cut points whose call number divides by 3 are cut, and each one is checked under all
    // three loss models.
    const SweepFigures figures = PowerCutSweep().run(3);
    std::printf("%d cut points, %d cut, %d disks checked under 3 loss models, %d failures\n",
                figures.cutPoints, figures.cutPointsTried, figures.disksChecked, figures.failures);
    EXPECT_EQ(figures.failures, 0);
    for (const std::string& failure : figures.firstFailures) {
        ADD_FAILURE() << failure;
    }

    // The run did what the sweep says it covers.
    EXPECT_GT(figures.cutPoints, 2000);
    const auto oldPeriod = recordsIn(figures, "home/1.kst");
    ASSERT_FALSE(oldPeriod.empty()) << "the rollover moved the old period into the backups";
    EXPECT_EQ(oldPeriod[0].creationDate, "2024/11/15");
    EXPECT_TRUE(std::any_of(oldPeriod.begin(), oldPeriod.end(), [](const ProfileRecord& r) {
        return r.downloaded() == SpanBytes::kFieldMax;
    })) << "a record was filled to 4 GiB";
    EXPECT_TRUE(std::any_of(oldPeriod.begin(), oldPeriod.end(), [](const ProfileRecord& r) {
        return r.startStamp == "2024/12/14, 10:10:07 pm";
    })) << "a span was reset";
    for (int k = 1; k <= kBackupSetSize; ++k) {
        EXPECT_EQ(recordsIn(figures, "home/1/" + std::to_string(k) + ".kst").size(), 1u)
            << "the full set of backups went into the archive";
    }
    EXPECT_EQ(recordsIn(figures, "home.kst").at(0).creationDate, "2024/12/15");
    EXPECT_EQ(recordsIn(figures, "work.kst").size(), 2u) << "a span in the file switched to";
}

}  // namespace
}  // namespace kestro::test
