#include "core/windows/main_menus.h"

#include <gtest/gtest.h>

#include <array>

namespace kestro {
namespace {

// The check the build makes of both menus catches an item without its command, a separator or
// a submenu with one, and passes a menu made right.
TEST(MainMenus, EveryItemMustHaveItsCommand) {
    constexpr std::array right{MenuItem{"top", "Top", ""},
                               MenuItem{"run", "Run", "top", MenuCommand::Open},
                               MenuItem{"line", "-", "top"}};
    constexpr std::array withoutCommand{MenuItem{"run", "Run", ""}};
    constexpr std::array separatorWithCommand{MenuItem{"line", "-", "", MenuCommand::Help}};
    constexpr std::array submenuWithCommand{MenuItem{"top", "Top", "", MenuCommand::Help},
                                            MenuItem{"run", "Run", "top", MenuCommand::Open}};
    EXPECT_TRUE(everyItemHasItsCommand(right));
    EXPECT_FALSE(everyItemHasItsCommand(withoutCommand));
    EXPECT_FALSE(everyItemHasItsCommand(separatorWithCommand));
    EXPECT_FALSE(everyItemHasItsCommand(submenuWithCommand));
}

// The items whose windows' events start the same action share one command.
TEST(MainMenus, TheMainMenuAndTheTrayShareTheirCommands) {
    const auto commandOf = [](const auto& menu, std::string_view name) {
        for (const MenuItem& item : menu) {
            if (item.name == name) {
                return item.command;
            }
        }
        return MenuCommand::None;
    };
    EXPECT_EQ(commandOf(kMainMenu, "mmAbout"), commandOf(kTrayMenu, "mnuAbout"));
    EXPECT_EQ(commandOf(kMainMenu, "mmKestroHelp"), commandOf(kTrayMenu, "mnuHelp"));
    EXPECT_EQ(commandOf(kMainMenu, "mmHistory"), commandOf(kTrayMenu, "mnuHistory"));
    EXPECT_NE(commandOf(kMainMenu, "mmDial"), commandOf(kTrayMenu, "mnuDialUp"));
}

}  // namespace
}  // namespace kestro
