// The export file is replaced whole or not at all, its temporary file never stays, and it is
// written at most once a minute, and at every span's end.

#include <gtest/gtest.h>

#include "core/export/export_file.h"
#include "memory_file_system.h"

namespace kestro::test {
namespace {

// Each byte becomes one char with the size kept, so a stored file compares directly with a string.
std::string textOf(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class ExportFile : public ::testing::Test {
  protected:
    // Only this folder exists, so writes aimed at any other folder meet a missing folder.
    ExportFile() { disk.createFolders("/textfile"); }

    std::string exported() { return textOf(disk.files.at("/textfile/qor_kestro.prom")); }
    // The scratch name is the target's name with a leading dot and a ".part" suffix. If it still
    // exists after a call, that write left debris.
    bool scratchLeft() { return disk.files.count("/textfile/.qor_kestro.prom.part") != 0; }

    MemoryFileSystem disk;
};

TEST_F(ExportFile, AShorterTextReplacesALongerOneWhole) {
    ASSERT_TRUE(writeExportFile(disk, "/textfile", "a 1\nb 2\n").ok());
    EXPECT_EQ(exported(), "a 1\nb 2\n");
    // A folder given with a trailing slash must reach the same file.
    ASSERT_TRUE(writeExportFile(disk, "/textfile/", "a 3\n").ok()) << "a trailing separator";
    EXPECT_EQ(exported(), "a 3\n");
    EXPECT_FALSE(scratchLeft());
    EXPECT_GE(disk.syncCount, 2) << "each text flushed before it is renamed";
    EXPECT_GE(disk.folderSyncCount, 2) << "each rename made durable";
}

TEST_F(ExportFile, AScratchFileLeftByACutWriteIsNotReadIntoTheNextOne) {
    // The stale scratch is 100 bytes, longer than the new text. The result holding only "a 1\n"
    // shows the scratch is started afresh, not written over in place.
    disk.putFile("/textfile/.qor_kestro.prom.part", std::vector<std::byte>(100, std::byte{'x'}));
    ASSERT_TRUE(writeExportFile(disk, "/textfile", "a 1\n").ok());
    EXPECT_EQ(exported(), "a 1\n");
}

TEST_F(ExportFile, AFailedWriteLeavesTheLastFiguresAndNoScratch) {
    ASSERT_TRUE(writeExportFile(disk, "/textfile", "a 1\n").ok());

    // With every rename refused, the call reports AccessDenied, the previous file stays untouched
    // and the scratch is removed.
    disk.refuseRename = [](const std::string&, const std::string&) { return true; };
    EXPECT_EQ(writeExportFile(disk, "/textfile", "a 2\n").kind, FsErrorKind::AccessDenied);
    EXPECT_EQ(exported(), "a 1\n");
    EXPECT_FALSE(scratchLeft());

    disk.refuseRename = {};
    // A write cut short fails the same way as a refused rename: old figures kept and no scratch
    // left.
    disk.cutNextWriteAfter = 1;
    EXPECT_FALSE(writeExportFile(disk, "/textfile", "a 3\n").ok());
    EXPECT_EQ(exported(), "a 1\n");
    EXPECT_FALSE(scratchLeft());
}

TEST_F(ExportFile, AMissingFolderIsAFailureAndIsNotMade) {
    const FsStatus status = writeExportFile(disk, "/gone", "a 1\n");
    EXPECT_EQ(status.kind, FsErrorKind::NotFound);
    // The failure message names the missing folder.
    EXPECT_NE(status.message.find("/gone"), std::string::npos) << status.message;
    EXPECT_FALSE(disk.folderExists("/gone"));
}

// Each row holds a prior write moment (or none), the present moment, whether a span just ended,
// and whether a write is due.
struct ScheduleCase {
    const char* name;
    std::optional<LocalDateTime> lastWrite;
    LocalDateTime now;
    bool spanEnded;
    bool due;
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, WritesAtMostOnceAMinuteAndAtASpansEnd) {
    ExportSchedule schedule;
    if (GetParam().lastWrite) {
        schedule.written(*GetParam().lastWrite);
    }
    EXPECT_EQ(schedule.due(GetParam().now, GetParam().spanEnded), GetParam().due);
}

constexpr LocalDateTime kWritten{2024, 3, 20, 10, 0, 30};

// 59 seconds after 10:00:30 is not due, but 60 seconds after is. A span's end forces a write after
// one second. A present moment earlier than the last write also counts as due.
INSTANTIATE_TEST_SUITE_P(
    Moments, Schedule,
    ::testing::Values(
        ScheduleCase{"FirstWrite", std::nullopt, kWritten, false, true},
        ScheduleCase{"SameSecond", kWritten, kWritten, false, false},
        ScheduleCase{"FiftyNineSecondsLater", kWritten, {2024, 3, 20, 10, 1, 29}, false, false},
        ScheduleCase{"AMinuteLater", kWritten, {2024, 3, 20, 10, 1, 30}, false, true},
        ScheduleCase{"NextDay", kWritten, {2024, 3, 21, 10, 0, 0}, false, true},
        ScheduleCase{"SpanEndedWithinTheMinute", kWritten, {2024, 3, 20, 10, 0, 31}, true, true},
        ScheduleCase{"ClockSetBack", kWritten, {2024, 3, 20, 9, 59, 0}, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

// forget clears the last write, so the very moment just written is due again as if nothing had
// been written.
TEST(ScheduleForgotten, WritesAtOnce) {
    ExportSchedule schedule;
    schedule.written(kWritten);
    schedule.forget();
    EXPECT_TRUE(schedule.due(kWritten, false));
}

}  // namespace
}  // namespace kestro::test
