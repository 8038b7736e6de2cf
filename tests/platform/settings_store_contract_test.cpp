// The settings store contract over the in-memory fake and the INI file, and what only the INI
// file does: its bytes, its damage, its atomic writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/linux/ini_settings_store.h"
#include "platform/linux/text_file.h"
#include "settings_store_contract.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

struct IniStore {
    TempFolder folder;
    linux_backend::IniSettingsStore store{folder.file("qor-kestro/settings.ini")};
};

using Stores = ::testing::Types<MemoryStore, IniStore>;
INSTANTIATE_TYPED_TEST_SUITE_P(SettingsStoreContract, SettingsStoreContract, Stores);

class IniFile : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string path = folder.file("settings.ini");
    linux_backend::IniSettingsStore store{path};
};

TEST_F(IniFile, KeysAndNamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(store.writeValue(kKey, "Check In Tray", "1"));
    EXPECT_EQ(store.readValue("SOFTWARE\\qor\\KESTRO V3.2", "check in tray"), "1");
    ASSERT_TRUE(store.writeValue(kKey, "CHECK IN TRAY", "0"));
    EXPECT_EQ(readFile(path), "[Software\\Qor\\Kestro v3.2]\nCHECK IN TRAY=0\n");
}

TEST_F(IniFile, EveryOtherLineStaysByteForByte) {
    const std::string before =
        "; kept comment\r\n"
        "[Software\\Qor\\Kestro v3.2]\n"
        "MainTop=5\n"
        "garbage line without separator\n"
        "\n"
        "[Other]\n"
        "x=y\n";
    writeFile(path, before);
    ASSERT_TRUE(store.writeValue(kKey, "MainLeft", "7"));
    EXPECT_EQ(readFile(path),
              "; kept comment\r\n"
              "[Software\\Qor\\Kestro v3.2]\n"
              "MainTop=5\n"
              "garbage line without separator\n"
              "MainLeft=7\n"
              "\n"
              "[Other]\n"
              "x=y\n");
    const std::string afterFirst = readFile(path);
    ASSERT_TRUE(store.writeValue("New\\Key", "a", "b"));
    EXPECT_EQ(readFile(path), afterFirst + "\n[New\\Key]\na=b\n");
    EXPECT_EQ(store.readValue(kKey, "garbage line without separator"), std::nullopt);
}

TEST_F(IniFile, DamagedOrUnreadableFilesReadAsEmptyAndNeverFail) {
    writeFile(path,
              std::string("\0\xff[broken\n=novalue\n[Software\\Qor\\Kestro v3.2\nMainTop", 48));
    EXPECT_EQ(store.readValue(kKey, "MainTop"), std::nullopt);
    EXPECT_TRUE(store.writeValue(kKey, "MainTop", "3"));
    EXPECT_EQ(store.readValue(kKey, "MainTop"), "3");

    // A folder at the path is never replaced; the settings are held for the run instead (see
    // IniPathNotAFile).
    linux_backend::IniSettingsStore folderInTheWay{folder.path().string(), [](auto&) {}};
    EXPECT_EQ(folderInTheWay.readValue(kKey, "MainTop"), std::nullopt);
    EXPECT_TRUE(folderInTheWay.writeValue(kKey, "MainTop", "1"));
    EXPECT_EQ(folderInTheWay.readValue(kKey, "MainTop"), "1");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
}

TEST_F(IniFile, WritesAreAtomicAndLeaveNoTemporaryFiles) {
    ASSERT_TRUE(store.writeValue(kKey, "a", "1"));
    ASSERT_TRUE(store.writeValue(kKey, "b", "2"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path().string())) {
        ++files;
        EXPECT_EQ(e.path().filename(), "settings.ini");
    }
    EXPECT_EQ(files, 1);
}

TEST_F(IniFile, AWriteThatCannotBeMadeIsDroppedAndTheFileKept) {
    writeFile(path, "[K]\na=1\n");
    linux_backend::IniSettingsStore underAFile{path + "/inner.ini"};
    EXPECT_FALSE(underAFile.writeValue("K", "a", "2"));
    EXPECT_EQ(readFile(path), "[K]\na=1\n");
}

// Files written by other editors: CRLF line ends, a byte-order mark, or both. They are read,
// a value is changed in place (no second section), and added lines take the file's line end.
struct FileStyle {
    const char* name;
    std::string byteOrderMark;
    std::string end;
};

void PrintTo(const FileStyle& style, std::ostream* os) {
    *os << style.name;
}

class IniFileStyle : public ::testing::TestWithParam<FileStyle> {
  protected:
    TempFolder folder;
    std::string path = folder.file("settings.ini");
    linux_backend::IniSettingsStore store{path};

    std::string fileOf(std::initializer_list<std::string> lines) const {
        std::string text = GetParam().byteOrderMark;
        for (const std::string& line : lines) {
            text += line + GetParam().end;
        }
        return text;
    }
};

TEST_P(IniFileStyle, IsReadAndKeptAndItsSectionNeverDoubled) {
    writeFile(path, fileOf({"[Software\\Qor\\Kestro v3.2]", "MainTop=5", "Personal Account=up.kst",
                            "", "[Other]", "x=y"}));
    EXPECT_EQ(store.readValue(kKey, "MainTop"), "5");
    EXPECT_EQ(store.readValue(kKey, "Personal Account"), "up.kst");
    EXPECT_EQ(store.readValue("Other", "x"), "y");
    EXPECT_TRUE(store.keyExists(kKey));

    ASSERT_TRUE(store.writeValue(kKey, "MainTop", "6"));
    ASSERT_TRUE(store.writeValue(kKey, "MainLeft", "7"));
    ASSERT_TRUE(store.writeValue(kAdapters, "0", "eth0"));
    EXPECT_EQ(readFile(path), fileOf({"[Software\\Qor\\Kestro v3.2]", "MainTop=6",
                                      "Personal Account=up.kst", "MainLeft=7", "", "[Other]", "x=y",
                                      "", "[Software\\Qor\\Kestro v3.2\\Adapters]", "0=eth0"}));
    EXPECT_EQ(store.readValue(kKey, "MainLeft"), "7");

    ASSERT_TRUE(store.deleteKey("Other"));
    ASSERT_TRUE(store.deleteValue(kKey, "MainLeft"));
    EXPECT_EQ(readFile(path),
              fileOf({"[Software\\Qor\\Kestro v3.2]", "MainTop=6", "Personal Account=up.kst", "",
                      "[Software\\Qor\\Kestro v3.2\\Adapters]", "0=eth0"}));
}

TEST_P(IniFileStyle, ALastLineWithoutItsEndGetsTheFileOne) {
    std::string text = fileOf({"[Software\\Qor\\Kestro v3.2]", "MainTop=5"});
    text.resize(text.size() - GetParam().end.size());
    writeFile(path, text);
    EXPECT_EQ(store.readValue(kKey, "MainTop"), "5");
    ASSERT_TRUE(store.writeValue(kKey, "MainLeft", "7"));
    EXPECT_EQ(readFile(path), fileOf({"[Software\\Qor\\Kestro v3.2]", "MainTop=5", "MainLeft=7"}));
}

INSTANTIATE_TEST_SUITE_P(Styles, IniFileStyle,
                         ::testing::Values(FileStyle{"Lf", "", "\n"}, FileStyle{"Crlf", "", "\r\n"},
                                           FileStyle{"ByteOrderMark", "\xEF\xBB\xBF", "\n"},
                                           FileStyle{"ByteOrderMarkAndCrlf", "\xEF\xBB\xBF",
                                                     "\r\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Something other than a settings file at the path. It is not read (a pipe would block the
// start, /dev/zero never ends), the user is told once, the settings live in memory for the
// run, and the thing at the path is never replaced by a write.
struct NotAFile {
    const char* name;
    // Makes the thing at the path; answers a descriptor to keep open during the test, or -1.
    std::function<int(const std::string& path)> make;
    const char* reason;
};

void PrintTo(const NotAFile& thing, std::ostream* os) {
    *os << thing.name;
}

class IniPathNotAFile : public ::testing::TestWithParam<NotAFile> {
  protected:
    ~IniPathNotAFile() override {
        if (kept >= 0) {
            ::close(kept);
        }
    }

    TempFolder folder;
    std::string path = folder.file("settings.ini");
    int kept = -1;
    std::vector<std::string> notices;
    linux_backend::IniSettingsStore store{
        path, [this](const std::string& text) { notices.push_back(text); }};

    // What is at the path, as far as a replacement would change it.
    std::string identity() const {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            return "nothing";
        }
        return std::to_string(st.st_ino) + "/" + std::to_string(st.st_mode) + "/" +
               std::to_string(st.st_size);
    }
};

TEST_P(IniPathNotAFile, IsIgnoredOnceAndNeverReplaced) {
    kept = GetParam().make(path);
    const std::string before = identity();
    ASSERT_NE(before, "nothing");
    ::alarm(60);  // a read that blocks ends the test here instead of hanging the run

    EXPECT_EQ(store.readValue(kKey, "MainTop"), std::nullopt) << "the file was not read";
    EXPECT_FALSE(store.keyExists(kKey));
    // For the rest of the run the settings behave as with a file, held in memory.
    EXPECT_TRUE(store.writeValue(kKey, "MainTop", "10"));
    EXPECT_TRUE(store.writeValue(kAdapters, "0", "eth0"));
    EXPECT_TRUE(store.writeValue(kAdapters, "1", "wlan0"));
    EXPECT_EQ(store.readValue(kKey, "MainTop"), "10");
    EXPECT_EQ(store.readValue(kAdapters, "1"), "wlan0");
    EXPECT_TRUE(store.deleteKey(kAdapters));
    EXPECT_FALSE(store.keyExists(kAdapters));
    EXPECT_FALSE(store.deleteValue(kAdapters, "0"));
    EXPECT_TRUE(store.deleteValue(kKey, "MainTop"));
    EXPECT_EQ(store.readValue(kKey, "MainTop"), std::nullopt);
    ::alarm(0);

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "the settings file " + path + " " + GetParam().reason +
                              ": it was not read, and settings changed now are kept only until "
                              "the program ends");
    EXPECT_EQ(identity(), before);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings.ini"}) << "no temporary file is left";
}

int namedPipe(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return -1;
}

// A writer that never writes: a blocking read would wait for it forever.
int namedPipeWithAWriter(const std::string& path) {
    namedPipe(path);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ::close(reader);
    EXPECT_GE(writer, 0);
    return writer;
}

int endlessDevice(const std::string& path) {
    std::filesystem::create_symlink("/dev/zero", path);
    return -1;
}

int folderInTheWay(const std::string& path) {
    std::filesystem::create_directory(path);
    return -1;
}

int linkToItself(const std::string& path) {
    std::filesystem::create_symlink(path, path);
    return -1;
}

int oversizedFile(const std::string& path) {
    writeFile(path, "[Software\\Qor\\Kestro v3.2]\nMainTop=5\n" +
                        std::string(linux_backend::kTextFileLimit, ';'));
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Things, IniPathNotAFile,
    ::testing::Values(NotAFile{"NamedPipe", namedPipe, "is a named pipe"},
                      NotAFile{"NamedPipeWithAWriter", namedPipeWithAWriter, "is a named pipe"},
                      NotAFile{"EndlessDevice", endlessDevice, "is a device"},
                      NotAFile{"Folder", folderInTheWay, "is a folder"},
                      NotAFile{"LinkToItself", linkToItself,
                               "cannot be read (Too many levels of symbolic links)"},
                      NotAFile{"OversizedFile", oversizedFile, "is larger than 4 MiB"}),
    [](const auto& row) { return std::string(row.param.name); });

// The settings file tells which personal file the user keeps and where: a new one is private
// whatever the umask. A rewrite keeps the permissions the file had, as the user may have set
// them; it is private while it is written.
class IniFileModes : public ::testing::TestWithParam<mode_t> {};

TEST_P(IniFileModes, ANewFileIsPrivateAndARewriteKeepsTheModeTheFileHad) {
    TempFolder temp;
    const std::string config = temp.file("config");
    const std::string path = config + "/qor-kestro/settings.ini";
    ScopedUmask mask(GetParam());
    linux_backend::IniSettingsStore store{path};
    ASSERT_TRUE(store.writeValue(kKey, "Personal Account", "up.kst"));
    EXPECT_EQ(permissionsOf(config), 0700);
    EXPECT_EQ(permissionsOf(config + "/qor-kestro"), 0700);
    EXPECT_EQ(permissionsOf(path), 0600);
    ASSERT_TRUE(store.writeValue(kKey, "MainTop", "10"));
    EXPECT_EQ(permissionsOf(path), 0600);

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(store.writeValue(kKey, "MainTop", "20"));
    EXPECT_EQ(permissionsOf(path), 0640);
    EXPECT_EQ(store.readValue(kKey, "MainTop"), "20");
}

INSTANTIATE_TEST_SUITE_P(Umasks, IniFileModes, ::testing::Values(022, 000), [](const auto& row) {
    return "Umask0" + std::to_string(row.param >> 3 & 7) + std::to_string(row.param & 7);
});

TEST(IniPaths, FollowXdgConfigHome) {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/custom/config");
    EXPECT_EQ(linux_backend::defaultSettingsPath(), "/custom/config/qor-kestro/settings.ini");
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(linux_backend::defaultSettingsPath(), "/home/u/.config/qor-kestro/settings.ini");
}

}  // namespace
}  // namespace kestro::test
