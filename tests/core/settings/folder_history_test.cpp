/*
 * Tests FolderHistory, which keeps up to ten recent folders in numbered values under the folder
 * history key and checks each folder's existence before using it. Real temporary folders and the
 * native file system are used, except in the last test, which uses an in-memory file system for a
 * bare drive. Settings live in memory so the numbered map can be edited and inspected directly,
 * and dialogs are recorded so beeps and boxes can be counted. Reopening a second FolderHistory
 * over the same settings checks that changes were persisted.
 */
#include "core/reports/folder_history.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "memory_file_system.h"
#include "memory_settings_store.h"
#include "platform/native_file_system.h"
#include "recording_dialogs.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

// Real folders on disk, settings in memory.
class FolderHistoryOnDisk : public ::testing::Test {
  protected:
    // Creates the folder on disk so the existence check finds it; paths made by temp.file alone,
    // such as "gone", serve as missing folders.
    std::string folder(const std::string& name) {
        const std::string path = temp.file(name);
        std::filesystem::create_directories(path);
        return path;
    }
    // Indexing the map creates an empty entry for the history key, so this must not be called in a
    // test that expects that key to be absent.
    std::map<std::string, std::string>& storedHistory() {
        return store.keys[keys.folderHistoryKey];
    }
    std::vector<std::string> historyAfterReopening() {
        FolderHistory reopened(settings, fs, dialogs);
        reopened.load();
        return reopened.entries();
    }
    // Writes the folders under "0", "1", ... in order, then reloads so the entries start from
    // exactly these.
    void storeHistory(const std::vector<std::string>& folders) {
        for (std::size_t n = 0; n < folders.size(); ++n) {
            storedHistory()[std::to_string(n)] = folders[n];
        }
        history.load();
    }

    TempFolder temp;
    platform::NativeFileSystem fs;
    MemorySettingsStore store;
    RecordingDialogs dialogs;
    SettingsKeys keys = SettingsKeys::decode();
    Settings settings{store, keys};
    // Members are built in declaration order, and history takes settings, fs and dialogs, so it
    // must stay declared after them.
    FolderHistory history{settings, fs, dialogs};
};

TEST_F(FolderHistoryOnDisk, LoadsTheTenNumberedValuesSkippingEmptyOnes) {
    // Only "0" through "9" are read: the empty "1" is skipped and "10" is ignored, giving three
    // entries.
    storedHistory() = {{"0", "/a"}, {"1", ""}, {"2", "/c"}, {"9", "/j"}, {"10", "/k"}};
    history.load();
    EXPECT_EQ(history.entries(), (std::vector<std::string>{"/a", "/c", "/j"}));
}

TEST_F(FolderHistoryOnDisk, NewFolderGoesFirstAndTheEleventhDropsTheOldest) {
    std::vector<std::string> ten;
    for (int n = 0; n < 10; ++n) {
        ten.push_back("/old/" + std::to_string(n));
    }
    storeHistory(ten);
    // The new folder goes first and the oldest, "/old/9", falls off, leaving "/old/8" last.
    history.add("/new");
    ASSERT_EQ(history.entries().size(), 10u);
    EXPECT_EQ(history.entries().front(), "/new");
    EXPECT_EQ(history.entries().back(), "/old/8");
    EXPECT_EQ(historyAfterReopening(), history.entries());
}

TEST_F(FolderHistoryOnDisk, FolderAlreadyThereInOtherCaseChangesNothing) {
    storeHistory({"/Data/One", "/data/two", "/data/three"});
    const int writesBefore = store.writes;
    // Matching ignores case, so this finds "/data/two"; nothing moves and the write counter shows
    // nothing was rewritten.
    history.add("/DATA/TWO");
    EXPECT_EQ(history.entries(),
              (std::vector<std::string>{"/Data/One", "/data/two", "/data/three"}));
    EXPECT_EQ(store.writes, writesBefore);
}

TEST_F(FolderHistoryOnDisk, ChosenFolderThatIsGoneLeavesTheStoredHistory) {
    const std::string kept1 = folder("kept1");
    const std::string kept2 = folder("kept2");
    storeHistory({kept1, temp.file("gone"), kept2});

    // Index 1 picks the missing entry: the call beeps, shows an error box, returns nothing, and
    // removes that entry, renumbering the rest from "0".
    EXPECT_EQ(history.choose(1, ""), std::nullopt);
    EXPECT_EQ(dialogs.beeps, 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].error);
    EXPECT_EQ(dialogs.boxes[0].text, "Directory does not exist.");
    EXPECT_EQ(storedHistory(), (std::map<std::string, std::string>{{"0", kept1}, {"1", kept2}}));
    EXPECT_EQ(historyAfterReopening(), (std::vector<std::string>{kept1, kept2}));
}

TEST_F(FolderHistoryOnDisk, TypedFolderThatIsMissingRemovesNothing) {
    const std::string kept = folder("kept");
    storeHistory({kept});
    // A missing typed path still gets a box, but only a chosen entry is removed.
    EXPECT_EQ(history.choose(std::nullopt, temp.file("typo")), std::nullopt);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(history.entries(), (std::vector<std::string>{kept}));
}

TEST_F(FolderHistoryOnDisk, ChosenOrTypedFolderThatExistsIsShownAndRemembered) {
    const std::string a = folder("a");
    const std::string b = folder("b");
    storeHistory({a});
    EXPECT_EQ(history.choose(std::nullopt, b), b);
    // Choosing an existing entry returns it without moving it, so b stays first.
    EXPECT_EQ(history.choose(1, ""), a);  // already there: keeps its place
    EXPECT_EQ(history.entries(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(history.choose(std::nullopt, ""), std::nullopt);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FolderHistoryOnDisk, AcceptTakesOnlyAnExistingFolder) {
    const std::string a = folder("a");
    // Both an empty name and a missing folder are refused, each with a beep and a box, and nothing
    // is written.
    for (const std::string& bad : {std::string(), temp.file("missing")}) {
        EXPECT_FALSE(history.accept(bad)) << bad;
    }
    EXPECT_EQ(dialogs.beeps, 2);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, "Failing to get folder name.");
    EXPECT_EQ(store.writes, 0);

    EXPECT_TRUE(history.accept(a));
    EXPECT_EQ(history.lastDirectory(), a);
    EXPECT_EQ(historyAfterReopening(), (std::vector<std::string>{a}));
}

TEST_F(FolderHistoryOnDisk, TreeWidthIsTakenOnlyBetweenElevenAnd349) {
    struct Row {
        const char* stored;
        std::optional<int> width;
    };
    const Row rows[] = {{"", std::nullopt}, {"10", std::nullopt},  {"11", 11},
                        {"349", 349},       {"350", std::nullopt}, {"wide", std::nullopt}};
    for (const Row& row : rows) {
        // The width is read from the main settings key by name. Only 11 through 349 come back, and
        // unparsable text simply gives nothing.
        store.keys[keys.settingsKey]["DirWidthOfShellTree"] = row.stored;
        EXPECT_EQ(history.storedTreeWidth(), row.width) << row.stored;
    }
}

TEST_F(FolderHistoryOnDisk, ClosingStoresOnlyTheTreeWidth) {
    // 420 lies outside the range read back, yet it is stored as given, and the history key stays
    // absent.
    history.storeTreeWidth(420);
    EXPECT_EQ(store.keys[keys.settingsKey],
              (std::map<std::string, std::string>{{"DirWidthOfShellTree", "420"}}));
    EXPECT_EQ(store.keys.count(keys.folderHistoryKey), 0u);
}

TEST(FolderHistoryDrives, BareDriveMeansItsRootFolder) {
    MemoryFileSystem fs;
    fs.folders.insert("D:");
    MemorySettingsStore store;
    RecordingDialogs dialogs;
    Settings settings{store, SettingsKeys::decode()};
    FolderHistory history{settings, fs, dialogs};
    // A bare "D:" becomes its root by appending the separator, and that root is what is
    // remembered.
    EXPECT_EQ(history.choose(std::nullopt, "D:"), std::string("D:") + fs.separator());
    EXPECT_EQ(history.entries(), (std::vector<std::string>{std::string("D:") + fs.separator()}));
}

}  // namespace
}  // namespace kestro::test
