// The hang-up at 100 %: only a counted dial-up connection, once per connection, with the
// alert's text naming the cap and the connection.

#include <gtest/gtest.h>

#include "core/caps/cap_hang_up.h"
#include "memory_settings_store.h"

namespace kestro::test {
namespace {

constexpr std::uint64_t GiB = 1024ULL * 1024 * 1024;

// Every test starts with two caps: a total of 5 GiB and an online time of 3600 seconds. Downloaded
// and Uploaded stay empty, meaning no cap.
class CapHangUpTest : public ::testing::Test {
  protected:
    CapHangUpTest() {
        caps[capIndex(CapKind::Total)] = 5 * GiB;
        caps[capIndex(CapKind::OnlineTime)] = 3600;
    }
    // Forwards the counted entry's name, the use and the fixture's caps and locale. The result is
    // the alert text when a hang-up is due, otherwise nullopt.
    std::optional<std::string> check(const std::string& entry, Usage use) {
        return hangUp.check(entry, use, caps, locale);
    }

    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
    CapHangUp hangUp{settings};
    StoredFormLocale locale;
    std::array<std::optional<std::uint64_t>, kCapCount> caps{};
};

TEST_F(CapHangUpTest, HangsUpACountedDialupConnectionOnceAtTheFullCap) {
    hangUp.setOption(true);
    EXPECT_EQ(readSetting(store, settings.keys().settingsKey, "Check Cap Hang Up"), "1");
    // The use reads as seconds, downloaded, uploaded. The total here is 5 GiB - 1, one byte under
    // the cap, so no hang-up.
    EXPECT_EQ(check("Office VPN", {60, 5 * GiB - 1, 0}), std::nullopt) << "99 %";
    // 4 GiB + (GiB + 1) is one byte over 5 GiB. The 60 seconds are under 2 % of the hour, so the
    // text names only the total.
    EXPECT_EQ(check("Office VPN", {60, 4 * GiB, GiB + 1}),
              "Cap reached\r\n\r\nTotal: 100% of 5.00 GB\r\n\r\nThe dial-up connection Office "
              "VPN was hung up, as the caps' settings ask at 100 %.");
    // Still over both figures, yet the same entry is not hung up a second time.
    EXPECT_EQ(check("Office VPN", {61, 6 * GiB, 0}), std::nullopt) << "once while it is up";
    // Down, and dialled again: hung up again, this time by its hours.
    EXPECT_EQ(check("", {61, 6 * GiB, 0}), std::nullopt);
    // With the total cap gone, only the hours are left to trigger: 3600 of 3600 seconds is exactly
    // 100 %.
    caps[capIndex(CapKind::Total)].reset();
    const std::optional<std::string> again = check("Office VPN", {3600, 6 * GiB, 0});
    ASSERT_TRUE(again);
    EXPECT_NE(again->find("Online time: 100% of 01:00:00"), std::string::npos) << *again;
}

TEST_F(CapHangUpTest, NothingWithoutTheOptionADialupConnectionOrAKnownUse) {
    EXPECT_EQ(check("Office VPN", {3600 * 2, 6 * GiB, 0}), std::nullopt) << "the option is off";
    hangUp.setOption(true);
    EXPECT_EQ(check("", {3600 * 2, 6 * GiB, 0}), std::nullopt) << "no dial-up connection counted";
    EXPECT_EQ(hangUp.check("Office VPN", std::nullopt, caps, locale), std::nullopt);
    // A fresh object on the same settings reads the option that setOption stored above.
    CapHangUp stored(settings);
    stored.loadSettings();
    EXPECT_TRUE(stored.optionOn());
}

}  // namespace
}  // namespace kestro::test
