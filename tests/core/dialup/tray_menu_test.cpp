/*
 * Checks TrayMenu's disconnect item. Adding puts the caption last, and repeating the same caption
 * changes nothing. A different caption replaces the old item at the end. Removal takes out only a
 * last item whose caption starts with "Disconnect" in that case.
 */
#include "core/dialup/tray_menu.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

using Items = std::vector<std::string>;

TEST(TrayMenu, DisconnectItemIsAddedLastAndNeverTwice) {
    TrayMenu menu({"Open", "Remove"});
    menu.addDisconnectItem("Disconnect Office");
    menu.addDisconnectItem("Disconnect Office");
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Disconnect Office"}));

    menu.append("Extra");
    // The old "Disconnect Office" is no longer last, yet it disappears, and the new caption lands
    // after "Extra".
    menu.addDisconnectItem("Disconnect Home");
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Extra", "Disconnect Home"}));

    menu.removeDisconnectItem();
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Extra"}));
    EXPECT_FALSE(menu.hasDisconnectItem());
}

TEST(TrayMenu, FreeTakesOutOnlyALastItemThatReadsDisconnect) {
    TrayMenu empty({});
    empty.removeDisconnectItem();
    EXPECT_TRUE(empty.captions().empty());

    TrayMenu menu({"Open", "Remove"});
    menu.removeDisconnectItem();
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove"}));

    menu.addDisconnectItem("Disconnect Office");
    menu.append("Extra");
    // The disconnect item sits before "Extra", so removal finds no disconnect caption last and
    // leaves the menu alone.
    menu.removeDisconnectItem();
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Disconnect Office", "Extra"}));

    // A lowercase "disconnect" is not taken for the disconnect item.
    TrayMenu lower({"Open", "disconnect"});
    lower.removeDisconnectItem();
    EXPECT_EQ(lower.captions(), (Items{"Open", "disconnect"}));
}

}  // namespace
}  // namespace kestro
