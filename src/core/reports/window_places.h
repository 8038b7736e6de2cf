#pragma once
// What the report windows read from the settings when they open: the message-output window's
// remembered position and the directory chooser's tree width. A stored text that is not a
// whole number stops the window's set-up at that value; the conversion error is shown and
// what follows in the set-up is not done.

#include <optional>
#include <string>

#include "core/settings/settings_access.h"

namespace kestro {

inline constexpr int kTallScreenHeight = 1024;  // from this screen height on...
inline constexpr int kTallerListBy = 150;       // ...the listing is this much taller

struct MessageOutSetup {
    std::optional<int> top;
    std::optional<int> left;
    bool tallerList = false;
    std::optional<std::string> error;  // the conversion error that stopped the set-up
};

MessageOutSetup messageOutSetup(const Settings& settings, int screenHeight);
void storeMessageOutPosition(Settings& settings, int top, int left);

struct TreeWidthSetup {
    std::optional<int> width;  // a stored width above 10 and below 350
    std::optional<std::string> error;
};

TreeWidthSetup treeWidthSetup(const Settings& settings);

}  // namespace kestro
