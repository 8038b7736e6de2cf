/*
 * Exercises BillingPeriod. reload() reads the active file's header into TrackerState and the
 * view's period line. isTodayInPeriod() checks the clock's day against the starting and ending
 * days. startNewPeriodIfDue() rolls over by moving the old file into the backups and putting a
 * one-header file in its place. StoreEnv wires clock, dialogs, view and file system together, so
 * each test sets the clock and faults, then reads state, boxes and files. Failure, restart and
 * crash cases show that a failed or interrupted rollover keeps the old file whole, is retried at
 * save seconds and leaves no temporary file.
 */
#include "core/store/billing_period.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/text/stored_texts.h"
#include "store_env.h"

namespace kestro::test {
namespace {

const ProfileRecord kSpan = span("2024/12/10, 10:00:50 am", "2024/12/10, 10:03:20 am", 3, 10, 20);

// Decoded text that opens the period line of a valid header.
std::string prefix() {
    return texts::decode(texts::PeriodLabelPrefix);
}

TEST(BillingPeriod, TodayInPeriod) {
    struct Row {
        std::uint32_t s, e;
        int day;
        bool in;
    };
    // s and e are the starting and ending days, day is the clock's day of month. When s is below
    // e, day must lie in s..e: 10-20 takes 10 and 20 but not 9 or 21. When s is above e the period
    // wraps the month end: 25-5 takes 25 and 5 but not 6 or 24, and 15-14 takes 1, 14, 15 and 31.
    const Row rows[] = {
        {1, 31, 1, true},   {1, 31, 31, true},   {10, 20, 9, false}, {10, 20, 10, true},
        {10, 20, 20, true}, {10, 20, 21, false}, {15, 14, 1, true},  {15, 14, 14, true},
        {15, 14, 15, true}, {15, 14, 31, true},  {25, 5, 6, false},  {25, 5, 24, false},
        {25, 5, 25, true},  {25, 5, 5, true},    {7, 7, 7, false},   {7, 7, 8, false},
    };
    for (const Row& r : rows) {
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {header("2024/03/01", "2024/04/15", r.s, r.e)});
        // Only the day changes between rows; year, month and time stay fixed.
        env.clock.set({2024, 3, r.day, 12, 0, 0});
        EXPECT_EQ(env.period.isTodayInPeriod(), r.in) << r.s << "-" << r.e << " day " << r.day;
    }
}

TEST(BillingPeriod, ValidHeaderSetsTheStateAndThePeriodLine) {
    StoreEnv<PosixRoot> env;
    env.putFile("home.kst", {header("2024/03/15", "2024/04/15", 15, 14), kSpan, kSpan});
    // An open span is set before reloading so that the reset reload() performs can be seen.
    env.state.spanOpen = true;
    env.state.spanMinutes = 42;
    env.period.reload();
    EXPECT_TRUE(env.state.headerValid);
    EXPECT_TRUE(env.state.inPeriod);
    // Header plus two spans, so the next span goes to record 3.
    EXPECT_EQ(env.state.spanRecord, 3);
    EXPECT_EQ(env.state.nextPeriodDate, "2024/04/15");
    // Month and day come from the header's creation date.
    EXPECT_EQ(env.state.createdMonth, 3);
    EXPECT_EQ(env.state.createdDay, 15);
    EXPECT_FALSE(env.state.spanOpen);
    EXPECT_EQ(env.state.spanMinutes, 0);
    EXPECT_EQ(env.state.pointerStep, 1);
    EXPECT_EQ(env.view.periodLine, prefix() + " 15 to 14 - home -");
    ASSERT_EQ(env.view.refreshed.size(), 1u);
    // One refresh, of the profile's backups folder under the root.
    EXPECT_EQ(env.view.refreshed[0], env.disk.root + "home/");
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST(BillingPeriod, AReloadOpensTheFileOnceForAllItReads) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/03/15", "2024/04/15", 15, 14), kSpan, kSpan});
    // Counted from here so the opens made by putFile are left out.
    const int opensBefore = env.disk.fs.openCount;
    env.period.reload();
    ASSERT_TRUE(env.state.headerValid);
    EXPECT_EQ(env.state.spanRecord, 3);
    EXPECT_EQ(env.state.createdDay, 15);
    EXPECT_EQ(env.disk.fs.openCount - opensBefore, 1)
        << "the header, the period, the creation date and the record count come from one read";
}

TEST(BillingPeriod, BadDaysShowTheirErrorAndRecordNothing) {
    struct Row {
        std::uint32_t s, e;
        const char* firstPiece;
        std::string line;
    };
    const std::string bad = texts::decode(texts::BadFilePeriodLine);
    // Start days 0 and the all-ones value fail, as do end days 32 and 0. A bad start keeps " to
    // <end> - home -" after the error text; a bad end leaves the error text alone. The box opens
    // with the text for whichever day is bad.
    const Row rows[] = {
        {0, 20, "start", bad + " to 20 - home -"},
        {4294967295u, 20, "start", bad + " to 20 - home -"},
        {10, 32, "end", bad},
        {10, 0, "end", bad},
    };
    for (const Row& r : rows) {
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {header("2024/03/15", "2024/04/15", r.s, r.e)});
        env.period.reload();
        EXPECT_FALSE(env.state.headerValid);
        EXPECT_EQ(env.view.periodLine, r.line);
        ASSERT_EQ(env.dialogs.boxes.size(), 1u);
        const std::string first = std::string(r.firstPiece) == "start"
                                      ? texts::decode(texts::StartingDayError)
                                      : texts::decode(texts::EndingDayError);
        EXPECT_EQ(env.dialogs.boxes[0].text,
                  first + " " + texts::decode(texts::DayErrorExplanation) + " home.kst " +
                      texts::decode(texts::DayErrorAdvice));
    }
}

TEST(BillingPeriod, NoFileOrWrongTagIsSilent) {
    for (bool present : {false, true}) {
        StoreEnv<MemoryRoot> env;
        if (present) {
            ProfileRecord h = header("2024/03/15", "2024/04/15", 15, 14);
            // The tag differs only by a trailing space, and the tag must match exactly, so the
            // file counts as absent.
            h.tag = "[UserProfile] ";
            env.putFile("home.kst", {h});
        }
        env.period.reload();
        EXPECT_FALSE(env.state.headerValid);
        EXPECT_EQ(env.view.periodLine, texts::decode(texts::NoFilePeriodLine));
        EXPECT_TRUE(env.dialogs.boxes.empty());
        EXPECT_EQ(env.dialogs.beeps, 0);
    }
}

TEST(BillingPeriod, ClockBeforeCreationWarnsButKeepsRecordingAndDoesNotRollOver) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/12/15", "2025/01/15", 15, 14)});
    // The clock reads day 10, five days before the header's creation day.
    env.clock.set({2024, 12, 10, 8, 0, 0});
    env.period.reload();
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    // A warning, not an error box.
    EXPECT_FALSE(env.dialogs.boxes[0].error);
    EXPECT_EQ(env.dialogs.boxes[0].text,
              texts::decode(texts::DateWarningA) + " " + texts::decode(texts::DateWarningB));
    EXPECT_TRUE(env.state.headerValid);
    // Recording goes on, but no rollover happens: the file keeps its one record and no backup
    // appears.
    env.period.startNewPeriodIfDue();
    EXPECT_EQ(env.recordsOf("home.kst").size(), 1u);
    EXPECT_FALSE(env.exists("home/1.kst"));
}

TEST(BillingPeriod, UnreadableCreationDateBlocksTheRollover) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/03/1x", "2024/04/15", 15, 14)});
    // The clock is past the rollover date, so only the unreadable creation date holds the rollover
    // back.
    env.clock.set({2024, 5, 1, 8, 0, 0});
    env.period.reload();
    EXPECT_EQ(env.state.createdMonth, 255);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, texts::decode(texts::HeaderDateUnreadable) + " home.kst" +
                                             texts::decode(texts::HeaderDateAdvice));
    env.period.startNewPeriodIfDue();
    EXPECT_FALSE(env.exists("home/1.kst"));
}

template <class Root>
class RolloverOnDisk : public ::testing::Test {
  protected:
    StoreEnv<Root> store;
};

using Disks = ::testing::Types<MemoryRoot, PosixRoot>;
TYPED_TEST_SUITE(RolloverOnDisk, Disks);

TYPED_TEST(RolloverOnDisk, DueDateMovesTheOldFileAndStartsAFreshOne) {
    auto& env = this->store;
    env.putFile("home.kst", {header("2024/11/15", "2024/12/15", 15, 14), kSpan, kSpan});
    const auto old = env.bytesOf("home.kst");
    // Five seconds into the rollover date itself.
    env.clock.set({2024, 12, 15, 0, 0, 5});
    env.period.reload();
    // Opened after reload(), so the rollover itself must close it.
    env.state.spanOpen = true;

    env.period.startNewPeriodIfDue();

    EXPECT_EQ(env.bytesOf("home/1.kst"), old);
    const auto fresh = env.recordsOf("home.kst");
    ASSERT_EQ(fresh.size(), 1u);
    // The fresh header starts on the rollover day, its next date one month on, with the same days.
    EXPECT_EQ(fresh[0], header("2024/12/15", "2025/01/15", 15, 14));
    EXPECT_FALSE(env.exists("home.kst.new"));
    // Only the header is in the file, so the next span is record 1.
    EXPECT_EQ(env.state.spanRecord, 1);
    EXPECT_FALSE(env.state.spanOpen);
    EXPECT_EQ(env.state.nextPeriodDate, "2025/01/15");
    EXPECT_EQ(env.view.statusLine, texts::decode(texts::NewPeriodStatus));
    EXPECT_EQ(env.view.periodLine,
              texts::decode(texts::PeriodLabelPrefixAfterRollover) + " 15 to 14 - home - ");
    EXPECT_TRUE(env.dialogs.boxes.empty());

    env.period.startNewPeriodIfDue();  // the next tick: nothing more is due
    EXPECT_FALSE(env.exists("home/2.kst"));
}

TEST(BillingPeriod, LongPauseStartsOnePeriodDatedFromTheCurrentMonth) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/02/15", "2024/03/15", 15, 14), kSpan});
    // Months past the rollover date: the file is rolled once, not once for each missed period.
    env.clock.set({2024, 6, 20, 9, 0, 0});
    env.period.reload();
    env.period.startNewPeriodIfDue();
    // The new rollover date is the 15th of the month after the clock's, not a date counted on from
    // the old one.
    EXPECT_EQ(env.recordsOf("home.kst").at(0).rolloverDate, "2024/07/15");
    EXPECT_TRUE(env.exists("home/1.kst"));
    EXPECT_FALSE(env.exists("home/2.kst"));
}

// A rollover that fails keeps the old file whole, says why on the status line and in one box,
// and is tried again at each save second until the failure passes.
TEST(BillingPeriod, FailedRolloverIsTriedAgainAtEverySaveSecondUntilItWorks) {
    struct Row {
        const char* what;
        std::function<void(MemoryFileSystem&)> fail;
        std::string reason;
    };
    // Three faults: the old file's rename refused, a capacity equal to what is used so that any
    // new byte fails, and a read-only root.
    const Row rows[] = {
        {"the old file cannot be moved",
         [](MemoryFileSystem& fs) {
             fs.refuseRename = [](const std::string& from, const std::string&) {
                 return from == "/kestro/home.kst";
             };
         },
         "Access denied"},
        {"the disk is full", [](MemoryFileSystem& fs) { fs.capacity = fs.usedBytes(); },
         "Disk full"},
        {"the folder is read-only",
         [](MemoryFileSystem& fs) { fs.readOnlyFolders.insert("/kestro"); }, "Access denied"},
    };
    for (const Row& row : rows) {
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {header("2024/11/15", "2024/12/15", 15, 14), kSpan});
        const auto old = env.bytesOf("home.kst");
        // One day past the rollover date, at second 0.
        env.clock.set({2024, 12, 16, 9, 0, 0});
        env.period.reload();
        row.fail(env.disk.fs);
        std::vector<int> triedAt;
        // Forty one-second ticks, from second 0 through 39.
        for (int tick = 0; tick < 40; ++tick) {
            // Each try tells its time on the status line.
            const std::string before = env.view.statusLine;
            env.period.startNewPeriodIfDue();
            if (env.view.statusLine != before) {
                triedAt.push_back(env.clock.now().second);
            }
            env.clock.advanceSeconds(1);
        }
        // Tries only at seconds 0, 15 and 30 of the forty: the rollover is tried at save seconds,
        // not at every tick.
        EXPECT_EQ(triedAt, (std::vector<int>{0, 15, 30})) << row.what;
        EXPECT_EQ(env.bytesOf("home.kst"), old) << row.what;
        EXPECT_FALSE(env.exists("home.kst.new")) << row.what;
        EXPECT_EQ(env.dialogs.boxes.size(), 1u) << row.what << ": one box, not one a try";
        EXPECT_EQ(env.view.statusLine, texts::decode(texts::RolloverRetryStatus) + " home.kst - " +
                                           row.reason + ". 09:00:30 am")
            << row.what;
        EXPECT_TRUE(env.state.headerValid) << row.what << ": spans go on into the old file";
        EXPECT_EQ(env.state.spanRecord, 2) << row.what;

        // The failure passes: the next save second starts the new period.
        env.disk.fs.refuseRename = nullptr;
        env.disk.fs.capacity.reset();
        env.disk.fs.readOnlyFolders.clear();
        // Second 44 is no save second, so the first call does nothing. One second later, at 45,
        // the rollover goes through.
        env.clock.set({2024, 12, 16, 9, 0, 44});
        env.period.startNewPeriodIfDue();
        EXPECT_FALSE(env.exists("home/1.kst")) << row.what << ": not before the save second";
        env.clock.advanceSeconds(1);
        env.period.startNewPeriodIfDue();
        EXPECT_EQ(env.bytesOf("home/1.kst"), old) << row.what;
        // The new header is dated the day the rollover went through, while the next rollover date
        // stays where it was due.
        EXPECT_EQ(env.recordsOf("home.kst"),
                  std::vector<ProfileRecord>{header("2024/12/16", "2025/01/15", 15, 14)})
            << row.what;
        EXPECT_EQ(env.view.statusLine, texts::decode(texts::NewPeriodStatus)) << row.what;
        EXPECT_EQ(env.dialogs.boxes.size(), 1u) << row.what;
    }
}

// The old file went into the backups but the new one could not take its name: the next save
// second gives it the name, and the period that began keeps its first day.
TEST(BillingPeriod, RolloverStoppedAfterTheOldFileMovedIsFinishedAtTheNextSaveSecond) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/11/15", "2024/12/15", 15, 14), kSpan});
    const auto old = env.bytesOf("home.kst");
    // Ten seconds before midnight, so the retry falls on the next day.
    env.clock.set({2024, 12, 16, 23, 59, 50});
    env.period.reload();
    // The old file's move succeeds; only the rename of the new file into place is refused, leaving
    // no active file.
    env.disk.fs.refuseRename = [](const std::string& from, const std::string&) {
        return from == "/kestro/home.kst.new";
    };
    env.period.startNewPeriodIfDue();
    ASSERT_EQ(env.bytesOf("home/1.kst"), old);
    ASSERT_FALSE(env.exists("home.kst"));
    EXPECT_EQ(env.view.statusLine.find(texts::decode(texts::RolloverRetryStatus)), 0u);

    env.disk.fs.refuseRename = nullptr;
    // Midnight, second 0, is a save second.
    env.clock.set({2024, 12, 17, 0, 0, 0});
    env.period.startNewPeriodIfDue();
    EXPECT_EQ(env.bytesOf("home/1.kst"), old);
    EXPECT_FALSE(env.exists("home/2.kst"));
    EXPECT_FALSE(env.exists("home.kst.new"));
    // The header keeps the day the rollover began, not the day it was finished.
    EXPECT_EQ(env.recordsOf("home.kst"),
              std::vector<ProfileRecord>{header("2024/12/16", "2025/01/15", 15, 14)});
    EXPECT_TRUE(env.state.headerValid);
    EXPECT_EQ(env.view.statusLine, texts::decode(texts::NewPeriodStatus));
}

TEST(BillingPeriod, NestedTicksUnderAnErrorBoxNeitherBackUpNorWriteTwice) {
    StoreEnv<MemoryRoot> env;
    // A full set of backups, so the move needs an archive folder.
    for (int k = 1; k <= kBackupSetSize; ++k) {
        env.putFile("home/" + std::to_string(k) + ".kst",
                    {header("2023/01/01", "2023/02/01", 1, 31)});
    }
    env.putFile("home.kst", {header("2024/11/15", "2024/12/15", 15, 14), kSpan});
    env.clock.set({2024, 12, 15, 9, 0, 0});
    env.period.reload();
    // The archive folder cannot be made: an error box opens inside the backup, and the
    // once-a-second timer keeps ticking under it.
    env.disk.fs.refuseCreateFolder.insert("/kestro/home/1");
    int nested = 0;
    // Each box runs one nested tick. That tick must neither write nor change the disk, since a
    // rollover is already under way beneath it.
    env.dialogs.whileOpen = [&] {
        ++nested;
        const int writes = env.disk.fs.writeCount;
        const int mutations = env.disk.fs.mutationCount;
        env.period.startNewPeriodIfDue();
        EXPECT_EQ(env.disk.fs.writeCount, writes);
        EXPECT_EQ(env.disk.fs.mutationCount, mutations);
    };
    env.period.startNewPeriodIfDue();
    EXPECT_EQ(nested, 2);  // the folder error, then the rename error
    EXPECT_EQ(env.recordsOf("home.kst").size(), 2u) << "the old file keeps its spans";
    EXPECT_EQ(env.recordsOf("home.kst").at(0).creationDate, "2024/11/15");
}

// The machine stops at every possible point of the rollover; after the restart the program
// finds either the old file untouched (and rolls over again) or the old file in the backups
// and the new one in place. Never a mixed or missing file, never a lost span.
TEST(BillingPeriod, CrashAtAnyPointOfTheRolloverLosesNothing) {
    const ProfileRecord oldHeader = header("2024/11/15", "2024/12/15", 15, 14);
    const ProfileRecord newHeader = header("2024/12/15", "2025/01/15", 15, 14);
    bool completedWithoutCrash = false;
    // Raises the crash point by one each run until a run gets through every mutation; 50 bounds
    // the loop.
    for (int crashAt = 0; !completedWithoutCrash; ++crashAt) {
        ASSERT_LT(crashAt, 50);
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {oldHeader, kSpan, kSpan});
        const auto old = env.bytesOf("home.kst");
        env.clock.set({2024, 12, 15, 0, 0, 1});
        env.period.reload();
        // Counted from zero here so crashAt counts only the rollover's own mutations.
        env.disk.fs.mutationCount = 0;
        env.disk.fs.crashBeforeMutation = crashAt;
        try {
            env.period.startNewPeriodIfDue();
            completedWithoutCrash = true;
        } catch (const SimulatedCrash&) {
        }
        // Restart: a new program over the same disk.
        StoreContext ctx{env.disk.fs, env.clock, env.dialogs, env.view, env.location};
        TrackerState state;
        RecordWriter writer(ctx);
        Backups backups(ctx);
        BillingPeriod period(ctx, state, writer, backups);
        period.reload();
        period.startNewPeriodIfDue();

        // Whatever the crash point, the old file ends up in slot 1 once, and the active file holds
        // only the new header.
        EXPECT_EQ(env.bytesOf("home/1.kst"), old) << "crash before mutation " << crashAt;
        EXPECT_EQ(env.recordsOf("home.kst"), std::vector<ProfileRecord>{newHeader})
            << "crash before mutation " << crashAt;
        EXPECT_FALSE(env.exists("home.kst.new"));
        EXPECT_FALSE(env.exists("home/2.kst"));
    }
}

// A power cut while a new file was being made can leave its temporary file without a whole
// header on the disk; the next start drops it rather than making it the personal file.
TEST(BillingPeriod, NewFileCutBeforeItsHeaderWasOnDiskIsDropped) {
    const RecordBytes whole = encodeRecord(header("2024/12/15", "2025/01/15", 15, 14));
    struct Row {
        const char* what;
        std::size_t headerBytes;  // how much of the header reached the disk
        bool becomesThePersonalFile;
    };
    const Row rows[] = {
        {"an empty file", 0, false},
        {"half a header", kRecordSize / 2, false},
        {"a whole header", kRecordSize, true},
    };
    for (const Row& row : rows) {
        StoreEnv<MemoryRoot> env;
        // Only the temporary file exists, holding the first headerBytes bytes of a whole header.
        env.disk.fs.putFile(env.path("home.kst.new"),
                            {whole.begin(), whole.begin() + static_cast<long>(row.headerBytes)});
        env.clock.set({2024, 12, 15, 9, 0, 0});
        env.period.reload();
        // reload() removes the temporary file in every row; only a whole header makes it the
        // active file.
        EXPECT_FALSE(env.exists("home.kst.new")) << row.what;
        EXPECT_EQ(env.exists("home.kst"), row.becomesThePersonalFile) << row.what;
        EXPECT_EQ(env.state.headerValid, row.becomesThePersonalFile) << row.what;
    }
}

// A file read for the first time whose end cannot be found keeps its period, and no span record
// gets a number until the file can be read: a box tells it.
TEST(BillingPeriod, UnknownEndOfFileLeavesTheSpanWithoutARecordNumber) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/03/15", "2024/04/15", 15, 14), kSpan});
    // Finding the file's size fails, so the end of the file, and with it the next record number,
    // is unknown.
    env.disk.fs.failSize = FsStatus::failure(FsErrorKind::Other, "Input/output error");
    env.period.reload();
    EXPECT_TRUE(env.state.headerValid);
    EXPECT_EQ(env.state.spanRecord, kUnknownRecordNumber);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find("Input/output error"), std::string::npos);
    const auto before = env.bytesOf("home.kst");
    // writeSpan refuses the unknown number rather than picking a place for the span.
    EXPECT_FALSE(env.writer.writeSpan(kSpan, env.state.spanRecord).ok());
    EXPECT_EQ(env.bytesOf("home.kst"), before) << "a span could otherwise land on an earlier one";
}

// Reading the header needs no write access: a folder remounted read-only still has its file.
TEST(BillingPeriod, HeaderIsReadWithoutWriteAccess) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {header("2024/03/15", "2024/04/15", 15, 14), kSpan});
    // Only opening for writing fails; reload() still reads the header and counts two records.
    env.disk.fs.writeOpenFailures[env.path("home.kst")] =
        FsStatus::failure(FsErrorKind::AccessDenied, "Read-only file system");
    env.period.reload();
    EXPECT_TRUE(env.state.headerValid);
    EXPECT_EQ(env.state.spanRecord, 2);
    EXPECT_EQ(env.view.periodLine, prefix() + " 15 to 14 - home -");
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

// A header that was good a moment ago and cannot be read now for a passing reason keeps what was
// known; a file that is gone or too short for a header is no personal file.
TEST(BillingPeriod, PassingReadFailureKeepsTheKnownHeader) {
    struct Row {
        const char* name;
        std::function<void(StoreEnv<MemoryRoot>&)> fault;
        bool keeps;
        std::string status;
    };
    // Prefix the status line shows for a passing read failure, before the reason and the time.
    const std::string reading = texts::decode(texts::ReadRetryStatus) + " home.kst - ";
    const Row rows[] = {
        {"input/output error",
         [](auto& env) {
             env.disk.fs.failReads = FsStatus::failure(FsErrorKind::Other, "Input/output error");
         },
         true, reading + "Input/output error. 10:00:00 am"},
        {"read access taken away",
         [](auto& env) {
             env.disk.fs.readOpenFailures[env.path("home.kst")] =
                 FsStatus::failure(FsErrorKind::AccessDenied, "Permission denied");
         },
         true, reading + "Permission denied. 10:00:00 am"},
        {"gone", [](auto& env) { env.disk.fs.files.erase(env.path("home.kst")); }, false, ""},
        {"a folder in its place",
         [](auto& env) {
             env.disk.fs.files.erase(env.path("home.kst"));
             env.disk.fs.folders.insert(env.path("home.kst"));
         },
         false, ""},
        {"shorter than a header",
         [](auto& env) { env.disk.fs.files[env.path("home.kst")].resize(50); }, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StoreEnv<MemoryRoot> env;
        env.putFile("home.kst", {header("2024/03/15", "2024/04/15", 15, 14), kSpan});
        // The first reload succeeds, so there is a known header to keep.
        env.period.reload();
        ASSERT_TRUE(env.state.headerValid);
        r.fault(env);
        env.period.reload();
        EXPECT_EQ(env.state.headerValid, r.keeps);
        EXPECT_EQ(env.view.statusLine, r.status);
        // No row opens a box: a kept header reports on the status line, a lost one on the period
        // line.
        EXPECT_TRUE(env.dialogs.boxes.empty());
        if (r.keeps) {
            EXPECT_TRUE(env.state.inPeriod);
            EXPECT_EQ(env.state.nextPeriodDate, "2024/04/15");
            // The header is kept, but the next record number stays unknown until a read succeeds.
            EXPECT_EQ(env.state.spanRecord, kUnknownRecordNumber);
            EXPECT_EQ(env.view.periodLine, prefix() + " 15 to 14 - home -");
            EXPECT_FALSE(env.period.headerUnreadable());
        } else {
            EXPECT_EQ(env.view.periodLine, texts::decode(texts::NoFilePeriodLine));
        }
    }
}

}  // namespace
}  // namespace kestro::test
