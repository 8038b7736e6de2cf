#pragma once
// Everything the dial-up window shows: texts, enabled flags, the log, the two timers' enabled
// flags and the window's visibility. The window copies these into its widgets after each call.

#include <string>
#include <vector>

#include "core/dialup/dial_texts.h"

namespace kestro {

struct DialButton {
    std::string caption;
    bool enabled = true;
};

struct DialEdit {
    std::string text;
    bool enabled = true;
};

struct DialEntryList {
    std::vector<std::string> items;
    int itemIndex = -1;  // -1: none selected
    bool enabled = true;

    bool hasSelection() const {
        return itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < items.size();
    }
    std::string selected() const { return hasSelection() ? items[itemIndex] : std::string(); }
};

struct DialLog {
    std::vector<std::string> lines;
    int scrolledTo = -1;  // the line the list was last scrolled to, -1: none
};

struct DialTimer {
    bool enabled = false;
};

struct DialControls {
    DialEntryList entries;
    DialEdit userName;
    DialEdit password;  // what the user typed; the window shows it masked, nothing logs it
    DialButton dialButton{std::string(dialtext::Connect), false};
    DialButton hangUpButton{std::string(dialtext::HangUp), false};
    DialButton exitButton{std::string(dialtext::ExitAtStart), true};
    DialButton refreshButton{std::string(dialtext::Refresh), true};
    std::string status;
    DialLog log;
    DialTimer watchTimer{true};
    DialTimer redialTimer{false};
    bool showing = false;
    bool minimized = false;
};

}  // namespace kestro
