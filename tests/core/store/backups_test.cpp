/*
 * Checks that moving the active profile file into its backups folder is a rename, never a copy.
 * The file takes the lowest free number, and when every numbered slot is taken the whole set first
 * moves into the next free numbered archive subfolder. Typed tests run each case once on an
 * in-memory root and once on a POSIX root through the same StoreEnv, whose dialogs record every
 * box and beep. Failure cases turn on in-memory fault hooks and check which boxes open, in what
 * order, and that the active file survives.
 */
#include "core/store/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/text/stored_texts.h"
#include "store_env.h"

namespace kestro::test {
namespace {

// The fourth argument is the ending day: the archive test reads it back through endingDay(). 15
// and 14 give a period from the 15th to the 14th.
const ProfileRecord kHeader = header("2024/03/15", "2024/04/15", 15, 14);
// Paired with kHeader it gives a two-record file, so a moved active file can be told from a
// one-record backup by its record count.
const ProfileRecord kSpan = span("2024/03/16, 10:00:50 am", "2024/03/16, 10:03:20 am", 3);

template <class Root>
class BackupsOnDisk : public ::testing::Test {
  protected:
    StoreEnv<Root> store;
};

using Disks = ::testing::Types<MemoryRoot, PosixRoot>;
TYPED_TEST_SUITE(BackupsOnDisk, Disks);

TYPED_TEST(BackupsOnDisk, FirstBackupCreatesTheFolderAndMovesTheFile) {
    auto& env = this->store;
    env.putFile("home.kst", {kHeader, kSpan});
    const auto before = env.bytesOf("home.kst");
    // The true argument says the header was valid. It decides only whether a missing file is told,
    // as the missing-file test shows.
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Moved);
    EXPECT_FALSE(env.exists("home.kst"));
    // Equal bytes show the file itself was moved. With no backups yet, slot 1 is the lowest free
    // number.
    EXPECT_EQ(env.bytesOf("home/1.kst"), before);
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TYPED_TEST(BackupsOnDisk, TakesTheFirstFreeNumber) {
    auto& env = this->store;
    // Slots 1, 3 and 4 taken leave 2 as the lowest free number, so the move fills the gap rather
    // than going past the highest.
    for (const char* taken : {"home/1.kst", "home/3.kst", "home/4.kst"}) {
        env.putFile(taken, {kHeader});
    }
    env.putFile("home.kst", {kHeader, kSpan});
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Moved);
    EXPECT_EQ(env.recordsOf("home/2.kst").size(), 2u);
    EXPECT_EQ(env.recordsOf("home/3.kst").size(), 1u);
}

TYPED_TEST(BackupsOnDisk, FullSetMovesIntoTheNextArchiveFolder) {
    auto& env = this->store;
    for (int k = 1; k <= kBackupSetSize; ++k) {
        // Each slot's header carries k as its ending day, so every archived file can be matched to
        // the slot it came from.
        env.putFile("home/" + std::to_string(k) + ".kst",
                    {header("2022/01/01", "2022/02/01", 1, static_cast<std::uint32_t>(k))});
    }
    // Archive folders 1 and 2 already exist, so the full set must go into folder 3.
    env.putFile("home/1/1.kst", {kHeader});
    env.putFile("home/2/1.kst", {kHeader});
    env.putFile("home.kst", {kHeader, kSpan});
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Moved);
    for (int k = 1; k <= kBackupSetSize; ++k) {
        const auto archived = env.recordsOf("home/3/" + std::to_string(k) + ".kst");
        ASSERT_EQ(archived.size(), 1u) << k;
        EXPECT_EQ(archived[0].endingDay(), static_cast<std::uint32_t>(k));
    }
    // With the set archived the slots start empty again: the active file lands in 1 and nothing is
    // in 2.
    EXPECT_EQ(env.recordsOf("home/1.kst").size(), 2u);
    EXPECT_FALSE(env.exists("home/2.kst"));
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

#if !defined(_WIN32)  // modes and umask are POSIX
// A backup is the personal file moved, never a copy: it keeps the mode the file had, private or
// shared by the user, whatever the umask, and so does a backup moved into an archive. The
// folders the move creates are private.
TEST(Backups, MovedFilesKeepTheirModeUnderEveryUmask) {
    for (const mode_t mask : {mode_t{000}, mode_t{022}}) {
        for (const int mode : {0600, 0640, 0644, 0400}) {
            SCOPED_TRACE(std::to_string(mode) + " under umask " + std::to_string(mask));
            StoreEnv<PosixRoot> env;
            // Set after the environment is built, so the umask applies to what the backup move
            // creates.
            const ScopedUmask scoped(mask);
            for (int k = 1; k <= kBackupSetSize; ++k) {
                env.putFile("home/" + std::to_string(k) + ".kst", {kHeader});
            }
            // Slot 5 gets the mode too, so home/1/5.kst shows that the mode survives the move into
            // the archive.
            ASSERT_EQ(::chmod(env.path("home/5.kst").c_str(), static_cast<mode_t>(mode)), 0);
            env.putFile("home.kst", {kHeader, kSpan});
            ASSERT_EQ(::chmod(env.path("home.kst").c_str(), static_cast<mode_t>(mode)), 0);
            EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Moved);
            EXPECT_EQ(permissionsOf(env.path("home/1.kst")), mode);
            EXPECT_EQ(permissionsOf(env.path("home/1/5.kst")), mode);
            EXPECT_EQ(permissionsOf(env.path("home/1")), 0700);
        }
    }
}
#endif

TYPED_TEST(BackupsOnDisk, MissingActiveFileIsToldOnlyWithAValidHeader) {
    auto& env = this->store;
    EXPECT_EQ(env.backups.moveActiveFileToBackups(false), BackupResult::NoActiveFile);
    EXPECT_TRUE(env.disk.fs.folderExists(env.path("home/")));
    EXPECT_TRUE(env.dialogs.boxes.empty());

    // With a valid header a missing file is an error worth one box and one beep.
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::NoActiveFile);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, texts::decode(texts::BackupMissingFile) + " home.kst " +
                                             texts::decode(texts::BackupMissingFileAdvice));
    EXPECT_EQ(env.dialogs.beeps, 1);
}

TEST(Backups, UncreatableBackupFolderEndsInTheRenameErrorAndKeepsTheFile) {
    StoreEnv<MemoryRoot> env;
    env.putFile("home.kst", {kHeader, kSpan});
    const auto before = env.bytesOf("home.kst");
    // Nothing can be created under the root, so the backups folder cannot be made and the move
    // ends in the rename error.
    env.disk.fs.readOnlyFolders.insert("/kestro");
    bool flagDuringBox = false;
    // Runs while the box is open and catches errorShowing() at that moment.
    env.dialogs.whileOpen = [&] { flagDuringBox = env.backups.errorShowing(); };
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Failed);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, texts::decode(texts::BackupRenameError) +
                                             "/kestro/home.kst" +
                                             texts::decode(texts::BackupRenameAdvice));
    EXPECT_EQ(env.bytesOf("home.kst"), before);
    EXPECT_TRUE(flagDuringBox);
    EXPECT_FALSE(env.backups.errorShowing());
}

TEST(Backups, ArchiveFolderRefusedShowsTheFolderErrorThenTheRenameError) {
    StoreEnv<MemoryRoot> env;
    for (int k = 1; k <= kBackupSetSize; ++k) {
        env.putFile("home/" + std::to_string(k) + ".kst", {kHeader});
    }
    env.putFile("home.kst", {kHeader, kSpan});
    // Only the archive folder is refused: the folder box comes first, then the move itself fails
    // with the rename box.
    env.disk.fs.refuseCreateFolder.insert("/kestro/home/1");
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Failed);
    ASSERT_EQ(env.dialogs.boxes.size(), 2u);
    EXPECT_EQ(env.dialogs.boxes[0].text, texts::decode(texts::BackupFolderError) +
                                             " /kestro/home/ " +
                                             texts::decode(texts::BackupFolderAdvice));
    EXPECT_EQ(env.dialogs.boxes[1].text.rfind(texts::decode(texts::BackupRenameError), 0), 0u);
    EXPECT_TRUE(env.exists("home.kst"));
}

TEST(Backups, LastArchiveMoveRefusedShowsTheArchiveError) {
    StoreEnv<MemoryRoot> env;
    for (int k = 1; k <= kBackupSetSize; ++k) {
        env.putFile("home/" + std::to_string(k) + ".kst", {kHeader});
    }
    env.putFile("home.kst", {kHeader, kSpan});
    // Only the move of home/24.kst into the archive is refused.
    env.disk.fs.refuseRename = [](const std::string& from, const std::string&) {
        return from == "/kestro/home/24.kst";
    };
    // An archive move that fails still lets the active file move, so the result is Moved with a
    // single archive box.
    EXPECT_EQ(env.backups.moveActiveFileToBackups(true), BackupResult::Moved);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, texts::decode(texts::BackupArchiveError) +
                                             " /kestro/home/ " +
                                             texts::decode(texts::BackupArchiveAdvice));
    EXPECT_EQ(env.recordsOf("home/1.kst").size(), 2u);
}

}  // namespace
}  // namespace kestro::test
