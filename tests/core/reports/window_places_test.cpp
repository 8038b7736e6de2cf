/*
 * Tests the helpers that read and write stored window places. messageOutSetup turns the stored
 * message output top and left into optional positions and picks a taller list from the screen
 * height. storeMessageOutPosition writes the position as decimal text, and treeWidthSetup reads
 * the shell tree width. Each table row gets a fresh in-memory store, and text that does not parse
 * is reported in the setup's error field.
 */
#include "core/reports/window_places.h"

#include <gtest/gtest.h>

#include "memory_settings_store.h"

namespace kestro::test {
namespace {

class WindowPlaces : public ::testing::Test {
  protected:
    // Empty text leaves the setting absent, so a test can describe a missing value with "" instead
    // of storing an empty string.
    void store(Setting s, const std::string& text) {
        if (!text.empty()) {
            settings.write(s, text);
        }
    }

    MemorySettingsStore memory;
    Settings settings{memory, SettingsKeys::decode()};
};

TEST_F(WindowPlaces, MessageOutputSetUpStopsAtAPositionThatIsNotAWholeNumber) {
    struct Row {
        const char* name;
        std::string top, left;
        int screenHeight;
        std::optional<int> wantTop, wantLeft;
        bool taller;
        std::optional<std::string> error;
    };
    // The taller list turns on from a height of 1024 (1023 stays off), and negative positions are
    // kept. Parsing stops at the first bad value: a bad top leaves left unset even though "100" is
    // valid, while a bad left keeps the top of 200 already read.
    const Row rows[] = {
        {"nothing stored", "", "", 768, {}, {}, false, {}},
        {"tall screen", "", "", 1024, {}, {}, true, {}},
        {"one short of tall", "", "", 1023, {}, {}, false, {}},
        {"stored", "200", "100", 1200, 200, 100, true, {}},
        {"left of the first screen", "5", "-40", 768, 5, -40, false, {}},
        {"top not a number",
         "abc",
         "100",
         1200,
         {},
         {},
         false,
         "'abc' is not a valid integer value"},
        {"left not a number",
         "200",
         "1O0",
         1200,
         200,
         {},
         false,
         "'1O0' is not a valid integer value"},
    };
    for (const Row& row : rows) {
        MemorySettingsStore fresh;
        Settings s{fresh, SettingsKeys::decode()};
        if (!row.top.empty())
            s.write(Setting::MsgOutTop, row.top);
        if (!row.left.empty())
            s.write(Setting::MsgOutLeft, row.left);
        const MessageOutSetup setup = messageOutSetup(s, row.screenHeight);
        EXPECT_EQ(setup.top, row.wantTop) << row.name;
        EXPECT_EQ(setup.left, row.wantLeft) << row.name;
        EXPECT_EQ(setup.tallerList, row.taller) << row.name;
        EXPECT_EQ(setup.error, row.error) << row.name;
    }
}

TEST_F(WindowPlaces, MessageOutputPositionIsStoredAndReadBack) {
    storeMessageOutPosition(settings, 200, 100);
    EXPECT_EQ(settings.stored(Setting::MsgOutTop), "200");
    EXPECT_EQ(settings.stored(Setting::MsgOutLeft), "100");
    const MessageOutSetup setup = messageOutSetup(settings, 768);
    EXPECT_EQ(setup.top, 200);
    EXPECT_EQ(setup.left, 100);
}

TEST_F(WindowPlaces, TreeWidthIsTakenAboveTenAndBelowThreeHundredFifty) {
    // Only 11 through 349 are taken. Out-of-range values such as 10, 350 or -20 give no width but,
    // unlike unparsable text, no error either.
    const std::pair<std::string, std::optional<int>> rows[] = {
        {"", {}}, {"10", {}}, {"11", 11}, {"349", 349}, {"350", {}}, {"-20", {}},
    };
    for (const auto& [text, width] : rows) {
        MemorySettingsStore fresh;
        Settings s{fresh, SettingsKeys::decode()};
        if (!text.empty())
            s.write(Setting::DirWidthOfShellTree, text);
        const TreeWidthSetup setup = treeWidthSetup(s);
        EXPECT_EQ(setup.width, width) << text;
        EXPECT_FALSE(setup.error) << text;
    }
    // "wide" fails to parse, so both an empty width and the parse message are expected.
    store(Setting::DirWidthOfShellTree, "wide");
    const TreeWidthSetup bad = treeWidthSetup(settings);
    EXPECT_FALSE(bad.width);
    EXPECT_EQ(bad.error, "'wide' is not a valid integer value");
}

}  // namespace
}  // namespace kestro::test
