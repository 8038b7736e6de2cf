/*
 * Tests the setting value table and the store access beneath it. parseDecimal is the strict
 * integer parser. Each Setting has a table entry that gives its stored name and whether its text
 * is read as a flag, a number or a text with a default. Settings applies that rule to what is
 * stored under the main settings key. The raw read, write and delete calls give empty text or drop
 * a write, rather than failing, when the store cannot serve them.
 */
#include "core/settings/setting_values.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/settings/settings_access.h"
#include "memory_settings_store.h"

namespace kestro::test {
namespace {

TEST(ParseDecimal, TakesOnlyDecimalIntegersWithAnOptionalMinus) {
    struct Row {
        const char* text;
        std::optional<int> number;
    };
    // The full int range is accepted and one past the top is refused. Anything other than an
    // optional single minus followed by digits gives nothing, including spaces, a plus sign, hex
    // or a decimal point, and "-0" reads as 0.
    const Row rows[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"-0", 0},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"+5", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseDecimal(row.text), row.number) << '"' << row.text << '"';
    }
}

// Each row stores one text (or nothing) and reads it back through the table's rule.
struct StoredRow {
    Setting setting;
    // nullopt means no value is stored at all, while an empty string is stored as empty.
    std::optional<std::string> stored;
};

class StoredValues : public ::testing::Test {
  protected:
    Settings& with(const StoredRow& row) {
        // Clearing every key first keeps each row independent of the rows before it.
        store.keys.clear();
        if (row.stored) {
            // The text is stored under the table's name for the setting, the same name the
            // Settings reader looks up.
            store.keys[settings.keys().settingsKey][std::string(settingValue(row.setting).name)] =
                *row.stored;
        }
        return settings;
    }

    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
};

TEST_F(StoredValues, FlagsCompareExactlyWithOneAndAlwaysRecordWithZero) {
    struct Row {
        StoredRow value;
        bool on;
    };
    // Flags are on only for exactly "1", so "01", " 1", "true" and "2" are off. CheckAlwaysRecord
    // is the reverse: it is on unless the text is exactly "0", including when nothing is stored.
    const Row rows[] = {
        {{Setting::CheckInTray, std::nullopt}, false},
        {{Setting::CheckInTray, "1"}, true},
        {{Setting::CheckInTray, "0"}, false},
        {{Setting::CheckInTray, "01"}, false},
        {{Setting::CheckInTray, " 1"}, false},
        {{Setting::CheckSixtyMinsToAlert, "true"}, false},
        {{Setting::CheckSixtyMinsToAlert, "2"}, false},
        {{Setting::CheckRunWhenWinStarts, "1"}, true},
        {{Setting::CheckAlwaysRecord, std::nullopt}, true},
        {{Setting::CheckAlwaysRecord, ""}, true},
        {{Setting::CheckAlwaysRecord, "0"}, false},
        {{Setting::CheckAlwaysRecord, "1"}, true},
        {{Setting::CheckAlwaysRecord, "no"}, true},
        {{Setting::CheckAlwaysRecord, "00"}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(with(row.value).flag(row.value.setting), row.on)
            << settingValue(row.value.setting).name << " = " << row.value.stored.value_or("-");
    }
}

TEST_F(StoredValues, NumbersFollowTheirRangesAndGarbageLeavesTheDesignedState) {
    struct Row {
        StoredRow value;
        std::optional<int> number;
    };
    // Each number has its own rule. Window positions take any integer, alert minutes are clamped
    // into 0 to 1440 (1441 gives 1440, -3 gives 0), and the tree width drops anything outside 11
    // to 349. The adapter watch mode defaults to kWatchModeRas when absent and refuses values it
    // does not list. Unparsable text gives nothing in each of these rows.
    const Row rows[] = {
        {{Setting::MainTop, std::nullopt}, std::nullopt},
        {{Setting::MainTop, "abc"}, std::nullopt},
        {{Setting::MainTop, "-15"}, -15},
        {{Setting::MainLeft, "300"}, 300},
        {{Setting::SpinEdAlertMin, "90"}, 90},
        {{Setting::SpinEdAlertMin, "1441"}, 1440},
        {{Setting::SpinEdAlertMin, "-3"}, 0},
        {{Setting::SpinEdAlertMin, "ten"}, std::nullopt},
        {{Setting::DirWidthOfShellTree, "10"}, std::nullopt},
        {{Setting::DirWidthOfShellTree, "11"}, 11},
        {{Setting::DirWidthOfShellTree, "349"}, 349},
        {{Setting::DirWidthOfShellTree, "350"}, std::nullopt},
        {{Setting::DirWidthOfShellTree, "wide"}, std::nullopt},
        {{Setting::CheckOptionsAdapters, std::nullopt}, kWatchModeRas},
        {{Setting::CheckOptionsAdapters, "2"}, kWatchModeFromList},
        {{Setting::CheckOptionsAdapters, "1"}, kWatchModeAll},
        {{Setting::CheckOptionsAdapters, "7"}, std::nullopt},
        {{Setting::CheckOptionsAdapters, "-1"}, std::nullopt},
        {{Setting::CheckOptionsAdapters, "x"}, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(with(row.value).number(row.value.setting), row.number)
            << settingValue(row.value.setting).name << " = " << row.value.stored.value_or("-");
    }
}

TEST_F(StoredValues, TextsFallBackToTheirDefaultWhenEmpty) {
    // Missing and empty both fall back to the table default, which is "0" for EdBasicFee and empty
    // for PersonalAccount.
    EXPECT_EQ(with({Setting::EdBasicFee, std::nullopt}).text(Setting::EdBasicFee), "0");
    EXPECT_EQ(with({Setting::EdBasicFee, ""}).text(Setting::EdBasicFee), "0");
    EXPECT_EQ(with({Setting::EdAMinFee, "1.25"}).text(Setting::EdAMinFee), "1.25");
    EXPECT_EQ(with({Setting::PersonalAccount, std::nullopt}).text(Setting::PersonalAccount), "");
}

TEST(AlertPositionItem, MatchesAnItemWithoutRegardToCaseOnly) {
    struct Row {
        const char* text;
        std::optional<int> item;
    };
    // The four names map to items 0 to 3 regardless of case, but the text must otherwise match
    // exactly, with no trimming and no collapsing of doubled spaces.
    const Row rows[] = {
        {"Upper Left", 0},
        {"upper right", 1},
        {"LOWER LEFT", 2},
        {"lOwEr RiGhT", 3},
        {"", std::nullopt},
        {"Upper  Right", std::nullopt},
        {"Upper Right ", std::nullopt},
        {"Centre", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(alertPositionItem(row.text), row.item) << '"' << row.text << '"';
    }
}

TEST(SettingTable, NamesAreDistinct) {
    std::set<std::string_view> names;
    for (const SettingValue& value : kSettingValues) {
        // insert reports false for a name already in the set, so any duplicate name in the table
        // fails here.
        EXPECT_TRUE(names.insert(value.name).second) << value.name;
    }
}

TEST(SettingsAccess, ReadsEmptyForMissingAndDropsWritesThatCannotBeMade) {
    MemorySettingsStore store;
    const SettingsKeys keys = SettingsKeys::decode();
    // The main key is a fixed path and the other three keys are subkeys of it.
    EXPECT_EQ(keys.settingsKey, "Software\\Qor\\Kestro v3.2");
    EXPECT_EQ(keys.adaptersKey, keys.settingsKey + "\\Adapters");
    EXPECT_EQ(keys.phoneBooksKey, keys.settingsKey + "\\PhoneBooks");
    EXPECT_EQ(keys.folderHistoryKey, keys.settingsKey + "\\HistoryDir");

    EXPECT_EQ(readSetting(store, keys.settingsKey, "MainTop"), "");
    writeSetting(store, keys.adaptersKey, "0", "eth0");
    EXPECT_EQ(readSetting(store, keys.adaptersKey, "0"), "eth0");

    // Writing to a read-only key is dropped without error, so the later read still finds nothing.
    store.readOnlyKeys.insert(keys.settingsKey);
    writeSetting(store, keys.settingsKey, "MainTop", "5");
    EXPECT_EQ(readSetting(store, keys.settingsKey, "MainTop"), "");

    deleteSettingsKey(store, keys.adaptersKey);
    EXPECT_EQ(readSetting(store, keys.adaptersKey, "0"), "");
    deleteSettingsKey(store, keys.adaptersKey);  // already gone: nothing to report
}

}  // namespace
}  // namespace kestro::test
