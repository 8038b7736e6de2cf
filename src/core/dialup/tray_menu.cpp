/*
 * Keeps the tray menu's captions in a vector, each flagged as the disconnect item or an ordinary
 * one. The constructor and append add ordinary items, while addDisconnectItem keeps at most one
 * flagged item and always puts it last.
 */
#include "core/dialup/tray_menu.h"

#include <algorithm>
#include <utility>

#include "core/dialup/dial_texts.h"

namespace kestro {

std::string disconnectCaption(const std::string& entryName) {
    return std::string(dialtext::DisconnectPrefix) + entryName;
}

TrayMenu::TrayMenu(std::vector<std::string> captions) {
    for (std::string& caption : captions) {
        append(std::move(caption));
    }
}

void TrayMenu::addDisconnectItem(const std::string& caption) {
    // Every flagged item is dropped first, which keeps the disconnect item unique when a new
    // connection replaces the old one.
    std::erase_if(items_, [](const Item& item) { return item.disconnect; });
    items_.push_back({caption, true});
}

void TrayMenu::removeDisconnectItem() {
    // Goes by the caption's mark rather than the flag, and looks only at the last item.
    if (!items_.empty() &&
        items_.back().caption.find(dialtext::DisconnectMark) != std::string::npos) {
        items_.pop_back();
    }
}

void TrayMenu::append(std::string caption) {
    items_.push_back({std::move(caption), false});
}

std::vector<std::string> TrayMenu::captions() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const Item& item : items_) {
        out.push_back(item.caption);
    }
    return out;
}

bool TrayMenu::hasDisconnectItem() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const Item& item) { return item.disconnect; });
}

}  // namespace kestro
