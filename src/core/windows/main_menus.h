#pragma once
// The main menu and the tray icon's popup menu, in their order. Every item is visible and
// enabled for the whole run; what changes is the check of "Disabled" (MainWindowModel) and the
// "Disconnect " item that the connection watch appends while a connection is up.

#include <array>
#include <cstddef>
#include <string_view>

namespace kestro {

// What choosing an item does. A window runs it through a switch without a default, so the
// compiler names any command that no window handles.
enum class MenuCommand {
    None,  // a separator, or an item that opens a submenu
    Close,
    DialFromMenu,
    DialFromTray,
    Open,
    History,
    Applications,  // the History window's Applications page
    ToggleDisabled,
    Remove,
    About,
    Help,
    HomePage,
};

struct MenuItem {
    std::string_view name;     // the item's member and object name
    std::string_view caption;  // "-" is a separator
    std::string_view parent;   // the item it opens under; empty on the menu bar or in the popup
    MenuCommand command = MenuCommand::None;
};

// clang-format off
inline constexpr std::array kMainMenu{
    MenuItem{"mmClose",      "Close",           "",       MenuCommand::Close},
    MenuItem{"mmDial",       "Dial",            "",       MenuCommand::DialFromMenu},
    MenuItem{"mmHistory",    "History",         "",       MenuCommand::History},
    MenuItem{"mmApplications", "Applications",  "",       MenuCommand::Applications},
    MenuItem{"mmHelp",       "Help",            ""},
    MenuItem{"mmKestroHelp", "Kestro Help",     "mmHelp", MenuCommand::Help},
    MenuItem{"mmHelpLine",   "-",               "mmHelp"},
    MenuItem{"mmHomePage",   "Qor's Home Page", "mmHelp", MenuCommand::HomePage},
    MenuItem{"mmAbout",      "About",           "mmHelp", MenuCommand::About},
};

// Right-aligned at the pointer, without automatic accelerator letters.
inline constexpr std::array kTrayMenu{
    MenuItem{"mnuAbout",    "About",    "", MenuCommand::About},
    MenuItem{"mnuHelp",     "Help",     "", MenuCommand::Help},
    MenuItem{"mnuLine1",    "-",        ""},
    MenuItem{"mnuDialUp",   "Dial Up",  "", MenuCommand::DialFromTray},
    MenuItem{"mnuOpen",     "Open",     "", MenuCommand::Open},
    MenuItem{"mnuHistory",  "History",  "", MenuCommand::History},
    MenuItem{"mnuLine2",    "-",        ""},
    MenuItem{"mnuDisabled", "Disabled", "", MenuCommand::ToggleDisabled},
    MenuItem{"mnuRemove",   "Remove",   "", MenuCommand::Remove},
};
// clang-format on

// Every item runs a command, but for separators and the items that open a submenu.
template <std::size_t N>
constexpr bool everyItemHasItsCommand(const std::array<MenuItem, N>& menu) {
    for (const MenuItem& item : menu) {
        bool opensSubmenu = false;
        for (const MenuItem& other : menu) {
            opensSubmenu = opensSubmenu || other.parent == item.name;
        }
        const bool needsCommand = item.caption != "-" && !opensSubmenu;
        if (needsCommand != (item.command != MenuCommand::None)) {
            return false;
        }
    }
    return true;
}
static_assert(everyItemHasItsCommand(kMainMenu), "a main menu item without its command");
static_assert(everyItemHasItsCommand(kTrayMenu), "a tray menu item without its command");

// The Stop button of the " Current Status " group.
inline constexpr std::string_view kStopCaption = "Sto&p";
inline constexpr std::string_view kStopHint = "Disabled record";

}  // namespace kestro
