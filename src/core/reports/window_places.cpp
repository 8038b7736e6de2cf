#include "core/reports/window_places.h"

#include "core/store/stamp.h"

namespace kestro {

namespace {

// The stored text as a whole number, a leading minus allowed (a window left of the first
// screen); anything else throws the conversion error.
int wholeNumber(const std::string& text) {
    if (const std::optional<int> number = parseDecimal(text)) {
        return *number;
    }
    return toInt(text);  // not a whole number: throws
}

// The stored value as a number; nothing when it is empty.
std::optional<int> storedNumber(const Settings& settings, Setting s) {
    const std::string text = settings.stored(s);
    if (text.empty()) {
        return std::nullopt;
    }
    return wholeNumber(text);
}

}  // namespace

MessageOutSetup messageOutSetup(const Settings& settings, int screenHeight) {
    MessageOutSetup setup;
    try {
        setup.top = storedNumber(settings, Setting::MsgOutTop);
        setup.left = storedNumber(settings, Setting::MsgOutLeft);
    } catch (const ConversionError& e) {
        setup.error = e.what();
        return setup;
    }
    setup.tallerList = screenHeight >= kTallScreenHeight;
    return setup;
}

void storeMessageOutPosition(Settings& settings, int top, int left) {
    settings.writeNumber(Setting::MsgOutTop, top);
    settings.writeNumber(Setting::MsgOutLeft, left);
}

TreeWidthSetup treeWidthSetup(const Settings& settings) {
    TreeWidthSetup setup;
    try {
        const std::optional<int> width = storedNumber(settings, Setting::DirWidthOfShellTree);
        if (width && *width > kTreeWidthAbove && *width < kTreeWidthBelow) {
            setup.width = width;
        }
    } catch (const ConversionError& e) {
        setup.error = e.what();
    }
    return setup;
}

}  // namespace kestro
