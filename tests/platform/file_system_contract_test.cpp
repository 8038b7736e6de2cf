// The file system contract over the in-memory fake and the POSIX backend on real folders; and
// what only the POSIX backend promises: the modes of what it creates.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_system_contract.h"
#include "platform/posix/posix_file_system.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

struct PosixDisk {
    TempFolder folder;
    posix::PosixFileSystem fs;
    std::string root = folder.path().string();
    void makeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }
    void makeHidden(const std::string&) {}  // a name that starts with a dot is hidden here
};

using Disks = ::testing::Types<MemoryDisk, PosixDisk>;
INSTANTIATE_TYPED_TEST_SUITE_P(FileSystemContract, FileSystemContract, Disks);

// What the program creates holds when the user was online: private to the user whatever the
// umask. What the user made keeps its mode.
class PosixFileSystemModes : public ::testing::TestWithParam<mode_t> {};

TEST_P(PosixFileSystemModes, NewFilesAndFoldersArePrivateAndExistingOnesKeepTheirMode) {
    TempFolder temp;
    const std::string root = temp.path().string();
    ASSERT_EQ(::mkdir((root + "/shared").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root + "/shared").c_str(), 0755), 0);
    writeFile(root + "/shared/old.kst", "made by the user");
    ASSERT_EQ(::chmod((root + "/shared/old.kst").c_str(), 0644), 0);

    ScopedUmask mask(GetParam());
    posix::PosixFileSystem fs;
    const std::string folder = root + "/data/qor-kestro";
    ASSERT_TRUE(fs.createFolders(folder + "/Backup").ok());
    for (const std::string& created : {root + "/data", folder, folder + "/Backup"}) {
        EXPECT_EQ(permissionsOf(created), 0700) << created;
    }
    FsStatus status;
    auto file = fs.open(folder + "/up.kst", OpenMode::CreateReadWrite, status);
    ASSERT_TRUE(file) << status.message;
    ASSERT_TRUE(file->writeAt(0, bytes("record")).ok());
    ASSERT_TRUE(file->close().ok());
    EXPECT_EQ(permissionsOf(folder + "/up.kst"), 0600);
    // A backup is the personal file moved: it stays private.
    ASSERT_TRUE(fs.renameNoReplace(folder + "/up.kst", folder + "/Backup/up.001").ok());
    EXPECT_EQ(permissionsOf(folder + "/Backup/up.001"), 0600);

    ASSERT_TRUE(fs.createFolders(root + "/shared/inner").ok());
    EXPECT_EQ(permissionsOf(root + "/shared"), 0755);
    EXPECT_EQ(permissionsOf(root + "/shared/inner"), 0700);
    auto old = fs.open(root + "/shared/old.kst", OpenMode::CreateReadWrite, status);
    ASSERT_TRUE(old) << status.message;
    ASSERT_TRUE(old->writeAt(16, bytes(", added to")).ok());
    ASSERT_TRUE(old->close().ok());
    EXPECT_EQ(permissionsOf(root + "/shared/old.kst"), 0644);
}

// A file written for another program (the node exporter, running as a user of its own) is
// readable by every user whatever the umask; one that is there keeps its mode and its bytes.
TEST_P(PosixFileSystemModes, FilesForReadersAreReadableByEveryUser) {
    TempFolder temp;
    const std::string root = temp.path().string();
    writeFile(root + "/kept.prom", "kept");
    ASSERT_EQ(::chmod((root + "/kept.prom").c_str(), 0600), 0);

    ScopedUmask mask(GetParam() | 077);
    posix::PosixFileSystem fs;
    FsStatus status;
    auto file = fs.open(root + "/new.prom", OpenMode::CreateForReaders, status);
    ASSERT_TRUE(file) << status.message;
    ASSERT_TRUE(file->writeAt(0, bytes("a 1\n")).ok());
    ASSERT_TRUE(file->close().ok());
    EXPECT_EQ(permissionsOf(root + "/new.prom"), 0644);

    auto kept = fs.open(root + "/kept.prom", OpenMode::CreateForReaders, status);
    ASSERT_TRUE(kept) << status.message;
    ASSERT_TRUE(kept->close().ok());
    EXPECT_EQ(permissionsOf(root + "/kept.prom"), 0600);
    EXPECT_EQ(readFile(root + "/kept.prom"), "kept");

    EXPECT_FALSE(fs.open(root, OpenMode::CreateForReaders, status));
    EXPECT_NE(status.kind, FsErrorKind::None) << "a folder is no file";
}

INSTANTIATE_TEST_SUITE_P(Umasks, PosixFileSystemModes, ::testing::Values(022, 000, 002),
                         [](const auto& row) {
                             return "Umask0" + std::to_string(row.param >> 3 & 7) +
                                    std::to_string(row.param & 7);
                         });

}  // namespace
}  // namespace kestro::test
