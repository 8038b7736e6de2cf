// The usage per application in a real SQLite file.

#include "platform/sqlite/sqlite_app_usage_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "temp_folder.h"

namespace kestro::sqlite {
namespace {

using Rows = std::vector<AppDayUsage>;

// Builds one row keyed by day and application, holding four byte counts; the local counts default
// to zero, so most rows give only down and up.
AppDayUsage usage(std::int64_t day, const std::string& application, std::uint64_t down,
                  std::uint64_t up, std::uint64_t localDown = 0, std::uint64_t localUp = 0) {
    return {{day, application}, {down, up, localDown, localUp}};
}

// Returns only the read, write and execute bits for owner, group and others. A failing stat is
// reported with the path, and the zeroed status then yields 0.
unsigned permissionsOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// Each test gets its own new temporary folder, so every store starts at a path where no file
// exists yet.
class AppUsageFile : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    std::string path_ = folder_.file("Ann.apps.db");
};

// The second add meets the first add's web row on day 20001, so the counts sum: down 100+1=101, up
// 10+2=12, local down 40+1=41, local up 4+0=4. The expected read is ordered by day and then by
// name: mail on 20000, then chat before web on 20001.
TEST_F(AppUsageFile, RowsOfTheSameDayAndApplicationAddUpAndReadBackInOrder) {
    SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
    ASSERT_TRUE(store.isOpen()) << store.failure();
    ASSERT_TRUE(store.add({usage(20001, "web", 100, 10, 40, 4), usage(20000, "mail", 5, 6)}, {}));
    ASSERT_TRUE(store.add({usage(20001, "web", 1, 2, 1, 0), usage(20001, "chat", 7, 8)}, {}));
    EXPECT_EQ(store.read(), (Rows{usage(20000, "mail", 5, 6), usage(20001, "chat", 7, 8),
                                  usage(20001, "web", 101, 12, 41, 4)}));
}

// The reader is opened while the writer is still alive, and it still sees the writer's later add:
// down 3+1=4, up 4+1=5.
TEST_F(AppUsageFile, RowsOutliveTheStoreAndAReaderSeesThemWhileItIsOpen) {
    SqliteAppUsageStore writer(path_, OpenMode::ReadWrite);
    ASSERT_TRUE(writer.add({usage(20000, "web", 3, 4)}, {}));
    SqliteAppUsageStore reader(path_, OpenMode::ReadOnly);
    ASSERT_TRUE(reader.isOpen()) << reader.failure();
    EXPECT_EQ(reader.read(), (Rows{usage(20000, "web", 3, 4)}));
    ASSERT_TRUE(writer.add({usage(20000, "web", 1, 1)}, {}));
    EXPECT_EQ(reader.read(), (Rows{usage(20000, "web", 4, 5)}));
}

// The write-ahead log file is looked for while the store is still open and after a write, both
// within this scope.
TEST_F(AppUsageFile, FileAndItsLogArePrivateAndTheLogIsWriteAhead) {
    SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
    ASSERT_TRUE(store.add({usage(20000, "web", 3, 4)}, {}));
    EXPECT_EQ(permissionsOf(path_), 0600u);
    ASSERT_TRUE(std::filesystem::exists(path_ + "-wal"));
    EXPECT_EQ(permissionsOf(path_ + "-wal"), 0600u);
}

TEST_F(AppUsageFile, NamesAreStoredAsGivenWhateverTheyHold) {
    // Quotes, a statement separator, an SQL comment marker and a two-byte UTF-8 character must all
    // come back unchanged.
    const std::string odd = "it's \"x\"; DROP TABLE app_usage; -- \xc3\xa9";
    SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
    ASSERT_TRUE(store.add({usage(20000, odd, 1, 2)}, {}));
    EXPECT_EQ(store.read(), (Rows{usage(20000, odd, 1, 2)}));
}

// Forget empties the usage rows but leaves the store open, so a later add and read work as on a
// new file.
TEST_F(AppUsageFile, ForgetDropsEveryRowAndTheStoreGoesOn) {
    SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
    ASSERT_TRUE(store.add({usage(20000, "web", 3, 4), usage(20001, "mail", 1, 1)}, {}));
    ASSERT_TRUE(store.forget());
    EXPECT_EQ(store.read(), Rows{});
    ASSERT_TRUE(store.add({usage(20002, "web", 9, 9)}, {}));
    EXPECT_EQ(store.read(), (Rows{usage(20002, "web", 9, 9)}));
}

// The second add replaces the first set of counted connections rather than adding to it, so cookie
// 1 is gone afterwards. Forget keeps them, and reopening still finds them. The cookie with its top
// bit set checks that a full unsigned 64-bit value survives. The test sorts by cookie before
// comparing, so the order of the read does not matter: 7 comes before highCookie.
TEST_F(AppUsageFile, EachAddReplacesTheCountedConnectionsWhichOutliveTheStoreAndForget) {
    const CountedConnection highCookie{0xfedcba9876543210ULL, 500, 60, "web"};
    const CountedConnection ownerless{7, 9, 1, ""};
    {
        SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
        EXPECT_EQ(store.countedConnections(), std::vector<CountedConnection>{});
        ASSERT_TRUE(store.add({usage(20000, "web", 3, 4)}, {{1, 3, 4, "web"}, ownerless}));
        ASSERT_TRUE(store.add({}, {highCookie, ownerless}));
        ASSERT_TRUE(store.forget());
    }
    SqliteAppUsageStore reopened(path_, OpenMode::ReadWrite);
    std::vector<CountedConnection> kept = reopened.countedConnections();
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.cookie < b.cookie; });
    EXPECT_EQ(kept, (std::vector<CountedConnection>{ownerless, highCookie}));
    EXPECT_EQ(reopened.read(), Rows{});
}

TEST_F(AppUsageFile, CountsBeyondSignedRangeAreHeldAtTheTop) {
    SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
    // ~0ULL does not fit a signed 64-bit count. The expected read shows it capped at
    // 0x7fffffffffffffff, the largest signed value, while the other count of 1 is unaffected.
    ASSERT_TRUE(store.add({usage(20000, "huge", ~0ULL, 1)}, {}));
    EXPECT_EQ(store.read(), (Rows{usage(20000, "huge", 0x7fffffffffffffffULL, 1)}));
}

// A read-only open must fail with a non-empty failure text and must not create the file.
TEST_F(AppUsageFile, ReaderOfAMissingFileFailsAndMakesNone) {
    SqliteAppUsageStore reader(path_, OpenMode::ReadOnly);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_NE(reader.failure(), "");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(AppUsageFile, ReaderCannotWrite) {
    { SqliteAppUsageStore made(path_, OpenMode::ReadWrite); }
    SqliteAppUsageStore reader(path_, OpenMode::ReadOnly);
    // The write is refused with a failure text, and the row never shows up in a read.
    EXPECT_FALSE(reader.add({usage(20000, "web", 1, 1)}, {}));
    EXPECT_NE(reader.failure(), "");
    EXPECT_EQ(reader.read(), Rows{});
}

// The path is a link to a file that does not exist yet. Opening must fail, and the link's target
// must stay uncreated.
TEST_F(AppUsageFile, SymbolicLinkAtThePathIsNotFollowed) {
    const std::string elsewhere = folder_.file("elsewhere.db");
    std::filesystem::create_symlink(elsewhere, path_);
    SqliteAppUsageStore store(path_, OpenMode::ReadWrite);
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

}  // namespace
}  // namespace kestro::sqlite
