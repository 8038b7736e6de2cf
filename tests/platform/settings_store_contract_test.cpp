// One contract for every settings store: the in-memory fake and the INI file behave alike.

#include <gtest/gtest.h>

#include <filesystem>

#include "memory_settings_store.h"
#include "platform/linux/ini_settings_store.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

const std::string kKey = "Software\\Qor\\Kestro v3.2";
const std::string kAdapters = kKey + "\\Adapters";

struct MemoryStore {
    MemorySettingsStore store;
};

struct IniStore {
    TempFolder folder;
    linux_backend::IniSettingsStore store{folder.file("qor-kestro/settings.ini")};
};

template <class T>
class SettingsStoreContract : public ::testing::Test {
  protected:
    T backend;
    SettingsStore& store() { return backend.store; }
};

using Stores = ::testing::Types<MemoryStore, IniStore>;
TYPED_TEST_SUITE(SettingsStoreContract, Stores);

TYPED_TEST(SettingsStoreContract, MissingKeysAndValuesReadAsNothing) {
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), std::nullopt);
    EXPECT_FALSE(this->store().keyExists(kKey));
    EXPECT_FALSE(this->store().deleteValue(kKey, "MainTop"));
}

TYPED_TEST(SettingsStoreContract, ValuesRoundTripWhateverTheyHold) {
    const std::pair<std::string, std::string> values[] = {
        {"Check In Tray", "1"},
        {"Last Directory", "/home/user/Period files/"},
        {"with = sign", "a=b=c"},
        {"0", "eth0"},
        {"multi", "line one\nline two\r\nend\\n"},
        {"empty", ""},
        {"[odd;name#", " leading and trailing blanks "},
    };
    for (const auto& [name, value] : values) {
        ASSERT_TRUE(this->store().writeValue(kKey, name, value)) << name;
    }
    for (const auto& [name, value] : values) {
        EXPECT_EQ(this->store().readValue(kKey, name), value) << name;
    }
    EXPECT_TRUE(this->store().keyExists(kKey));
}

TYPED_TEST(SettingsStoreContract, WritingAgainReplacesAndDeletingRemoves) {
    ASSERT_TRUE(this->store().writeValue(kKey, "MainTop", "10"));
    ASSERT_TRUE(this->store().writeValue(kKey, "MainTop", "20"));
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), "20");
    EXPECT_TRUE(this->store().deleteValue(kKey, "MainTop"));
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), std::nullopt);
}

TYPED_TEST(SettingsStoreContract, DeletingAKeyTakesItsSubKeysAndNothingElse) {
    ASSERT_TRUE(this->store().writeValue(kKey, "MainTop", "10"));
    ASSERT_TRUE(this->store().writeValue(kAdapters, "0", "eth0"));
    ASSERT_TRUE(this->store().writeValue(kAdapters + "\\Deeper", "x", "y"));
    ASSERT_TRUE(this->store().writeValue(kKey + "\\AdaptersOther", "0", "keep"));
    EXPECT_TRUE(this->store().deleteKey(kAdapters));
    EXPECT_FALSE(this->store().keyExists(kAdapters));
    EXPECT_EQ(this->store().readValue(kAdapters + "\\Deeper", "x"), std::nullopt);
    EXPECT_EQ(this->store().readValue(kKey + "\\AdaptersOther", "0"), "keep");
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), "10");
    EXPECT_FALSE(this->store().deleteKey(kAdapters));
}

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

    linux_backend::IniSettingsStore folderInTheWay{folder.path().string()};
    EXPECT_EQ(folderInTheWay.readValue(kKey, "MainTop"), std::nullopt);
    EXPECT_FALSE(folderInTheWay.writeValue(kKey, "MainTop", "1"));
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

TEST(IniPaths, FollowXdgConfigHome) {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/custom/config");
    EXPECT_EQ(linux_backend::defaultSettingsPath(), "/custom/config/qor-kestro/settings.ini");
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(linux_backend::defaultSettingsPath(), "/home/u/.config/qor-kestro/settings.ini");
}

}  // namespace
}  // namespace kestro::test
