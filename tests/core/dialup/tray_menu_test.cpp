#include "core/dialup/tray_menu.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

using Items = std::vector<std::string>;

TEST(TrayMenu, DisconnectItemIsAddedLastAndNeverTwice) {
    TrayMenu menu({"Open", "Remove"});
    menu.Create_Dynamical_DisconnectMenu("Disconnect Office");
    menu.Create_Dynamical_DisconnectMenu("Disconnect Office");
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Disconnect Office"}));

    menu.append("Extra");
    menu.Create_Dynamical_DisconnectMenu("Disconnect Home");
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Extra", "Disconnect Home"}));

    menu.Free_Dynamical_DisconnectMenu();
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Extra"}));
    EXPECT_FALSE(menu.hasDisconnectItem());
}

TEST(TrayMenu, FreeTakesOutOnlyALastItemThatReadsDisconnect) {
    TrayMenu empty({});
    empty.Free_Dynamical_DisconnectMenu();
    EXPECT_TRUE(empty.captions().empty());

    TrayMenu menu({"Open", "Remove"});
    menu.Free_Dynamical_DisconnectMenu();
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove"}));

    menu.Create_Dynamical_DisconnectMenu("Disconnect Office");
    menu.append("Extra");
    menu.Free_Dynamical_DisconnectMenu();
    EXPECT_EQ(menu.captions(), (Items{"Open", "Remove", "Disconnect Office", "Extra"}));

    TrayMenu lower({"Open", "disconnect"});
    lower.Free_Dynamical_DisconnectMenu();
    EXPECT_EQ(lower.captions(), (Items{"Open", "disconnect"}));
}

}  // namespace
}  // namespace kestro
