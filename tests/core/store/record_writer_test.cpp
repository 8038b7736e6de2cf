#include "core/store/record_writer.h"

#include <gtest/gtest.h>

#include "core/text/stored_texts.h"
#include "store_env.h"

namespace kestro::test {
namespace {

const ProfileRecord kHeader = header("2024/03/15", "2024/04/15", 15, 14);
const ProfileRecord kSpanA = span("2024/03/16, 10:00:50 am", "2024/03/16, 10:03:20 am", 3, 500, 70);
const ProfileRecord kSpanB = span("2024/03/17, 09:00:00 pm", "2024/03/17, 09:00:30 pm", 0, 9, 9);

template <class Root>
class RecordWriterOnDisk : public ::testing::Test {
  protected:
    StoreEnv<Root> store;
};

using Disks = ::testing::Types<MemoryRoot, PosixRoot>;
TYPED_TEST_SUITE(RecordWriterOnDisk, Disks);

TYPED_TEST(RecordWriterOnDisk, HeaderCreatesAOneRecordFileWhoseNextSpanIsRecordOne) {
    auto& env = this->store;
    EXPECT_TRUE(env.period.replaceActiveFile(kHeader));
    EXPECT_EQ(env.bytesOf("home.kst").size(), kRecordSize);
    EXPECT_EQ(env.recordsOf("home.kst").at(0), kHeader);
    EXPECT_EQ(env.writer.nextRecordNumber(), 1);
    EXPECT_EQ(env.view.filePointerText, texts::decode(texts::FilePointerLabel) + " 1");
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TYPED_TEST(RecordWriterOnDisk, SpanSaveWithoutAFileCreatesNothingAndLeavesTheTellingToItsCaller) {
    auto& env = this->store;
    env.clock.set({2024, 3, 20, 0, 30, 15});
    EXPECT_EQ(env.writer.writeSpan(kSpanA, 1).kind, FsErrorKind::NotFound);
    EXPECT_FALSE(env.exists("home.kst"));
    EXPECT_EQ(env.view.statusLine, "");
    EXPECT_TRUE(env.dialogs.boxes.empty());
    EXPECT_EQ(env.dialogs.beeps, 0);
}

TYPED_TEST(RecordWriterOnDisk, AppendsAtTheEndAndRewritesInPlace) {
    auto& env = this->store;
    env.putFile("home.kst", {kHeader, kSpanA, kSpanA});
    EXPECT_TRUE(env.writer.writeSpan(kSpanB, 3).ok());
    EXPECT_EQ(env.recordsOf("home.kst").size(), 4u);
    EXPECT_TRUE(env.writer.writeSpan(kSpanB, 1).ok());
    const auto records = env.recordsOf("home.kst");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], kHeader);
    EXPECT_EQ(records[1], kSpanB);
    EXPECT_EQ(records[2], kSpanA);
    EXPECT_EQ(records[3], kSpanB);
}

TYPED_TEST(RecordWriterOnDisk, StrayTrailingBytesAreNotARecordAndGetOverwritten) {
    auto& env = this->store;
    env.putFile("home.kst", {kHeader, kSpanA}, 22);  // 230 bytes
    EXPECT_EQ(env.writer.nextRecordNumber(), 2);
    EXPECT_TRUE(env.writer.writeSpan(kSpanB, 2).ok());
    EXPECT_EQ(env.bytesOf("home.kst").size(), 3 * kRecordSize);
    EXPECT_EQ(env.recordsOf("home.kst").at(2), kSpanB);
}

TYPED_TEST(RecordWriterOnDisk, EmptyFileHasNextPointerZeroButASpanNeverLandsOnTheHeader) {
    auto& env = this->store;
    env.putFile("home.kst", {});
    EXPECT_EQ(env.writer.nextRecordNumber(), 0);
    EXPECT_FALSE(env.writer.writeSpan(kSpanA, 0).ok());
    EXPECT_TRUE(env.bytesOf("home.kst").empty());
}

TYPED_TEST(RecordWriterOnDisk, SaveBeyondTheEndIsRefusedWithoutAGap) {
    auto& env = this->store;
    env.putFile("home.kst", {kHeader});
    EXPECT_FALSE(env.writer.writeSpan(kSpanA, 3).ok());
    EXPECT_EQ(env.bytesOf("home.kst").size(), kRecordSize);
}

TEST(RecordWriter, UnknownPointerNeverOverwritesTheHeader) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader, kSpanA});
    const auto before = env.bytesOf("home.kst");
    EXPECT_FALSE(env.writer.writeSpan(kSpanB, kUnknownRecordNumber).ok());
    EXPECT_EQ(env.bytesOf("home.kst"), before);
}

TEST(RecordWriter, EverySaveIsOneWriteFollowedByAFlush) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader});
    const int writes = env.disk.fs.writeCount;
    const int syncs = env.disk.fs.syncCount;
    EXPECT_TRUE(env.writer.writeSpan(kSpanA, 1).ok());
    EXPECT_EQ(env.disk.fs.writeCount - writes, 1);
    EXPECT_EQ(env.disk.fs.syncCount - syncs, 1);
    EXPECT_EQ(env.disk.fs.openCount, env.disk.fs.closeCount);
}

TEST(RecordWriter, FullDiskOrCutWriteFailsTheSaveAndKeepsEarlierRecords) {
    for (bool cut : {false, true}) {
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {kHeader, kSpanA});
        if (cut) {
            env.disk.fs.cutNextWriteAfter = 50;
        } else {
            env.disk.fs.capacity = env.disk.fs.usedBytes() + 10;
        }
        EXPECT_FALSE(env.writer.writeSpan(kSpanB, 2).ok());
        const auto records = env.recordsOf("home.kst");
        EXPECT_EQ(records.at(0), kHeader);
        EXPECT_EQ(records.at(1), kSpanA);
        EXPECT_EQ(env.disk.fs.openCount, env.disk.fs.closeCount) << "the file is closed";
    }
}

TEST(RecordWriter, FailedFlushIsAFailure) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader});
    env.disk.fs.failSyncOf = "/kestro/home.kst";
    EXPECT_FALSE(env.writer.writeSpan(kSpanA, 1).ok());
}

TEST(RecordWriter, PointerFailureShowsTheBoxAndGivesNoUsableRecordNumber) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader});
    env.disk.fs.openFailures["/kestro/home.kst"] =
        FsStatus::failure(FsErrorKind::AccessDenied, "Access denied");
    EXPECT_EQ(env.writer.nextRecordNumber(), kUnknownRecordNumber);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, texts::decode(texts::FilePointerFailed) + " home.kst" +
                                             texts::decode(texts::FilePointerFailedAdvice) +
                                             "\r\n" + texts::decode(texts::ErrorReason) +
                                             " Access denied");
}

// Cuts the power at every call of one span save, under every loss model and every pattern of
// kept sectors, and gives each disk as it comes back.
std::vector<PowerCutFileSystem> disksAfterCutsOf(StoreEnv<PowerCutRoot>& env,
                                                 const ProfileRecord& record, int recordNumber) {
    std::vector<PowerCutFileSystem> disks;
    env.disk.fs.flushEverything();
    env.disk.fs.onCall = [&](int, DiskCall, const PowerCutFileSystem& atCut) {
        disks.push_back(atCut.cameBack(PowerLoss::Unflushed, 0));
        for (int pattern = 1; pattern <= atCut.tornVariants(); ++pattern) {
            disks.push_back(
                atCut.cameBack(PowerLoss::TornWrite, static_cast<std::uint64_t>(pattern)));
        }
    };
    EXPECT_TRUE(env.writer.writeSpan(record, recordNumber).ok());
    env.disk.fs.onCall = nullptr;
    return disks;
}

long long secondsOf(const std::string& stamp) {
    const auto t = parseStamp(stamp);
    return t ? serialSeconds(*t) : -1;
}

// A record that lies across a sector boundary, cut anywhere in its save: the file ends before
// it or holds it whole, as the old save, the new one, or a span between the two.
TEST(RecordWriterPowerCut, RecordAcrossASectorBoundaryIsNeverHalfOfTwoSaves) {
    const ProfileRecord earlier =
        span("2024/12/14, 09:00:10 pm", "2024/12/14, 09:15:15 pm", 15, 7, 3);
    const ProfileRecord later =
        span("2024/12/14, 09:00:10 pm", "2024/12/14, 09:15:30 pm", 15, 9, 4);
    struct Row {
        const char* what;
        int recordNumber;  // 4, 9, 14, 19 lie across 512, 1024, 1536, 2048
        bool overAnEarlierSave;
    };
    const Row rows[] = {
        {"appended, boundary before its am or pm", 4, false},
        {"appended, boundary in its end hour", 9, false},
        {"appended, boundary between its stamps", 19, false},
        {"over an earlier save, boundary before its am or pm", 4, true},
        {"over an earlier save, boundary after its end year", 14, true},
        {"over an earlier save, boundary between its stamps", 19, true},
    };
    for (const Row& row : rows) {
        StoreEnv<PowerCutRoot> env;
        std::vector<ProfileRecord> records{kHeader};
        records.resize(static_cast<std::size_t>(row.recordNumber), kSpanA);
        if (row.overAnEarlierSave) {
            records.push_back(earlier);
        }
        env.putFile("home.kst", records);
        for (auto& disk : disksAfterCutsOf(env, later, row.recordNumber)) {
            env.disk.fs = std::move(disk);
            const auto found = env.recordsOf("home.kst");
            ASSERT_GE(found.size(), static_cast<std::size_t>(row.recordNumber)) << row.what;
            if (found.size() == static_cast<std::size_t>(row.recordNumber)) {
                EXPECT_FALSE(row.overAnEarlierSave) << row.what << ": the earlier save is lost";
                continue;
            }
            const ProfileRecord& r = found[static_cast<std::size_t>(row.recordNumber)];
            EXPECT_EQ(r.tag, later.tag) << row.what;
            EXPECT_EQ(r.startStamp, later.startStamp) << row.what;
            EXPECT_GE(secondsOf(r.endStamp),
                      secondsOf(row.overAnEarlierSave ? earlier.endStamp : later.endStamp))
                << row.what << ": " << r.endStamp;
            EXPECT_LE(secondsOf(r.endStamp), secondsOf(later.endStamp)) << row.what;
            EXPECT_LE(r.downloaded(), later.downloaded()) << row.what;
        }
    }
}

// Where the end stamp lies across the boundary and changes on both sides of it, no order of the
// two parts keeps the span sound; the order chosen never claims more time than the new save.
TEST(RecordWriterPowerCut, StampAcrossABoundaryThatCannotStaySoundInventsNoTime) {
    const char* start = "2024/12/31, 06:00:00 pm";
    struct Row {
        const char* what;
        int recordNumber;  // 14: the boundary after the end stamp's year; 4: before its am or pm
        const char* earlierEnd;
        const char* laterEnd;
    };
    const Row rows[] = {
        {"a new year", 14, "2024/12/31, 11:59:45 pm", "2025/01/01, 12:00:00 am"},
        {"midnight", 4, "2024/12/31, 11:59:45 pm", "2025/01/01, 12:00:00 am"},
    };
    for (const Row& row : rows) {
        StoreEnv<PowerCutRoot> env;
        std::vector<ProfileRecord> records{kHeader};
        records.resize(static_cast<std::size_t>(row.recordNumber), kSpanA);
        records.push_back(span(start, row.earlierEnd, 359));
        env.putFile("home.kst", records);
        for (auto& disk : disksAfterCutsOf(env, span(start, row.laterEnd, 360), row.recordNumber)) {
            env.disk.fs = std::move(disk);
            const ProfileRecord r =
                env.recordsOf("home.kst").at(static_cast<std::size_t>(row.recordNumber));
            EXPECT_LE(secondsOf(r.endStamp), secondsOf(row.laterEnd))
                << row.what << ": " << r.endStamp;
        }
    }
}

}  // namespace
}  // namespace kestro::test
