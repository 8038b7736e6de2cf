/*
 * Tests RecordWriter, which saves span records into the active file by record number. A number
 * equal to the record count appends and a smaller one rewrites in place, while the header's slot,
 * gaps and the unknown number are refused. Each save is one write and one flush. Power-cut tests
 * run one save on a file system that can stop at every call and bring the disk back under several
 * loss models, checking that a record across a sector boundary never returns as a mix of two
 * saves. Where no write order ensures that, the save goes through a journal that settle() finishes
 * or drops.
 */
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
    // The header goes in through replaceActiveFile, giving a file of exactly one record.
    EXPECT_TRUE(env.period.replaceActiveFile(kHeader));
    EXPECT_EQ(env.bytesOf("home.kst").size(), kRecordSize);
    EXPECT_EQ(env.recordsOf("home.kst").at(0), kHeader);
    // Record 0 is the header, so the first span is record 1.
    EXPECT_EQ(env.writer.nextRecordNumber(), 1);
    EXPECT_EQ(env.view.filePointerText, texts::decode(texts::FilePointerLabel) + " 1");
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TYPED_TEST(RecordWriterOnDisk, SpanSaveWithoutAFileCreatesNothingAndLeavesTheTellingToItsCaller) {
    auto& env = this->store;
    env.clock.set({2024, 3, 20, 0, 30, 15});
    // NotFound goes back to the caller, which does the telling; the writer itself shows nothing.
    EXPECT_EQ(env.writer.writeSpan(kSpanA, 1).kind, FsErrorKind::NotFound);
    EXPECT_FALSE(env.exists("home.kst"));
    EXPECT_EQ(env.view.statusLine, "");
    EXPECT_TRUE(env.dialogs.boxes.empty());
    EXPECT_EQ(env.dialogs.beeps, 0);
}

TYPED_TEST(RecordWriterOnDisk, AppendsAtTheEndAndRewritesInPlace) {
    auto& env = this->store;
    env.putFile("home.kst", {kHeader, kSpanA, kSpanA});
    // Record 3 of a three-record file is one past the end, so this save appends.
    EXPECT_TRUE(env.writer.writeSpan(kSpanB, 3).ok());
    EXPECT_EQ(env.recordsOf("home.kst").size(), 4u);
    // Record 1 already exists, so this save rewrites it in place and leaves the others alone.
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
    // Two records plus 22 stray bytes: 230 bytes count as two records.
    env.putFile("home.kst", {kHeader, kSpanA}, 22);  // 230 bytes
    EXPECT_EQ(env.writer.nextRecordNumber(), 2);
    // Record 2 starts at 208, over the stray bytes, and the file then ends at 312, three whole
    // records.
    EXPECT_TRUE(env.writer.writeSpan(kSpanB, 2).ok());
    EXPECT_EQ(env.bytesOf("home.kst").size(), 3 * kRecordSize);
    EXPECT_EQ(env.recordsOf("home.kst").at(2), kSpanB);
}

TYPED_TEST(RecordWriterOnDisk, EmptyFileHasNextPointerZeroButASpanNeverLandsOnTheHeader) {
    auto& env = this->store;
    env.putFile("home.kst", {});
    // An empty file has zero records, so the next number is 0, the header's slot, and a save there
    // is refused.
    EXPECT_EQ(env.writer.nextRecordNumber(), 0);
    EXPECT_FALSE(env.writer.writeSpan(kSpanA, 0).ok());
    EXPECT_TRUE(env.bytesOf("home.kst").empty());
}

TYPED_TEST(RecordWriterOnDisk, SaveBeyondTheEndIsRefusedWithoutAGap) {
    auto& env = this->store;
    env.putFile("home.kst", {kHeader});
    // A one-record file takes record 1 next; record 3 would leave records 1 and 2 as a gap, so it
    // is refused.
    EXPECT_FALSE(env.writer.writeSpan(kSpanA, 3).ok());
    EXPECT_EQ(env.bytesOf("home.kst").size(), kRecordSize);
}

TEST(RecordWriter, UnknownPointerNeverOverwritesTheHeader) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader, kSpanA});
    const auto before = env.bytesOf("home.kst");
    // The unknown number is not taken as a place in the file; nothing is written.
    EXPECT_FALSE(env.writer.writeSpan(kSpanB, kUnknownRecordNumber).ok());
    EXPECT_EQ(env.bytesOf("home.kst"), before);
}

TEST(RecordWriter, EverySaveIsOneWriteFollowedByAFlush) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader});
    // Counts are taken after putFile, so only the save's own calls count.
    const int writes = env.disk.fs.writeCount;
    const int syncs = env.disk.fs.syncCount;
    EXPECT_TRUE(env.writer.writeSpan(kSpanA, 1).ok());
    EXPECT_EQ(env.disk.fs.writeCount - writes, 1);
    EXPECT_EQ(env.disk.fs.syncCount - syncs, 1);
    // Every open is matched by a close.
    EXPECT_EQ(env.disk.fs.openCount, env.disk.fs.closeCount);
}

TEST(RecordWriter, FullDiskOrCutWriteFailsTheSaveAndKeepsEarlierRecords) {
    for (bool cut : {false, true}) {
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {kHeader, kSpanA});
        if (cut) {
            // The next write stops after 50 of its bytes.
            env.disk.fs.cutNextWriteAfter = 50;
        } else {
            // Room for 10 more bytes, fewer than one record.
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
    // Every step but the flush succeeds; the flush failing alone fails the save.
    env.disk.fs.failSyncOf = "/kestro/home.kst";
    EXPECT_FALSE(env.writer.writeSpan(kSpanA, 1).ok());
}

TEST(RecordWriter, PointerFailureShowsTheBoxAndGivesNoUsableRecordNumber) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader});
    // Opening the file fails, so the record count, and with it the next number, cannot be found.
    env.disk.fs.openFailures["/kestro/home.kst"] =
        FsStatus::failure(FsErrorKind::AccessDenied, "Access denied");
    EXPECT_EQ(env.writer.nextRecordNumber(), kUnknownRecordNumber);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    // The reason follows the advice on a new line.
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
    // Everything already written is put on the disk first, so only this save's own writes are at
    // risk.
    env.disk.fs.flushEverything();
    // At each call of the save, one disk loses all unflushed data, and one more disk for each
    // torn-write pattern keeps only some sectors.
    env.disk.fs.onCall = [&](int, DiskCall, const PowerCutFileSystem& atCut) {
        disks.push_back(atCut.cameBack(PowerLoss::Unflushed, 0));
        for (int pattern = 1; pattern <= atCut.tornVariants(); ++pattern) {
            disks.push_back(
                atCut.cameBack(PowerLoss::TornWrite, static_cast<std::uint64_t>(pattern)));
        }
    };
    // In env the save runs to its end; the cut disks are those onCall gathered on the way.
    EXPECT_TRUE(env.writer.writeSpan(record, recordNumber).ok());
    // Cleared before returning, since the hook refers to the local vector.
    env.disk.fs.onCall = nullptr;
    return disks;
}

long long secondsOf(const std::string& stamp) {
    const auto t = parseStamp(stamp);
    // An unparseable stamp gives -1, below every real time, so a garbled stamp fails the
    // lower-bound check.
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
        // Records 1 up to recordNumber - 1 are kSpanA, so the save lands at recordNumber. Record 4
        // covers bytes 416 to 519, so 512 falls 96 bytes into it.
        records.resize(static_cast<std::size_t>(row.recordNumber), kSpanA);
        if (row.overAnEarlierSave) {
            // The earlier save holds the slot only in the rows that rewrite.
            records.push_back(earlier);
        }
        env.putFile("home.kst", records);
        for (auto& disk : disksAfterCutsOf(env, later, row.recordNumber)) {
            env.disk.fs = std::move(disk);
            const auto found = env.recordsOf("home.kst");
            ASSERT_GE(found.size(), static_cast<std::size_t>(row.recordNumber)) << row.what;
            // The file may end before the record only when the save was an append; otherwise the
            // earlier save is lost.
            if (found.size() == static_cast<std::size_t>(row.recordNumber)) {
                EXPECT_FALSE(row.overAnEarlierSave) << row.what << ": the earlier save is lost";
                continue;
            }
            const ProfileRecord& r = found[static_cast<std::size_t>(row.recordNumber)];
            EXPECT_EQ(r.tag, later.tag) << row.what;
            EXPECT_EQ(r.startStamp, later.startStamp) << row.what;
            // The end stamp lies between the earlier and later saves and downloaded never exceeds
            // the later value: a span between the two, never a mix beyond them.
            EXPECT_GE(secondsOf(r.endStamp),
                      secondsOf(row.overAnEarlierSave ? earlier.endStamp : later.endStamp))
                << row.what << ": " << r.endStamp;
            EXPECT_LE(secondsOf(r.endStamp), secondsOf(later.endStamp)) << row.what;
            EXPECT_LE(r.downloaded(), later.downloaded()) << row.what;
        }
    }
}

// Where the end stamp lies across the boundary and changes on both sides of it, no order of the
// two parts keeps the span sound: the save goes through the journal, and a start after a cut
// anywhere in it finds the earlier save or the later one, whole, and no journal left.
TEST(RecordWriterPowerCut, StampAcrossABoundaryThatCannotStaySoundComesBackAsOneOfTheTwoSaves) {
    const char* start = "2024/12/31, 06:00:00 am";
    struct Row {
        const char* what;
        // The boundary lies in the end stamp: 14 after its year, 9 after its hour's first digit,
        // 4 before its am or pm.
        int recordNumber;
        const char* earlierEnd;
        const char* laterEnd;
    };
    const Row rows[] = {
        {"a new year", 14, "2024/12/31, 11:59:45 pm", "2025/01/01, 12:00:00 am"},
        {"midnight", 4, "2024/12/31, 11:59:45 pm", "2025/01/01, 12:00:00 am"},
        {"noon", 4, "2024/12/31, 11:59:45 am", "2024/12/31, 12:00:00 pm"},
        {"ten o'clock", 9, "2024/12/31, 09:59:45 am", "2024/12/31, 10:00:00 am"},
        {"one o'clock", 9, "2024/12/31, 12:59:45 pm", "2024/12/31, 01:00:00 pm"},
    };
    for (const Row& row : rows) {
        StoreEnv<PowerCutRoot> env;
        std::vector<ProfileRecord> records{kHeader};
        records.resize(static_cast<std::size_t>(row.recordNumber), kSpanA);
        const ProfileRecord earlier = span(start, row.earlierEnd, 359, 10, 1);
        const ProfileRecord later = span(start, row.laterEnd, 360, 12, 2);
        records.push_back(earlier);
        env.putFile("home.kst", records);
        // Counts cut disks whose record matched neither save before settle() ran.
        int mixedBeforeTheStart = 0;
        for (auto& disk : disksAfterCutsOf(env, later, row.recordNumber)) {
            env.disk.fs = std::move(disk);
            const auto atCut =
                env.recordsOf("home.kst").at(static_cast<std::size_t>(row.recordNumber));
            mixedBeforeTheStart += atCut != earlier && atCut != later;
            // settle() finishes or drops the left journal, as the program's start does.
            ASSERT_TRUE(env.writer.journalOfActiveFile().settle().ok()) << row.what;
            const ProfileRecord r =
                env.recordsOf("home.kst").at(static_cast<std::size_t>(row.recordNumber));
            EXPECT_TRUE(r == earlier || r == later) << row.what << ": " << r.endStamp;
            EXPECT_FALSE(env.exists("home.kst.journal")) << row.what;
        }
        // Without the journal's second step these cuts would have been left as they were found.
        EXPECT_GT(mixedBeforeTheStart, 0) << row.what;
    }
}

// A journal that is cut short, or that tells of a file or a save that is no longer there, is
// removed and changes nothing.
TEST(RecordJournal, ALeftJournalFinishesOnlyItsOwnSaveUnderWay) {
    const ProfileRecord old = span("2024/03/20, 09:00:00 am", "2024/03/20, 09:59:45 am", 59, 5, 1);
    const ProfileRecord next = span("2024/03/20, 09:00:00 am", "2024/03/20, 10:00:00 am", 60, 6, 1);
    const ProfileRecord later =
        span("2024/03/20, 09:00:00 am", "2024/03/20, 10:07:15 am", 67, 9, 3);
    const ProfileRecord otherHeader = header("2024/04/15", "2024/05/15", 15, 14);
    // The rows show the fields: record number 1, the header of the file it belongs to, the record
    // before the save and the record after it.
    JournalEntry entry{1, encodeRecord(kHeader), encodeRecord(old), encodeRecord(next)};
    std::vector<std::byte> whole = encodeJournal(entry);
    std::vector<std::byte> flipped = whole;
    // One byte flipped inside the journal, at offset 100.
    flipped[100] ^= std::byte{1};
    std::vector<std::byte> short_(whole.begin(), whole.end() - 1);
    struct Row {
        const char* what;
        std::vector<ProfileRecord> file;
        std::vector<std::byte> journal;
        ProfileRecord expected;
    };
    // The journal is applied only when the file's header matches and the record is still the old
    // one. A record already holding the new one stays as it is, and a cut or changed journal,
    // another header or a later save leave the record as found.
    const Row rows[] = {
        {"the save under way", {kHeader, old}, whole, next},
        {"the save already on the disk", {kHeader, next}, whole, next},
        {"a journal cut short", {kHeader, old}, short_, old},
        {"a journal with a changed byte", {kHeader, old}, flipped, old},
        {"the file of another period", {otherHeader, old}, whole, old},
        {"a later save", {kHeader, later}, whole, later},
    };
    for (const Row& row : rows) {
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", row.file);
        env.disk.fs.putFile(env.path("home.kst.journal"), row.journal);
        // Every row settles without error and leaves no journal.
        ASSERT_TRUE(env.writer.journalOfActiveFile().settle().ok()) << row.what;
        EXPECT_EQ(env.recordsOf("home.kst").at(1), row.expected) << row.what;
        EXPECT_FALSE(env.exists("home.kst.journal")) << row.what;
    }
}

// The start of the program finishes a save that a journal tells of before it reads the file.
TEST(RecordJournal, TheStartFinishesASaveUnderWay) {
    StoreEnv<MemoryRoot> env;
    const ProfileRecord old = span("2024/03/20, 09:00:00 am", "2024/03/20, 09:59:45 am", 59, 5, 1);
    const ProfileRecord next = span("2024/03/20, 09:00:00 am", "2024/03/20, 10:00:00 am", 60, 6, 1);
    RecordBytes mixed = encodeRecord(old);
    const RecordBytes nextBytes = encodeRecord(next);
    // The first 60 bytes come from the new save and the rest from the old one, as a torn save
    // leaves them.
    std::copy_n(nextBytes.begin(), 60, mixed.begin());
    env.putFile("home.kst", {kHeader, decodeRecord(mixed)});
    env.disk.fs.putFile(env.path("home.kst.journal"),
                        encodeJournal({1, encodeRecord(kHeader), encodeRecord(old), nextBytes}));
    // reload() settles the journal before it reads the header.
    env.period.reload();
    EXPECT_EQ(env.recordsOf("home.kst").at(1), next);
    EXPECT_FALSE(env.exists("home.kst.journal"));
}

}  // namespace
}  // namespace kestro::test
