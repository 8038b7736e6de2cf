/*
 * Checks only through the SettingsStore interface, so any backend wrapped in a type with a store
 * member can be run against the same four tests.
 */
#pragma once
// One contract for every settings store: the in-memory fake and each platform's store (the INI
// file on Linux, the registry on Windows) behave alike. A platform's suite instantiates it:
//     INSTANTIATE_TYPED_TEST_SUITE_P(SettingsStoreContract, SettingsStoreContract, Stores);
// A store type has a member `store`.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/ports/settings_store.h"
#include "memory_settings_store.h"

namespace kestro::test {

// A registry-style path with backslashes between key parts; kAdapters is a subkey of it, used to
// test deleting a key together with its subkeys.
inline const std::string kKey = "Software\\Qor\\Kestro v3.2";
inline const std::string kAdapters = kKey + "\\Adapters";

// Wraps the in-memory fake in the shape the contract requires.
struct MemoryStore {
    MemorySettingsStore store;
};

template <class T>
class SettingsStoreContract : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so every test starts with a fresh, empty backend.
    T backend;
    SettingsStore& store() { return backend.store; }
};

TYPED_TEST_SUITE_P(SettingsStoreContract);

// All three calls run on an empty store, and a deleteValue that removes nothing answers false.
TYPED_TEST_P(SettingsStoreContract, MissingKeysAndValuesReadAsNothing) {
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), std::nullopt);
    EXPECT_FALSE(this->store().keyExists(kKey));
    EXPECT_FALSE(this->store().deleteValue(kKey, "MainTop"));
}

TYPED_TEST_P(SettingsStoreContract, ValuesRoundTripWhateverTheyHold) {
    // Names and values hold characters an INI line or section header could take for syntax, as
    // well as line ends, an empty value, a name that is a digit, and edge blanks; every one must
    // come back unchanged.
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
    // Writing a value creates its key.
    EXPECT_TRUE(this->store().keyExists(kKey));
}

TYPED_TEST_P(SettingsStoreContract, WritingAgainReplacesAndDeletingRemoves) {
    ASSERT_TRUE(this->store().writeValue(kKey, "MainTop", "10"));
    // The second write replaces the first instead of adding a second value.
    ASSERT_TRUE(this->store().writeValue(kKey, "MainTop", "20"));
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), "20");
    EXPECT_TRUE(this->store().deleteValue(kKey, "MainTop"));
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), std::nullopt);
}

TYPED_TEST_P(SettingsStoreContract, DeletingAKeyTakesItsSubKeysAndNothingElse) {
    ASSERT_TRUE(this->store().writeValue(kKey, "MainTop", "10"));
    ASSERT_TRUE(this->store().writeValue(kAdapters, "0", "eth0"));
    ASSERT_TRUE(this->store().writeValue(kAdapters + "\\Deeper", "x", "y"));
    // AdaptersOther starts with the same letters as Adapters, so it must survive: a key is deleted
    // by whole path parts, not by text prefix.
    ASSERT_TRUE(this->store().writeValue(kKey + "\\AdaptersOther", "0", "keep"));
    EXPECT_TRUE(this->store().deleteKey(kAdapters));
    EXPECT_FALSE(this->store().keyExists(kAdapters));
    EXPECT_EQ(this->store().readValue(kAdapters + "\\Deeper", "x"), std::nullopt);
    EXPECT_EQ(this->store().readValue(kKey + "\\AdaptersOther", "0"), "keep");
    EXPECT_EQ(this->store().readValue(kKey, "MainTop"), "10");
    // The key is already gone, so deleting it again answers false.
    EXPECT_FALSE(this->store().deleteKey(kAdapters));
}

// Every test defined with TYPED_TEST_P must be listed here, or gtest reports an error when the
// suite is registered.
REGISTER_TYPED_TEST_SUITE_P(SettingsStoreContract, MissingKeysAndValuesReadAsNothing,
                            ValuesRoundTripWhateverTheyHold, WritingAgainReplacesAndDeletingRemoves,
                            DeletingAKeyTakesItsSubKeysAndNothingElse);

}  // namespace kestro::test
