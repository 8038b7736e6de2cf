/*
 * Typed gtest suite in which every test builds files below a disk's root through the FileSystem
 * port, then checks the status kinds and bytes that come back. The fixture holds one disk of the
 * parameter type and reaches its fs only through the port. It builds paths with at(), so each test
 * is written once with '/' and runs in the platform's own path form. put(), content() and
 * listing() wrap open, write, read and listFolder, so a test can state whole file contents and
 * sorted folder entries in one call. MemoryDisk is the disk type that puts the in-memory fake
 * under the same tests.
 */
#pragma once
// One contract for every file system: the in-memory fake the store's tests use and each
// platform's backend on real folders behave alike, so a store test on the fake holds on a disk.
// A platform's suite instantiates it with its disks:
//     INSTANTIATE_TYPED_TEST_SUITE_P(FileSystemContract, FileSystemContract, Disks);
// A disk has `fs`, a `root` folder, and makes a file read-only or hidden the platform's way.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/file_system.h"
#include "memory_file_system.h"

namespace kestro::test {

// Each test gets a fresh fake, since the fixture owns its disk by value. The constructor makes the
// root with its parents, so every path from at() has a folder to land in.
struct MemoryDisk {
    MemoryFileSystem fs;
    std::string root = "/home/user/data";
    MemoryDisk() { fs.createFolders(root); }
    // In the fake, a path in specialFiles is listed with special attributes, which the listing
    // test expects of a read-only file.
    void makeReadOnly(const std::string& path) { fs.specialFiles.insert(path); }
    void makeHidden(const std::string&) {}  // a name that starts with a dot is hidden here
};

// Copies each char to one byte with no encoding, so the vector is exactly as long as the text.
// text() is the inverse, and embedded zero bytes survive both ways.
inline std::vector<std::byte> bytes(std::string_view text) {
    std::vector<std::byte> out(text.size());
    std::transform(text.begin(), text.end(), out.begin(), [](char c) { return std::byte(c); });
    return out;
}

inline std::string text(const std::vector<std::byte>& data) {
    std::string out(data.size(), '\0');
    std::transform(data.begin(), data.end(), out.begin(), [](std::byte b) { return char(b); });
    return out;
}

// Loops over these three modes hold each of them to the same rule.
inline const OpenMode kEveryMode[] = {OpenMode::Read, OpenMode::ReadWrite,
                                      OpenMode::CreateReadWrite};

template <class T>
class FileSystemContract : public ::testing::Test {
  protected:
    // gtest builds a new fixture per test, so each test starts from a fresh disk.
    T disk;
    // Returns the backend as the port, so the tests call only what FileSystem declares.
    FileSystem& fs() { return disk.fs; }
    // A path below the disk's root in the platform's own form: '/' in `name` separates folders.
    std::string at(const std::string& name) {
        // The separator is appended right after the root, so the replacement starts there and
        // leaves the root's own form untouched. With root "/home/user/data" and '/', the name
        // "Backup/up.001" gives "/home/user/data/Backup/up.001". An empty name gives the root with
        // a trailing separator, which listing("") relies on.
        std::string path = disk.root + fs().separator() + name;
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(disk.root.size()), path.end(), '/',
                     fs().separator());
        return path;
    }

    void put(const std::string& name, std::string_view content) {
        FsStatus status;
        // Opens without truncating and writes at 0. A shorter put over an existing file would keep
        // its tail, so names are put again only after a rename has moved them away.
        auto file = fs().open(at(name), OpenMode::CreateReadWrite, status);
        // A failing ASSERT here returns from put() only; the failure is recorded and the calling
        // test goes on.
        ASSERT_TRUE(file) << status.message;
        ASSERT_TRUE(file->writeAt(0, bytes(content)).ok());
        ASSERT_TRUE(file->close().ok());
    }

    // The whole content as read through the port; "<missing>" when it cannot be opened.
    std::string content(const std::string& name) {
        // Uses EXPECT because gtest's ASSERT macros can only return from a void function. A failed
        // step is recorded and whatever was read is still returned.
        FsStatus status;
        auto file = fs().open(at(name), OpenMode::Read, status);
        if (!file) {
            return "<missing>";
        }
        std::uint64_t size = 0;
        EXPECT_TRUE(file->size(size).ok());
        // The buffer starts as zeros of the reported size.
        std::vector<std::byte> data(size);
        EXPECT_TRUE(file->readAt(0, data).ok());
        EXPECT_TRUE(file->close().ok());
        return text(data);
    }

    std::vector<FolderEntry> listing(const std::string& name) {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(fs().listFolder(at(name), entries).ok());
        // Sorted byte-wise by name, so expectations don't depend on the order in which the backend
        // lists entries.
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        return entries;
    }
};

// A parameterised typed suite: its tests are generated for a disk type only when a platform's
// suite instantiates it.
TYPED_TEST_SUITE_P(FileSystemContract);

TYPED_TEST_P(FileSystemContract, AMissingFileIsNotFoundAndOnlyCreateMakesIt) {
    // Read and ReadWrite must fail with NotFound and the shared message, and must not create the
    // file as a side effect.
    for (OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite}) {
        FsStatus status;
        EXPECT_EQ(this->fs().open(this->at("up.kst"), mode, status), nullptr);
        EXPECT_EQ(status.kind, FsErrorKind::NotFound);
        EXPECT_EQ(status.message, kFileNotFoundMessage);
        EXPECT_FALSE(this->fs().fileExists(this->at("up.kst")));
    }
    FsStatus status;
    // CreateReadWrite makes the file but not a missing parent folder.
    EXPECT_EQ(this->fs().open(this->at("no folder/up.kst"), OpenMode::CreateReadWrite, status),
              nullptr);
    EXPECT_EQ(status.kind, FsErrorKind::NotFound);
    EXPECT_FALSE(this->fs().folderExists(this->at("no folder")));

    auto created = this->fs().open(this->at("up.kst"), OpenMode::CreateReadWrite, status);
    ASSERT_TRUE(created) << status.message;
    // Starts at 99, so the check proves that size() wrote the new file's zero.
    std::uint64_t size = 99;
    EXPECT_TRUE(created->size(size).ok());
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(created->close().ok());
    EXPECT_TRUE(this->fs().fileExists(this->at("up.kst")));
}

TYPED_TEST_P(FileSystemContract, NoOpenModeTruncatesAnExistingFile) {
    this->put("up.kst", "ten bytes!");
    // The file holds 10 bytes. Each mode, CreateReadWrite included, must open it at 10 bytes, and
    // the content is unchanged after all three.
    for (OpenMode mode : kEveryMode) {
        FsStatus status;
        auto file = this->fs().open(this->at("up.kst"), mode, status);
        ASSERT_TRUE(file) << status.message;
        std::uint64_t size = 0;
        EXPECT_TRUE(file->size(size).ok());
        EXPECT_EQ(size, 10u) << int(mode);
        EXPECT_TRUE(file->close().ok());
    }
    EXPECT_EQ(this->content("up.kst"), "ten bytes!");
}

TYPED_TEST_P(FileSystemContract, WritesAndReadsLandAtTheirOffsetsAndLastAfterClose) {
    FsStatus status;
    auto file = this->fs().open(this->at("up.kst"), OpenMode::CreateReadWrite, status);
    ASSERT_TRUE(file) << status.message;
    ASSERT_TRUE(file->writeAt(0, bytes("AAAA")).ok());
    ASSERT_TRUE(file->writeAt(8, bytes("BB")).ok());  // beyond the end: the gap reads as zeros
    ASSERT_TRUE(file->writeAt(1, bytes("CC")).ok());  // inside: overwrites, grows nothing
    std::uint64_t size = 0;
    // Sizes after each write: 4; then 10, because "BB" ends at 8 + 2; then still 10, since "CC"
    // covers bytes 1 and 2.
    EXPECT_TRUE(file->size(size).ok());
    EXPECT_EQ(size, 10u);
    std::vector<std::byte> two(2);
    EXPECT_TRUE(file->readAt(8, two).ok());
    EXPECT_EQ(text(two), "BB");
    EXPECT_TRUE(file->sync().ok());
    EXPECT_TRUE(file->close().ok());
    // The length is given because a literal with embedded zeros would otherwise end at the first
    // one. The reread after close must show A, C, C, A, four zeros, B, B.
    EXPECT_EQ(this->content("up.kst"), std::string("ACCA\0\0\0\0BB", 10));
}

TYPED_TEST_P(FileSystemContract, ReadingPastTheEndIsAShortRead) {
    this->put("up.kst", "0123456789");
    struct Case {
        std::uint64_t offset;
        std::size_t length;
        FsErrorKind kind;
    };
    // On the 10-byte file: 6 + 4 ends exactly at 10, so None. 8 + 4 asks for two bytes past the
    // end and 0 + 11 for one, so ShortIo. Any non-empty read at 10 or beyond is ShortIo. A
    // zero-length read at the end asks for nothing and succeeds.
    const Case cases[] = {
        {6, 4, FsErrorKind::None},     {8, 4, FsErrorKind::ShortIo}, {10, 1, FsErrorKind::ShortIo},
        {20, 1, FsErrorKind::ShortIo}, {10, 0, FsErrorKind::None},   {0, 11, FsErrorKind::ShortIo},
    };
    FsStatus status;
    auto file = this->fs().open(this->at("up.kst"), OpenMode::Read, status);
    ASSERT_TRUE(file) << status.message;
    for (const Case& c : cases) {
        std::vector<std::byte> buffer(c.length);
        EXPECT_EQ(file->readAt(c.offset, buffer).kind, c.kind)
            << c.length << " bytes at " << c.offset;
    }
}

TYPED_TEST_P(FileSystemContract, AFileOpenedForReadingRefusesWritesAndKeepsItsBytes) {
    this->put("up.kst", "kept");
    FsStatus status;
    auto file = this->fs().open(this->at("up.kst"), OpenMode::Read, status);
    ASSERT_TRUE(file) << status.message;
    // One write inside the file and one that would grow it must both fail, and neither may change
    // the four bytes.
    EXPECT_FALSE(file->writeAt(0, bytes("lost")).ok());
    EXPECT_FALSE(file->writeAt(4, bytes("more")).ok());
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(this->content("up.kst"), "kept");
}

TYPED_TEST_P(FileSystemContract, FilesAndFoldersAreToldApart) {
    this->put("up.kst", "x");
    ASSERT_TRUE(this->fs().createFolders(this->at("Backup")).ok());
    EXPECT_TRUE(this->fs().fileExists(this->at("up.kst")));
    EXPECT_FALSE(this->fs().folderExists(this->at("up.kst")));
    // A trailing separator after a file's name names no file; after a folder's name it still names
    // the folder.
    EXPECT_FALSE(this->fs().fileExists(this->at("up.kst/")));
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup")));
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup/")));
    EXPECT_FALSE(this->fs().fileExists(this->at("Backup")));
    EXPECT_FALSE(this->fs().fileExists(this->at("missing")));
    EXPECT_FALSE(this->fs().folderExists(this->at("missing")));

    // Opening a folder must fail in every mode, with a kind other than NotFound.
    for (OpenMode mode : kEveryMode) {
        FsStatus status;
        EXPECT_EQ(this->fs().open(this->at("Backup"), mode, status), nullptr);
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.kind, FsErrorKind::NotFound) << "a folder is there, not nothing";
    }
}

TYPED_TEST_P(FileSystemContract, CreateFoldersMakesEveryMissingParentAndKeepsAFileInTheWay) {
    // Makes three levels in one call. The repeats below check that existing folders, a trailing
    // separator and a doubled separator are all accepted.
    ASSERT_TRUE(this->fs().createFolders(this->at("Backup/Archive/2024")).ok());
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup")));
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup/Archive")));
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup/Archive/2024")));
    EXPECT_TRUE(this->fs().createFolders(this->at("Backup/Archive/2024")).ok());
    EXPECT_TRUE(this->fs().createFolders(this->at("Backup/Archive/")).ok());
    EXPECT_TRUE(this->fs().createFolders(this->at("Backup//Other/")).ok());
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup/Other")));

    this->put("up.kst", "record");
    // A file at the folder's own path and a file where a parent would go must both give Exists,
    // and the file's bytes stay as they were.
    for (const char* inTheWay : {"up.kst", "up.kst/inner"}) {
        const FsStatus status = this->fs().createFolders(this->at(inTheWay));
        EXPECT_EQ(status.kind, FsErrorKind::Exists) << inTheWay;
    }
    EXPECT_EQ(this->content("up.kst"), "record");
}

TYPED_TEST_P(FileSystemContract, RenameMovesAFileAndNeverReplacesOne) {
    this->put("up.kst", "active");
    this->put("up.001", "backup");
    ASSERT_TRUE(this->fs().createFolders(this->at("Backup")).ok());

    // Neither an existing file nor an existing folder may be overwritten: both give Exists, and
    // all three keep their content.
    for (const char* target : {"up.001", "Backup"}) {
        EXPECT_EQ(this->fs().renameNoReplace(this->at("up.kst"), this->at(target)).kind,
                  FsErrorKind::Exists)
            << target;
    }
    EXPECT_EQ(this->content("up.kst"), "active");
    EXPECT_EQ(this->content("up.001"), "backup");
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup")));

    // A missing source and a missing destination folder are both NotFound, and the failed move
    // leaves the source in place.
    EXPECT_EQ(this->fs().renameNoReplace(this->at("missing"), this->at("up.002")).kind,
              FsErrorKind::NotFound);
    EXPECT_EQ(this->fs().renameNoReplace(this->at("up.kst"), this->at("no folder/up.kst")).kind,
              FsErrorKind::NotFound);
    EXPECT_EQ(this->content("up.kst"), "active");

    // Moving into a subfolder under a new name succeeds and leaves nothing at the old name.
    ASSERT_TRUE(this->fs().renameNoReplace(this->at("up.kst"), this->at("Backup/up.002")).ok());
    EXPECT_FALSE(this->fs().fileExists(this->at("up.kst")));
    EXPECT_EQ(this->content("Backup/up.002"), "active");
}

TYPED_TEST_P(FileSystemContract, RenameReplacingPutsTheNewFileWhereTheOldOneWas) {
    this->put("figures.part", "new");
    this->put("figures.prom", "old and longer");
    ASSERT_TRUE(
        this->fs().renameReplacing(this->at("figures.part"), this->at("figures.prom")).ok());
    // The shorter file replaces the longer one whole: no tail of "old and longer" remains.
    EXPECT_EQ(this->content("figures.prom"), "new");
    EXPECT_FALSE(this->fs().fileExists(this->at("figures.part")));

    // put() works again because the first rename moved figures.part away. With no file at the
    // destination, the rename still succeeds.
    this->put("figures.part", "first");
    ASSERT_TRUE(this->fs().renameReplacing(this->at("figures.part"), this->at("other.prom")).ok())
        << "no file to replace";
    EXPECT_EQ(this->content("other.prom"), "first");

    EXPECT_EQ(this->fs().renameReplacing(this->at("missing"), this->at("figures.prom")).kind,
              FsErrorKind::NotFound);
    EXPECT_EQ(this->content("figures.prom"), "new");
}

TYPED_TEST_P(FileSystemContract, RemoveFileRemovesThatFileOnly) {
    this->put("up.tmp", "temporary");
    this->put("up.kst", "active");
    ASSERT_TRUE(this->fs().createFolders(this->at("Backup")).ok());
    EXPECT_TRUE(this->fs().removeFile(this->at("up.tmp")).ok());
    EXPECT_FALSE(this->fs().fileExists(this->at("up.tmp")));
    EXPECT_EQ(this->content("up.kst"), "active");
    // Removing the same file a second time is NotFound.
    EXPECT_EQ(this->fs().removeFile(this->at("up.tmp")).kind, FsErrorKind::NotFound);

    // removeFile on a folder must fail without NotFound and leave the folder in place.
    const FsStatus folder = this->fs().removeFile(this->at("Backup"));
    EXPECT_FALSE(folder.ok());
    EXPECT_NE(folder.kind, FsErrorKind::NotFound) << "a folder is there, not nothing";
    EXPECT_TRUE(this->fs().folderExists(this->at("Backup")));
}

TYPED_TEST_P(FileSystemContract, ListingNamesEachEntryOnceWithItsKind) {
    this->put("a.kst", "1");
    this->put("b.kst", "2");
    this->put(".hidden.kst", "3");
    // Each platform marks hidden and read-only files its own way; both entries must then report
    // special attributes.
    this->disk.makeHidden(this->at(".hidden.kst"));
    this->put("locked.kst", "4");
    this->disk.makeReadOnly(this->at("locked.kst"));
    ASSERT_TRUE(this->fs().createFolders(this->at("Backup/Archive")).ok());
    this->put("Backup/up.001", "5");

    struct Expected {
        std::string name;
        bool isFolder;
        bool special;
    };
    // In byte order '.' precedes upper case, and upper case precedes lower case, which gives this
    // order. Backup/up.001 is absent because a listing covers one folder, not its subfolders.
    const Expected expected[] = {{".hidden.kst", false, true},
                                 {"Backup", true, false},
                                 {"a.kst", false, false},
                                 {"b.kst", false, false},
                                 {"locked.kst", false, true}};
    const auto entries = this->listing("");
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isFolder, expected[i].isFolder) << expected[i].name;
        EXPECT_EQ(entries[i].hasSpecialAttributes, expected[i].special) << expected[i].name;
    }
    const auto inner = this->listing("Backup");
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].name, "Archive");
    EXPECT_EQ(inner[1].name, "up.001");
    EXPECT_TRUE(this->listing("Backup/Archive").empty());

    // Starts non-empty to check that a failing listFolder empties it rather than leaving old
    // entries. A file path is NotFound too.
    std::vector<FolderEntry> stale = {{"stale", false, false, false}};
    EXPECT_EQ(this->fs().listFolder(this->at("missing"), stale).kind, FsErrorKind::NotFound);
    EXPECT_TRUE(stale.empty());
    EXPECT_EQ(this->fs().listFolder(this->at("a.kst"), stale).kind, FsErrorKind::NotFound);
}

TYPED_TEST_P(FileSystemContract, SyncingAFolderNeedsTheFolder) {
    // The root is passed as is, without the trailing separator that at() would add.
    EXPECT_TRUE(this->fs().syncFolder(this->disk.root).ok());
    EXPECT_EQ(this->fs().syncFolder(this->at("missing")).kind, FsErrorKind::NotFound);
}

// Each TYPED_TEST_P above must be named here for gtest to generate it per disk type. The
// platform's instantiation then chooses the types.
REGISTER_TYPED_TEST_SUITE_P(
    FileSystemContract, AMissingFileIsNotFoundAndOnlyCreateMakesIt,
    NoOpenModeTruncatesAnExistingFile, WritesAndReadsLandAtTheirOffsetsAndLastAfterClose,
    ReadingPastTheEndIsAShortRead, AFileOpenedForReadingRefusesWritesAndKeepsItsBytes,
    FilesAndFoldersAreToldApart, CreateFoldersMakesEveryMissingParentAndKeepsAFileInTheWay,
    RenameMovesAFileAndNeverReplacesOne, RenameReplacingPutsTheNewFileWhereTheOldOneWas,
    RemoveFileRemovesThatFileOnly, ListingNamesEachEntryOnceWithItsKind,
    SyncingAFolderNeedsTheFolder);

}  // namespace kestro::test
