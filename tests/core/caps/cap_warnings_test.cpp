// Which thresholds warn, what the warning says, how the given warnings are remembered, and the
// tray hint's length.

#include <gtest/gtest.h>

#include "core/caps/cap_warnings.h"
#include "core/caps/caps_model.h"

namespace kestro::test {
namespace {

// Binary gigabytes, the unit the messages show as GB. The two arrays are indexed in the order
// Downloaded, Uploaded, Total, OnlineTime.
constexpr std::uint64_t GiB = 1024ULL * 1024 * 1024;
using Caps = std::array<std::optional<std::uint64_t>, kCapCount>;
using Used = std::array<std::uint64_t, kCapCount>;

TEST(GivenCapWarnings, RoundTripsThroughTheirStoredText) {
    // Tokens are split on any run of blanks. A word that names no cap and threshold is kept as it
    // stands.
    GivenCapWarnings given = GivenCapWarnings::parse("total80  down100 garbage");
    EXPECT_TRUE(given.given(CapKind::Total, 80));
    EXPECT_TRUE(given.given(CapKind::Downloaded, 100));
    EXPECT_FALSE(given.given(CapKind::Total, 100));
    EXPECT_FALSE(given.given(CapKind::Uploaded, 80));
    given.add(CapKind::OnlineTime, 90);
    given.add(CapKind::OnlineTime, 90);
    // Adding the same threshold twice keeps one copy. The text lists the tokens sorted and joined
    // by single blanks, with online time written as "hours".
    EXPECT_EQ(given.text(), "down100 garbage hours90 total80");
    EXPECT_TRUE(GivenCapWarnings::parse("").empty());
    // The settings value name combines the period's file name with its creation date, so each
    // period remembers its own warnings.
    EXPECT_EQ(GivenCapWarnings::valueName("home.kst", "2024/03/01"),
              "Cap Warnings home.kst 2024/03/01");
}

TEST(GivenCapWarnings, ACapChangedForgetsTheThresholdsItsUseIsBelow) {
    struct Row {
        const char* name;
        std::optional<std::uint64_t> cap;
        const char* left;
    };
    // 9 GB used; given: the total's 80 and 100, the download's 80, and a word of no cap.
    const Row rows[] = {
        {"cap raised above the use", 20 * GiB, "down80 garbage"},
        {"cap raised between the thresholds", 10 * GiB, "down80 garbage total80"},
        {"cap kept", 9 * GiB, "down80 garbage total100 total80"},
        {"cap lowered", 5 * GiB, "down80 garbage total100 total80"},
        {"cap removed", std::nullopt, "down80 garbage"},
    };
    for (const Row& row : rows) {
        GivenCapWarnings given = GivenCapWarnings::parse("total80 total100 down80 garbage");
        // With 9 GiB used, a 20 GiB cap gives 45 %, which drops both total marks; 10 GiB gives 90
        // %, which drops only total100. A cap of 9 GiB or lower keeps both, and no cap drops every
        // total mark. Other kinds and unknown words stay.
        given.rearmBelow(CapKind::Total, 9 * GiB, row.cap);
        EXPECT_EQ(given.text(), row.left) << row.name;
    }
}

TEST(CapWarnings, EachThresholdWarnsOnceAndTwoAtOnceWarnOnce) {
    // Downloaded 50 GiB, Uploaded no cap, Total 100 GiB, OnlineTime ten hours.
    const Caps caps{50 * GiB, std::nullopt, 100 * GiB, 10 * 3600};
    GivenCapWarnings given;
    // Nothing reached.
    EXPECT_TRUE(takeNewWarnings(caps, {39 * GiB, 99 * GiB, 40 * GiB, 0}, {80, 100}, given).empty());
    // Downloaded reaches 80 %; uploaded has no cap, however much it moves.
    auto warnings = takeNewWarnings(caps, {40 * GiB, 99 * GiB, 79 * GiB, 0}, {80, 100}, given);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind, CapKind::Downloaded);
    EXPECT_EQ(warnings[0].threshold, 80);
    EXPECT_EQ(given.text(), "down80");
    // The same use again: already given.
    EXPECT_TRUE(takeNewWarnings(caps, {41 * GiB, 99 * GiB, 79 * GiB, 0}, {80, 100}, given).empty());
    // Online time passes both thresholds between two looks, total reaches 80 %: one warning
    // each, the highest threshold for the time.
    warnings = takeNewWarnings(caps, {41 * GiB, 0, 80 * GiB, 11 * 3600}, {80, 100}, given);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].kind, CapKind::Total);
    EXPECT_EQ(warnings[0].threshold, 80);
    EXPECT_EQ(warnings[1].kind, CapKind::OnlineTime);
    EXPECT_EQ(warnings[1].threshold, 100);
    EXPECT_EQ(given.text(), "down80 hours100 hours80 total80");
    // Twelve hours reach nothing not already given, so there is no new warning.
    EXPECT_TRUE(
        takeNewWarnings(caps, {41 * GiB, 0, 80 * GiB, 12 * 3600}, {80, 100}, given).empty());
}

TEST(CapWarnings, AThresholdTurnedOffNeverWarns) {
    GivenCapWarnings given;
    const Caps caps{GiB, std::nullopt, std::nullopt, std::nullopt};
    // Threshold 0 is off, so 2 GiB of a 1 GiB cap (200 %) warns and records only at 100.
    const auto warnings = takeNewWarnings(caps, {2 * GiB, 0, 0, 0}, {0, 100}, given);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].threshold, 100);
    EXPECT_EQ(given.text(), "down100");
}

TEST(CapWarnings, MessageNamesEachCapWithItsShare) {
    const StoredFormLocale locale;
    const std::vector<CapWarning> warnings{{CapKind::Total, 80, 41 * GiB, 50 * GiB},
                                           {CapKind::OnlineTime, 100, 41 * 3600, 40 * 3600}};
    // 41 of 50 GiB is 82 %; 41 of 40 hours is 102.5 %, shown as 102. Time caps are shown as
    // hh:mm:ss. Lines are joined with CRLF, a blank line comes before the closing text, and an
    // empty closing text adds nothing after the last line.
    EXPECT_EQ(capWarningMessage(warnings, "12 days left in the period", locale),
              "Cap warning\r\n\r\nTotal: 82% of 50.00 GB\r\nOnline time: 102% of 40:00:00"
              "\r\n\r\n12 days left in the period");
    EXPECT_EQ(capWarningMessage({warnings[0]}, "", locale),
              "Cap warning\r\n\r\nTotal: 82% of 50.00 GB");
}

TEST(TrayHint, KeepsTheHintFirstAndStaysWithinTheLongestHint) {
    EXPECT_EQ(trayHintWithCaps("Qor Kestro v3.2", ""), "Qor Kestro v3.2");
    EXPECT_EQ(trayHintWithCaps("Qor Kestro v3.2", "Total cap: 82%"),
              "Qor Kestro v3.2\nTotal cap: 82%");
    const std::string longHint(120, 'h');
    const std::string cut = trayHintWithCaps(longHint, "Online time cap: 100%");
    // The 120-character hint and its newline survive whole, as 121 characters, so the cut falls on
    // the cap line.
    EXPECT_EQ(cut.size(), kLongestTrayHint);
    EXPECT_EQ(cut.substr(0, 121), longHint + "\n");
}

}  // namespace
}  // namespace kestro::test
