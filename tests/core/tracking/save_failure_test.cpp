// Saves and reads of the personal file that fail for a while: recording goes on, the records
// come out as if nothing had failed, and the user hears of it once per episode.

#include <gtest/gtest.h>

#include "core/text/stored_texts.h"
#include "tracking_rig.h"

namespace kestro::test {
namespace {

using MemoryRig = TrackingRigOn<MemoryRoot>;
const std::string kPath = "/kestro/home.kst";

// A fault of the disk, put in place and taken away again.
struct Fault {
    const char* name;
    FsErrorKind kind;
    const char* message;
    void (*inject)(MemoryFileSystem& fs, const FsStatus& status);
    void (*clear)(MemoryFileSystem& fs);
};

const Fault kFaults[] = {
    {"ReadOnlyFolder", FsErrorKind::AccessDenied, "Read-only file system",
     [](MemoryFileSystem& fs, const FsStatus& st) { fs.writeOpenFailures[kPath] = st; },
     [](MemoryFileSystem& fs) { fs.writeOpenFailures.clear(); }},
    {"WriteDenied", FsErrorKind::AccessDenied, "Permission denied",
     [](MemoryFileSystem& fs, const FsStatus& st) { fs.failWrites = st; },
     [](MemoryFileSystem& fs) { fs.failWrites.reset(); }},
    {"DiskFull", FsErrorKind::NoSpace, "No space left on device",
     [](MemoryFileSystem& fs, const FsStatus& st) { fs.failWrites = st; },
     [](MemoryFileSystem& fs) { fs.failWrites.reset(); }},
    {"FlushFails", FsErrorKind::Other, "Input/output error",
     [](MemoryFileSystem& fs, const FsStatus&) { fs.failSyncOf = kPath; },
     [](MemoryFileSystem& fs) { fs.failSyncOf.reset(); }},
    // Every read, write and size of the file fails: the header cannot be read again either.
    {"InputOutputError", FsErrorKind::Other, "Input/output error",
     [](MemoryFileSystem& fs, const FsStatus& st) {
         fs.failWrites = st;
         fs.failReads = st;
         fs.failSize = st;
     },
     [](MemoryFileSystem& fs) {
         fs.failWrites.reset();
         fs.failReads.reset();
         fs.failSize.reset();
     }},
};

// When the fault is in effect, against two spans: 10:00:10 to 10:20:07 and 10:30:05 to 10:41:00.
struct Window {
    const char* name;
    const char* from;
    const char* to;
};

const Window kWindows[] = {
    {"BeforeTheSpanOpens", "2024/03/20 10:00:00", "2024/03/20 10:05:20"},
    {"InTheMiddleOfTheSpan", "2024/03/20 10:07:00", "2024/03/20 10:12:00"},
    {"AcrossTheSpansEnd", "2024/03/20 10:19:50", "2024/03/20 10:25:10"},
    {"FromTheSpansEndIntoTheNext", "2024/03/20 10:20:00", "2024/03/20 10:31:40"},
    {"FromBeforeTheSpanToItsEnd", "2024/03/20 10:00:00", "2024/03/20 10:20:30"},
};

using Script = std::vector<std::pair<std::string, MemoryRig::Step>>;

Script twoSpans(MemoryRig& rig) {
    return {{"2024/03/20 10:00:10", rig.online()},
            {"2024/03/20 10:20:07", rig.offline()},
            {"2024/03/20 10:30:05", rig.online()},
            {"2024/03/20 10:41:00", rig.offline()}};
}

constexpr const char* kEnd = "2024/03/20 10:50:00";

// The file as the two spans leave it when nothing fails.
std::vector<std::byte> cleanFile() {
    MemoryRig rig("2024/03/20 09:59:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play(twoSpans(rig), kEnd);
    return rig.store().bytesOf("home.kst");
}

class SaveFailure : public ::testing::TestWithParam<std::tuple<Fault, Window>> {};

TEST_P(SaveFailure, LosesNoTimeAndTellsOncePerEpisode) {
    // Named references, not a structured binding: Clang 14 cannot capture one in a lambda.
    const Fault& fault = std::get<0>(GetParam());
    const Window& window = std::get<1>(GetParam());
    MemoryRig rig("2024/03/20 09:59:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    MemoryFileSystem& fs = rig.store().disk.fs;
    const FsStatus status = FsStatus::failure(fault.kind, fault.message);

    bool headerAlwaysValid = true;
    std::string statusWhileFailing;
    Script script = twoSpans(rig);
    script.push_back({window.from, [&] { fault.inject(fs, status); }});
    script.push_back({window.to, [&] {
                          statusWhileFailing = rig.view().statusLine;
                          fault.clear(fs);
                      }});
    std::stable_sort(script.begin(), script.end(),
                     [](const auto& a, const auto& b) { return before(at(a.first), at(b.first)); });
    rig.afterTick = [&] { headerAlwaysValid = headerAlwaysValid && rig.state().headerValid; };
    rig.play(script, kEnd);

    EXPECT_TRUE(headerAlwaysValid) << "a passing failure never makes it \"no file\"";
    EXPECT_TRUE(rig.state().headerValid);
    EXPECT_EQ(rig.store().bytesOf("home.kst"), cleanFile())
        << "every span whole from its first start, earlier records unchanged";
    ASSERT_EQ(rig.dialogs().boxes.size(), 1u) << "one box for the episode";
    EXPECT_TRUE(rig.dialogs().boxes[0].error);
    EXPECT_EQ(rig.dialogs().boxes[0].text,
              texts::decode(texts::SaveFailedMessage) + " home.kst.\r\nError # " + fault.message);
    EXPECT_NE(statusWhileFailing.find(" home.kst - " + std::string(fault.message)),
              std::string::npos)
        << statusWhileFailing;
    EXPECT_EQ(rig.view().statusLine.find("retrying"), std::string::npos)
        << "recovery clears the status line: " << rig.view().statusLine;
}

INSTANTIATE_TEST_SUITE_P(FaultsAndMoments, SaveFailure,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::ValuesIn(kWindows)),
                         [](const ::testing::TestParamInfo<SaveFailure::ParamType>& row) {
                             return std::string(std::get<0>(row.param).name) + "_" +
                                    std::get<1>(row.param).name;
                         });

// A disk that is really full when the span opens: the first save cannot grow the file. The
// span opens anyway at its real start, and one box tells it, not one every second.
TEST(SaveFailureStory, FullDiskWhenTheSpanOpensKeepsItsWholeTime) {
    MemoryRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:00:20");
    rig.play({{"2024/03/20 10:05:00", rig.offline()}}, "2024/03/20 10:05:00");
    const auto earlier = rig.store().bytesOf("home.kst");
    MemoryFileSystem& fs = rig.store().disk.fs;
    fs.capacity = fs.usedBytes();

    rig.play({{"2024/03/20 10:06:03", rig.online()}}, "2024/03/20 10:09:59");
    EXPECT_TRUE(rig.state().spanOpen) << "the span is open in memory";
    EXPECT_EQ(rig.state().spanRecord, 2);
    EXPECT_EQ(rig.view().startTime, "2024/03/20, 10:06:03 am");
    EXPECT_EQ(rig.view().statusLine,
              texts::decode(texts::SaveRetryStatus) + " home.kst - Disk full. 10:09:45 am");
    EXPECT_EQ(rig.store().bytesOf("home.kst"), earlier);
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs().beeps, 1);

    fs.capacity.reset();
    rig.play({{"2024/03/20 10:12:44", rig.offline()}}, "2024/03/20 10:13:00");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 3u) << "no duplicate record";
    const auto bytes = rig.store().bytesOf("home.kst");
    EXPECT_EQ(std::vector<std::byte>(bytes.begin(), bytes.begin() + 2 * kRecordSize), earlier);
    EXPECT_EQ(records[2], span("2024/03/20, 10:06:03 am", "2024/03/20, 10:12:44 am", 6));
    EXPECT_EQ(rig.view().statusLine, "");
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u);
}

// Every failure after a save that worked is a new episode, and only then a new box.
TEST(SaveFailureStory, EachEpisodeHasItsOwnBox) {
    MemoryRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    MemoryFileSystem& fs = rig.store().disk.fs;
    const FsStatus full = FsStatus::failure(FsErrorKind::NoSpace, "No space left on device");
    rig.play({{"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:01:00", [&] { fs.failWrites = full; }},
              {"2024/03/20 10:03:00", [&] { fs.failWrites.reset(); }},
              {"2024/03/20 10:03:14", [&] { fs.failWrites = full; }},
              {"2024/03/20 10:04:00", [&] { fs.failWrites.reset(); }}},
             "2024/03/20 10:04:30");
    EXPECT_EQ(rig.dialogs().boxes.size(), 2u);
    EXPECT_EQ(rig.records()[1], span("2024/03/20, 10:00:10 am", "2024/03/20, 10:04:30 am", 4));
}

// Ticks go on under the box, as the timer does under a modal box: they add no box and no
// second copy of a record.
TEST(SaveFailureStory, TicksUnderTheBoxAddNeitherBoxNorRecord) {
    MemoryRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    MemoryFileSystem& fs = rig.store().disk.fs;
    int nested = 0;
    rig.dialogs().whileOpen = [&] {
        // Twenty seconds under the first box, across the save second 10:02:15.
        for (; nested < 20; ++nested) {
            rig.clock().advanceSeconds(1);
            rig.engine.tick();
        }
    };
    rig.play({{"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:02:00",
               [&] {
                   fs.writeOpenFailures[kPath] =
                       FsStatus::failure(FsErrorKind::AccessDenied, "Read-only file system");
               }},
              {"2024/03/20 10:02:30", rig.offline()},
              {"2024/03/20 10:04:00", [&] { fs.writeOpenFailures.clear(); }}},
             "2024/03/20 10:05:00");
    EXPECT_EQ(nested, 20);
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u);
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], span("2024/03/20, 10:00:10 am", "2024/03/20, 10:02:30 am", 2));
    EXPECT_EQ(rig.state().spanRecord, 2);
}

// The span's end is saved, then the file cannot be read for a while: the next span's record
// number is unknown. The span waits in memory and goes behind the last record once the file
// can be read; no record is written over.
TEST(SaveFailureStory, UnknownRecordNumberGoesToTheEndOfTheFile) {
    MemoryRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    MemoryFileSystem& fs = rig.store().disk.fs;
    const FsStatus denied = FsStatus::failure(FsErrorKind::AccessDenied, "Permission denied");
    rig.play({{"2024/03/20 10:00:10", rig.online()},
              {"2024/03/20 10:05:00", [&] { fs.readOpenFailures[kPath] = denied; }},
              {"2024/03/20 10:05:00", rig.offline()}},
             "2024/03/20 10:05:00");
    EXPECT_TRUE(rig.state().headerValid);
    EXPECT_EQ(rig.state().spanRecord, kUnknownRecordNumber);
    EXPECT_EQ(rig.view().statusLine,
              texts::decode(texts::ReadRetryStatus) + " home.kst - Permission denied. 10:05:00 am");
    const auto firstSpan = fs.files.at(kPath);
    ASSERT_EQ(firstSpan.size(), 2 * kRecordSize);

    rig.play({{"2024/03/20 10:06:00", rig.online()}}, "2024/03/20 10:07:00");
    EXPECT_EQ(fs.files.at(kPath), firstSpan) << "nothing written at a guessed place";
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u);

    fs.readOpenFailures.clear();
    rig.play({{"2024/03/20 10:08:10", rig.offline()}}, "2024/03/20 10:08:30");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 3u);
    const auto bytes = rig.store().bytesOf("home.kst");
    EXPECT_EQ(std::vector<std::byte>(bytes.begin(), bytes.begin() + 2 * kRecordSize), firstSpan);
    EXPECT_EQ(records[2], span("2024/03/20, 10:06:00 am", "2024/03/20, 10:08:10 am", 2));
    EXPECT_EQ(rig.state().spanRecord, 3);
}

// A record filled to 4 GiB while saves fail waits in memory too: both parts of the span come out
// as if nothing had failed.
TEST(SaveFailureStory, RecordFilledWhileSavesFailWaitsItsTurn) {
    const std::uint64_t fiveGiB = 5ull << 30;
    auto run = [&](bool faulty) {
        MemoryRig rig("2024/03/20 10:00:00");
        rig.createFile(1, 31, "2024/03/01", "2024/04/01");
        MemoryFileSystem& fs = rig.store().disk.fs;
        rig.play(
            {{"2024/03/20 10:00:10", rig.online()},
             {"2024/03/20 10:20:00",
              [&] {
                  if (faulty) {
                      fs.failWrites = FsStatus::failure(FsErrorKind::NoSpace, "Disk full");
                  }
              }},
             {"2024/03/20 10:30:07", [&] { rig.sources.reading.counters.downloaded = fiveGiB; }},
             {"2024/03/20 10:35:00", [&] { fs.failWrites.reset(); }},
             {"2024/03/20 10:40:05", rig.offline()}},
            "2024/03/20 10:41:00");
        EXPECT_EQ(rig.dialogs().boxes.size(), faulty ? 1u : 0u);
        return rig.store().bytesOf("home.kst");
    };
    const auto clean = run(false);
    EXPECT_EQ(clean.size(), 3 * kRecordSize);
    EXPECT_EQ(run(true), clean);
}

// The user makes a new personal file while the end of a span still waits: the old file gets it
// before it moves into the backups.
TEST(SaveFailureStory, NewFileTakesTheWaitingRecordIntoTheOldOne) {
    MemoryRig rig("2024/03/20 10:00:00");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    MemoryFileSystem& fs = rig.store().disk.fs;
    rig.play(
        {{"2024/03/20 10:00:10", rig.online()},
         {"2024/03/20 10:03:50",
          [&] { fs.failWrites = FsStatus::failure(FsErrorKind::Other, "Input/output error"); }},
         {"2024/03/20 10:04:05", rig.offline()}},
        "2024/03/20 10:04:10");
    fs.failWrites.reset();
    ASSERT_TRUE(rig.engine.replaceActiveFile(header("2024/03/20", "2024/04/20", 20, 19)));
    rig.engine.reloadActiveFile();
    const auto old = rig.records("home/1.kst");
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[1], span("2024/03/20, 10:00:10 am", "2024/03/20, 10:04:05 am", 4));
    EXPECT_EQ(rig.records().size(), 1u) << "nothing of the old file in the new one";
    rig.play({}, "2024/03/20 10:05:00");
    EXPECT_EQ(rig.records().size(), 1u);
}

// A file whose header cannot be read at start for a passing reason is read again at the save
// seconds; a file that is gone stays "no file".
TEST(SaveFailureStory, HeaderUnreadableAtStartIsReadAgain) {
    MemoryRig rig("2024/03/20 10:00:00");
    MemoryFileSystem& fs = rig.store().disk.fs;
    fs.failReads = FsStatus::failure(FsErrorKind::Other, "Input/output error");
    rig.createFile(1, 31, "2024/03/01", "2024/04/01");
    EXPECT_FALSE(rig.state().headerValid);
    rig.play({}, "2024/03/20 10:00:20");
    EXPECT_FALSE(rig.state().headerValid);
    EXPECT_EQ(rig.view().statusLine, texts::decode(texts::ReadRetryStatus) +
                                         " home.kst - Input/output error. 10:00:15 am");
    fs.failReads.reset();
    rig.play({}, "2024/03/20 10:00:29");
    EXPECT_FALSE(rig.state().headerValid) << "read again at a save second only";
    rig.play({}, "2024/03/20 10:00:30");
    EXPECT_TRUE(rig.state().headerValid);
    EXPECT_EQ(rig.state().spanRecord, 1);
    EXPECT_EQ(rig.view().statusLine, "") << "the failure is over";

    fs.files.erase(kPath);
    rig.engine.reload();
    rig.play({}, "2024/03/20 10:01:00");
    EXPECT_FALSE(rig.state().headerValid);
    EXPECT_FALSE(rig.engine.period().headerUnreadable());
    EXPECT_EQ(rig.view().statusLine, texts::decode(texts::NoFileStatus));
}

}  // namespace
}  // namespace kestro::test
