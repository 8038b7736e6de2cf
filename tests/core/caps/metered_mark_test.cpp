// The counted connection's metered state and the option that marks it metered once a byte cap
// reaches its share, over a network manager whose answers the test gives when it chooses.

#include <gtest/gtest.h>

#include "core/caps/metered_mark.h"
#include "held_metered_connections.h"
#include "memory_settings_store.h"

namespace kestro::test {
namespace {

// Caps and usage are in bytes, so one GiB here is 1 073 741 824 bytes, and a reading of 40 GiB
// against the 50 GiB cap below is 40/50 = 80 %.
constexpr std::uint64_t GiB = 1024ULL * 1024 * 1024;

class MeteredMarkTest : public ::testing::Test {
  protected:
    // The stored option and share are read before any step runs, so each test starts from the
    // defaults in the empty in-memory store.
    MeteredMarkTest() { mark.loadSettings(); }

    // 50 GB total: `used` GB of it.
    void update(const std::string& interfaceName, std::uint64_t usedGiB) {
        // The Total cap is set again on every call, so a test that changes `caps` directly keeps
        // its own values only until it calls this helper.
        caps[capIndex(CapKind::Total)] = 50 * GiB;
        // The used bytes go in the second field of Usage; for example, usedGiB 39 is 39/50 = 78 %
        // of the cap.
        mark.update(interfaceName, Usage{0, usedGiB * GiB, 0}, caps);
    }

    // Members are built in declaration order, which is needed here because settings uses store and
    // mark uses settings and manager.
    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
    HeldMeteredConnections manager;
    MeteredMark mark{settings, &manager};
    // Value-initialised, so every cap starts empty and only the slots a test sets count.
    std::array<std::optional<std::uint64_t>, kCapCount> caps{};
};

// Only Yes and GuessYes count as metered. Unknown maps to the empty text, and each guessed state
// adds " (guessed)" to its plain text.
TEST(MeteredText, GuessedYesCountsAsMetered) {
    struct Row {
        Metered metered;
        const char* text;
        bool metered_;
    };
    for (const Row& row :
         {Row{Metered::Unknown, "", false}, Row{Metered::Yes, "metered connection", true},
          Row{Metered::No, "not metered", false},
          Row{Metered::GuessYes, "metered connection (guessed)", true},
          Row{Metered::GuessNo, "not metered (guessed)", false}}) {
        EXPECT_EQ(meteredText(row.metered), row.text);
        EXPECT_EQ(countsAsMetered(row.metered), row.metered_) << row.text;
    }
}

// A second update on the same interface asks nothing new. An empty name empties the line, and a
// new name asks again, so `asked` grows to two entries.
TEST_F(MeteredMarkTest, AsksOncePerCountedConnectionAndShowsItsState) {
    update("eth0", 1);
    update("eth0", 2);
    EXPECT_EQ(manager.asked, std::vector<std::string>{"eth0"});
    EXPECT_EQ(mark.stateLine(), "") << "nothing known before the answer";
    manager.answer(Metered::GuessYes);
    EXPECT_EQ(mark.stateLine(), "eth0: metered connection (guessed)");

    update("", 2);  // offline: nothing counted
    EXPECT_EQ(mark.stateLine(), "");
    update("wlan0", 2);
    EXPECT_EQ(manager.asked, (std::vector<std::string>{"eth0", "wlan0"}));
    manager.answer(Metered::No);
    EXPECT_EQ(mark.stateLine(), "wlan0: not metered");
}

TEST_F(MeteredMarkTest, AnAnswerForAConnectionNoLongerCountedIsDropped) {
    update("eth0", 1);
    update("wlan0", 1);
    // This answer is to the first question, about eth0, and it arrives after wlan0 became the
    // counted connection, so the line stays empty until wlan0's own answer.
    manager.answer(Metered::Yes);  // eth0's, late
    EXPECT_EQ(mark.stateLine(), "");
    manager.answer(Metered::GuessNo);
    EXPECT_EQ(mark.stateLine(), "wlan0: not metered (guessed)");
}

TEST_F(MeteredMarkTest, MarksOnceWhenAByteCapReachesTheShareAndSaysSo) {
    mark.setOption(true);
    // Turning the option on writes "1" under that key at once, with no separate save step.
    EXPECT_EQ(readSetting(store, settings.keys().settingsKey, "Check Cap Mark Metered"), "1");
    update("eth0", 39);  // 78 %
    manager.answer(Metered::GuessNo);
    update("eth0", 39);
    EXPECT_TRUE(manager.marked.empty());
    // At 40 GiB the usage is 40/50 = 80 %, the share at which the mark is expected; 39 GiB (78 %)
    // had left `marked` empty.
    update("eth0", 40);  // 80 %
    update("eth0", 41);
    ASSERT_EQ(manager.asked.size(), 1u);
    EXPECT_EQ(manager.marked, std::vector<std::string>{"eth0"}) << "once while it is pending";
    // An empty text finishes the mark without an error, so the note reports success, and the next
    // update asks the connection's state again.
    manager.finishMark("");
    update("eth0", 41);
    EXPECT_EQ(mark.markNote(),
              "Marked the connection on eth0 metered at 80 % of the Total cap, until the "
              "network manager forgets it; its stored profile is unchanged.");
    ASSERT_EQ(manager.asked.size(), 2u) << "its state is asked again";
    manager.answer(Metered::Yes);
    EXPECT_EQ(mark.stateLine(), "eth0: metered connection");
    // After a successful mark, 45 GiB (90 %) marks nothing more, so `marked` stays at one entry.
    update("eth0", 45);
    EXPECT_EQ(manager.marked.size(), 1u);
}

TEST_F(MeteredMarkTest, AConnectionAlreadyMeteredOrTheOptionOffIsLeftAlone) {
    update("eth0", 45);
    manager.answer(Metered::No);
    update("eth0", 46);
    EXPECT_TRUE(manager.marked.empty()) << "the option is off";

    mark.setOption(true);
    // At 95 % the share needs 47.5 GiB of the 50: 46 GiB (92 %) stays unmarked, and wwan0 at 49
    // GiB (98 %) is skipped only because GuessYes counts as metered.
    mark.setPercent(95);
    update("eth0", 46);
    EXPECT_TRUE(manager.marked.empty()) << "92 % is below 95 %";
    update("wwan0", 48);
    manager.answer(Metered::GuessYes);
    update("wwan0", 49);
    EXPECT_TRUE(manager.marked.empty()) << "guessed metered counts as metered";
}

TEST_F(MeteredMarkTest, AMarkRefusedIsToldAndNotTriedAgainOnTheSameConnection) {
    mark.setOption(true);
    update("eth0", 45);
    EXPECT_TRUE(manager.marked.empty()) << "not before its state is known";
    manager.answer(Metered::Unknown);
    update("eth0", 45);
    // A non-empty text is a refusal; it shows in the note, and eth0 is not tried again while it
    // stays the counted connection.
    manager.finishMark("not authorized");
    EXPECT_EQ(mark.markNote(),
              "The connection on eth0 could not be marked metered: not authorized");
    update("eth0", 46);
    EXPECT_EQ(manager.marked.size(), 1u);
    // A new connection is tried once again.
    update("", 46);
    update("eth0", 46);
    EXPECT_EQ(mark.markNote(), "");
    manager.answer(Metered::No);
    update("eth0", 46);
    EXPECT_EQ(manager.marked.size(), 2u);
}

TEST_F(MeteredMarkTest, TheShareIsStoredAndOnlyByteCapsCount) {
    mark.setPercent(1200);
    // The share is clamped to at most 999.
    EXPECT_EQ(mark.percent(), 999);
    mark.setPercent(60);
    // A second object over the same settings reads back 60 and the option still off, which shows
    // the share is stored and the option was never written.
    MeteredMark again(settings, &manager);
    again.loadSettings();
    EXPECT_EQ(again.percent(), 60);
    EXPECT_FALSE(again.optionOn());

    mark.setOption(true);
    caps = {};
    caps[capIndex(CapKind::OnlineTime)] = 3600;
    // 7200 seconds against a 3600-second cap is 200 %, yet nothing is marked, because the share is
    // checked only against byte caps.
    mark.update("eth0", Usage{7200, 0, 0}, caps);
    EXPECT_TRUE(manager.marked.empty()) << "an online-time cap does not mark";
}

TEST(MeteredMarkWithoutManager, AsksAndMarksNothing) {
    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
    // With a null manager, an update at 2 GiB against a 1 GiB cap asks nothing and marks nothing,
    // leaving both the state line and the note empty.
    MeteredMark mark(settings, nullptr);
    mark.setOption(true);
    std::array<std::optional<std::uint64_t>, kCapCount> caps{};
    caps[capIndex(CapKind::Total)] = GiB;
    mark.update("eth0", Usage{0, 2 * GiB, 0}, caps);
    EXPECT_EQ(mark.stateLine(), "");
    EXPECT_EQ(mark.markNote(), "");
}

}  // namespace
}  // namespace kestro::test
