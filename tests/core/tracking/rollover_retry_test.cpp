// A new period that cannot begin at its rollover moment is tried again at every save second;
// spans go on into the old file meanwhile, and those after it began go into the new one.

#include <gtest/gtest.h>

#include "core/text/stored_texts.h"
#include "tracking_rig.h"

namespace kestro::test {
namespace {

using MemoryRig = TrackingRigOn<MemoryRoot>;

TEST(RolloverRetry, SpansGoIntoTheNewPeriodOnceItCanBegin) {
    MemoryRig rig("2024/12/14 23:50:00");
    rig.createFile(15, 14, "2024/11/15", "2024/12/15");
    // The program folder refuses new files at the rollover moment.
    rig.store().disk.fs.openFailures["/kestro/home.kst.new"] =
        FsStatus::failure(FsErrorKind::NoSpace, "No space left on device");
    std::string statusWhileFailing;
    rig.play({{"2024/12/14 23:55:10", rig.online()},
              {"2024/12/15 00:04:50", [&] { statusWhileFailing = rig.view().statusLine; }},
              {"2024/12/15 00:05:07", [&] { rig.store().disk.fs.openFailures.clear(); }},
              {"2024/12/15 00:10:20", rig.offline()}},
             "2024/12/15 00:11:00");

    EXPECT_EQ(statusWhileFailing, texts::decode(texts::RolloverRetryStatus) +
                                      " home.kst - No space left on device. 12:04:45 am");
    // The span that was open when the new period began keeps its last save in the old file.
    EXPECT_EQ(rig.records("home/1.kst"),
              (std::vector<ProfileRecord>{
                  header("2024/11/15", "2024/12/15", 15, 14),
                  span("2024/12/14, 11:55:10 pm", "2024/12/15, 12:05:00 am", 10)}));
    EXPECT_EQ(rig.records(), (std::vector<ProfileRecord>{
                                 header("2024/12/15", "2025/01/15", 15, 14),
                                 span("2024/12/15, 12:05:15 am", "2024/12/15, 12:10:20 am", 5)}));
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u) << "one box for the failure, not one a try";
    EXPECT_EQ(rig.view().statusLine, "");
}

}  // namespace
}  // namespace kestro::test
