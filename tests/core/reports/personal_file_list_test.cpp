/*
 * Runs PersonalFileList against a real temporary program folder whose backup folder the fixture
 * creates. rebuild scans a search folder; items then lists the active personal file first, when it
 * exists, followed by the plain .kst files of that folder. chosen maps a listed name back to a
 * full path and its folder. The last test checks hasPersonalFileExtension on its own.
 */
#include "core/reports/personal_file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/native_file_system.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// A program folder holding the active "home.kst" and its backup folder "home/".
class PersonalFileListOnDisk : public ::testing::Test {
  protected:
    // The backup folder is created up front so the tests can drop files into it directly.
    PersonalFileListOnDisk() {
        location = ProfileLocation::forPersonalFile(temp.text() + disk.separator(),
                                                    disk.separator(), "home.kst");
        fs::create_directories(backups());
    }
    std::string backups() const { return location.backupFolder(); }
    void file(const std::string& path) { writeFile(path, "x"); }
    // Folder listing order is not relied on: everything after the leading active file is sorted
    // before comparing.
    std::vector<std::string> sortedItemsAfterTheFirst() const {
        std::vector<std::string> rest(list.items().begin() + 1, list.items().end());
        std::sort(rest.begin(), rest.end());
        return rest;
    }

    TempFolder temp;
    platform::NativeFileSystem disk;
    ProfileLocation location;
    PersonalFileList list{disk, location};
};

TEST_F(PersonalFileListOnDisk, ListsTheActiveFileFirstThenThePlainPersonalFilesOfTheFolder) {
    file(location.activeFile());
    for (const char* name :
         {"1.kst", "2.KST", "home.kst", "notes.txt", "x.kst.bak", ".hidden.kst", "ro.kst", "kst"}) {
        file(backups() + name);
    }
    // The read-only file and the folder named like a personal file are both left out, as are the
    // hidden file, the .bak file, the text file and the bare kst.
    fs::permissions(backups() + "ro.kst", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directories(backups() + "folder.kst");

    list.rebuild(location.backupFolder());

    ASSERT_FALSE(list.items().empty());
    EXPECT_EQ(list.items().front(), "home.kst");
    // The backup folder's own home.kst has the active file's name and is left out.
    EXPECT_EQ(sortedItemsAfterTheFirst(), (std::vector<std::string>{"1.kst", "2.KST"}));
    EXPECT_EQ(list.searchFolder(), backups());
}

TEST_F(PersonalFileListOnDisk, AFolderThatDoesNotExistKeepsTheSearchFolderAndListsTheActiveFile) {
    file(location.activeFile());
    file(backups() + "1.kst");
    list.rebuild(backups());
    // A folder that does not exist leaves the previous search folder in place and lists only the
    // active file, not the old folder's 1.kst; once the active file is gone too, the list is
    // empty.
    list.rebuild(temp.file("gone"));
    EXPECT_EQ(list.items(), std::vector<std::string>{"home.kst"});
    EXPECT_EQ(list.searchFolder(), backups());

    fs::remove(location.activeFile());
    list.rebuild(temp.file("gone"));
    EXPECT_TRUE(list.items().empty());
}

TEST_F(PersonalFileListOnDisk, WithoutAPersonalFileEveryPersonalFileOfTheProgramFolderIsListed) {
    const ProfileLocation none =
        ProfileLocation::forPersonalFile(temp.text() + disk.separator(), disk.separator(), "");
    PersonalFileList bare(disk, none);
    file(temp.file("a.kst"));
    file(temp.file("b.kst"));
    // With an empty personal file name, the search ends in the program folder and lists its .kst
    // files, sorted here since their order is not fixed.
    bare.rebuild(none.programFolder + none.backupFolderName);
    std::vector<std::string> items = bare.items();
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"a.kst", "b.kst"}));
    EXPECT_EQ(bare.searchFolder(), none.programFolder);
}

TEST_F(PersonalFileListOnDisk, AnItemStandsForTheActiveFileOrAFileOfTheSearchFolder) {
    file(location.activeFile());
    list.rebuild(temp.file("home"));  // the separator is added
    const ChosenFile active = list.chosen("home.kst");
    EXPECT_EQ(active.path, location.activeFile());
    EXPECT_EQ(active.folder, location.programFolder);
    // A name other than the active one maps into the search folder whether or not the file exists,
    // here 3.kst.
    const ChosenFile backup = list.chosen("3.kst");
    EXPECT_EQ(backup.path, backups() + "3.kst");
    EXPECT_EQ(backup.folder, backups());
    // Names are told apart with regard to letter case.
    EXPECT_EQ(list.chosen("HOME.kst").folder, backups());
}

TEST(PersonalFileExtension, IsKstInAnyLetterCase) {
    // A name must end in .kst, in any letter case; a bare .kst counts, while anything after it or
    // a missing dot does not.
    const std::pair<const char*, bool> cases[] = {
        {"a.kst", true}, {"a.KsT", true},   {".kst", true}, {"a.kst.bak", false},
        {"akst", false}, {"a.kstx", false}, {"", false},    {"a.ks", false},
    };
    for (const auto& [name, listed] : cases) {
        EXPECT_EQ(hasPersonalFileExtension(name), listed) << name;
    }
}

}  // namespace
}  // namespace kestro::test
