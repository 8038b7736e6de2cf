#pragma once
// The main menu and the tray icon's popup menu, in their order. Every item is visible and
// enabled for the whole run; what changes is the check of "Disabled" (MainWindowModel) and the
// "Disconnect " item that the connection watch appends while a connection is up.

#include <array>
#include <string_view>

namespace kestro {

struct MenuItem {
    std::string_view name;     // the item's member and object name
    std::string_view caption;  // "-" is a separator
    std::string_view parent;   // the item it opens under; empty on the menu bar or in the popup
};

inline constexpr std::array kMainMenu{
    MenuItem{"mmClose", "Close", ""},
    MenuItem{"mmDial", "Dial", ""},
    MenuItem{"mmHistory", "History", ""},
    MenuItem{"mmHelp", "Help", ""},
    MenuItem{"mmKestroHelp", "Kestro Help", "mmHelp"},
    MenuItem{"mmHelpLine", "-", "mmHelp"},
    MenuItem{"mmHomePage", "Qor's Home Page", "mmHelp"},
    MenuItem{"mmAbout", "About", "mmHelp"},
};

// Right-aligned at the pointer, without automatic accelerator letters.
inline constexpr std::array kTrayMenu{
    MenuItem{"mnuAbout", "About", ""},   MenuItem{"mnuHelp", "Help", ""},
    MenuItem{"mnuLine1", "-", ""},       MenuItem{"mnuDialUp", "Dial Up", ""},
    MenuItem{"mnuOpen", "Open", ""},     MenuItem{"mnuHistory", "History", ""},
    MenuItem{"mnuLine2", "-", ""},       MenuItem{"mnuDisabled", "Disabled", ""},
    MenuItem{"mnuRemove", "Remove", ""},
};

// The Stop button of the " Current Status " group.
inline constexpr std::string_view kStopCaption = "Sto&p";
inline constexpr std::string_view kStopHint = "Disabled record";

}  // namespace kestro
