// The file system contract over the in-memory fake and the Win32 backend on real folders, and
// what only the Win32 backend meets: names in any script, the attributes of a listing, a file
// the program writes while another reader has it open.

#include <windows.h>

#include "file_system_contract.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

// Adds the flag to those the file already has rather than replacing them; a failing call fails the
// test.
void addAttribute(const std::string& path, DWORD attribute) {
    const std::wstring wide = win32::toWide(path);
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), ::GetFileAttributesW(wide.c_str()) | attribute));
}

// The Win32 side of the typed contract suite: a temporary folder as the root, the backend over it,
// and hooks that set the read-only and hidden flags through the system.
struct Win32Disk {
    TempFolder folder;
    win32::Win32FileSystem fs;
    std::string root = folder.text();
    void makeReadOnly(const std::string& path) { addAttribute(path, FILE_ATTRIBUTE_READONLY); }
    void makeHidden(const std::string& path) { addAttribute(path, FILE_ATTRIBUTE_HIDDEN); }
};

using Disks = ::testing::Types<MemoryDisk, Win32Disk>;
// Each contract test runs once over the in-memory fake and once over the Win32 backend.
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FileSystemContract, Disks);

class Win32FileSystemTest : public ::testing::Test {
  protected:
    // Joins with a backslash, the system's own separator.
    std::string at(const std::string& name) const { return disk.root + "\\" + name; }
    // Creates or opens the file, writes the content at offset 0 and closes it. An ASSERT inside
    // this void helper only returns from the helper, but the failure is still recorded on the
    // test.
    void put(const std::string& path, std::string_view content) {
        FsStatus status;
        auto file = disk.fs.open(path, OpenMode::CreateReadWrite, status);
        ASSERT_TRUE(file) << status.message;
        ASSERT_TRUE(file->writeAt(0, bytes(content)).ok());
        ASSERT_TRUE(file->close().ok());
    }
    Win32Disk disk;
};

// UTF-8 names reach the disk as the same characters, and come back from a listing unchanged.
TEST_F(Win32FileSystemTest, NamesInAnyScriptAreKeptWhole) {
    // Latin with umlauts, Greek, CJK, and a four-byte UTF-8 emoji that needs two UTF-16 units.
    const std::string names[] = {"Zürich.kst", "Ελλάδα.kst", "東京.kst",
                                 "emoji \xF0\x9F\x93\x9E.kst"};
    ASSERT_TRUE(disk.fs.createFolders(at("Sicherungen für Jörg")).ok());
    for (const std::string& name : names) {
        put(at("Sicherungen für Jörg\\" + name), name);
    }
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(disk.fs.listFolder(at("Sicherungen für Jörg"), entries).ok());
    std::vector<std::string> listed;
    for (const FolderEntry& entry : entries) {
        listed.push_back(entry.name);
    }
    // Both lists are sorted before comparing, so the order of the listing does not matter.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // The same file as the system's wide calls see it.
    const std::wstring wide = win32::toWide(at("Sicherungen für Jörg\\東京.kst"));
    // The last six wide characters are the two CJK ideographs, one UTF-16 unit each, followed by
    // ".kst".
    EXPECT_EQ(wide.substr(wide.size() - 6), L"\u6771\u4eac.kst");
    EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Only a file without flags, or with the archive flag alone, is plain.
TEST_F(Win32FileSystemTest, EveryFlagBeyondTheArchiveFlagIsSpecial) {
    // SetFileAttributesW replaces the flags, so each file ends up with exactly its row's flags;
    // the NORMAL row leaves no flag set at all.
    const std::pair<const char*, DWORD> rows[] = {
        {"archive.kst", FILE_ATTRIBUTE_ARCHIVE},
        {"normal.kst", FILE_ATTRIBUTE_NORMAL},
        {"system.kst", FILE_ATTRIBUTE_SYSTEM},
        {"hidden.kst", FILE_ATTRIBUTE_HIDDEN},
        {"readonly.kst", FILE_ATTRIBUTE_READONLY},
        {"hidden system.kst", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& [name, attribute] : rows) {
        put(at(name), "x");
        ASSERT_TRUE(::SetFileAttributesW(win32::toWide(at(name)).c_str(), attribute)) << name;
    }
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(disk.fs.listFolder(disk.root, entries).ok());
    // Exactly six entries are expected, one per row, so the listing may hold no other names.
    ASSERT_EQ(entries.size(), std::size(rows));
    for (const FolderEntry& entry : entries) {
        const bool plain = entry.name == "archive.kst" || entry.name == "normal.kst";
        EXPECT_EQ(entry.hasSpecialAttributes, !plain) << entry.name;
        EXPECT_FALSE(entry.isFolder) << entry.name;
    }
}

// The report tool may read the personal file while the program has it open for writing, and
// sees what was written.
TEST_F(Win32FileSystemTest, AnOpenFileCanBeReadElsewhereAndIsNeverTruncated) {
    FsStatus status;
    auto writer = disk.fs.open(at("up.kst"), OpenMode::CreateReadWrite, status);
    ASSERT_TRUE(writer) << status.message;
    ASSERT_TRUE(writer->writeAt(0, bytes("first")).ok());
    // The read-only open must succeed while the writer still has the file open, so the backend has
    // to share the file between them.
    auto reader = disk.fs.open(at("up.kst"), OpenMode::Read, status);
    ASSERT_TRUE(reader) << status.message;
    // A second create-and-write open of the same file still finds its 5 bytes, so opening for
    // creation must not truncate an existing file.
    auto second = disk.fs.open(at("up.kst"), OpenMode::CreateReadWrite, status);
    ASSERT_TRUE(second) << status.message;
    std::uint64_t size = 0;
    EXPECT_TRUE(second->size(size).ok());
    EXPECT_EQ(size, 5u);
    std::vector<std::byte> read(5);
    EXPECT_TRUE(reader->readAt(0, read).ok());
    EXPECT_EQ(text(read), "first");
    EXPECT_TRUE(writer->sync().ok());
    // sync must succeed on a handle opened only for reading too.
    EXPECT_TRUE(reader->sync().ok()) << "a reader has nothing to flush";
    EXPECT_TRUE(writer->close().ok());
    EXPECT_TRUE(reader->close().ok());
    EXPECT_TRUE(second->close().ok());
}

// Paths may separate folders with either separator; a drive or a share is never created.
TEST_F(Win32FileSystemTest, FoldersAreMadeAlongEitherSeparator) {
    // A path that mixes slash and backslash creates a, b and c, because either separator splits
    // folders.
    ASSERT_TRUE(disk.fs.createFolders(disk.root + "/a\\b/c").ok());
    EXPECT_TRUE(disk.fs.folderExists(at("a\\b\\c")));
    EXPECT_TRUE(disk.fs.folderExists(disk.root + "/a/b"));
    // A bare drive root, with or without a trailing backslash, already exists, and asking to
    // create it counts as success.
    EXPECT_TRUE(disk.fs.createFolders("C:\\").ok());
    EXPECT_TRUE(disk.fs.createFolders("C:").ok());
}

TEST(Win32ErrorStatus, MapsTheCodesTheStoreActsOn) {
    // Both not-found codes map to one kind. A sharing violation and write protection both count as
    // access denied, so a file locked by another program is reported as a denial.
    const std::pair<DWORD, FsErrorKind> rows[] = {
        {ERROR_SUCCESS, FsErrorKind::None},
        {ERROR_FILE_NOT_FOUND, FsErrorKind::NotFound},
        {ERROR_PATH_NOT_FOUND, FsErrorKind::NotFound},
        {ERROR_ACCESS_DENIED, FsErrorKind::AccessDenied},
        {ERROR_SHARING_VIOLATION, FsErrorKind::AccessDenied},
        {ERROR_WRITE_PROTECT, FsErrorKind::AccessDenied},
        {ERROR_FILE_EXISTS, FsErrorKind::Exists},
        {ERROR_ALREADY_EXISTS, FsErrorKind::Exists},
        {ERROR_DISK_FULL, FsErrorKind::NoSpace},
        {ERROR_HANDLE_DISK_FULL, FsErrorKind::NoSpace},
        {ERROR_INVALID_FUNCTION, FsErrorKind::Other},
    };
    for (const auto& [code, kind] : rows) {
        const FsStatus status = win32::statusOfError(code);
        EXPECT_EQ(status.kind, kind) << code;
        // A not-found status carries the fixed shared message. Every other failure carries a
        // non-empty text with no trailing newline.
        if (kind == FsErrorKind::NotFound) {
            EXPECT_EQ(status.message, kFileNotFoundMessage);
        } else if (kind != FsErrorKind::None) {
            EXPECT_FALSE(status.message.empty()) << code;
            EXPECT_NE(status.message.back(), '\n') << code;
        }
    }
}

TEST(Win32Text, Utf8AndUtf16RoundTripAndBrokenBytesAreReplaced) {
    // The empty string is included, so a conversion of zero length must round trip too.
    const std::string texts[] = {"", "plain", "Zürich", "東京", "\xF0\x9F\x93\x9E"};
    for (const std::string& text : texts) {
        EXPECT_EQ(win32::toUtf8(win32::toWide(text)), text);
    }
    // A four-byte UTF-8 sequence lies beyond 16 bits, so it becomes a surrogate pair of two wide
    // units.
    EXPECT_EQ(win32::toWide("\xF0\x9F\x93\x9E"), std::wstring(L"\xD83D\xDCDE"));
    // 0xFF never occurs in valid UTF-8 and becomes the replacement character U+FFFD while its
    // neighbours survive. The literal is split so that b is not read as another hex digit of the
    // escape.
    EXPECT_EQ(win32::toWide("a\xFF"
                            "b"),
              std::wstring(L"a\xFFFD"
                           L"b"));
    // A lone high surrogate has no partner, so it becomes U+FFFD, which UTF-8 writes as EF BF BD.
    EXPECT_EQ(win32::toUtf8(std::wstring(L"a\xD800"
                                         L"b")),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace kestro::test
