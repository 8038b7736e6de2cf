/*
 * Backs the adapter group of the Settings tab. The check-list is built from the interface names,
 * then the phone-book entries not yet listed, and the stored ticks are then put back. Ticks and
 * the chosen radio button wait until apply stores them under the adapters key and "Check Options
 * Adapters" and sets the watch mode. A fixed table gives each radio button's mode, caption, stored
 * tag and visibility. The tunnel check box writes its setting only when its state differs from the
 * stored flag.
 */
#include "core/net/adapter_selection.h"

#include <algorithm>
#include <array>

#include "core/net/ip_helper.h"

namespace kestro {
namespace {

// One row of the radio-button table.
struct ButtonDesign {
    WatchMode button;
    std::string_view caption;
    int tag;
    bool visible;
};

// In the order Apply looks for the checked one.
constexpr std::array<ButtonDesign, 3> kButtons{{
    {WatchMode::Dialup, "RAS", kWatchModeRas, true},
    {WatchMode::All, "All", kWatchModeAll, false},
    {WatchMode::FromList, "From list", kWatchModeFromList, true},
}};

// The button must have a row in kButtons, because the result of the search is dereferenced without
// a check.
const ButtonDesign& designOf(WatchMode button) {
    return *std::find_if(kButtons.begin(), kButtons.end(),
                         [button](const ButtonDesign& d) { return d.button == button; });
}

}  // namespace

AdapterSelection::AdapterSelection(NetworkInfo& net, Settings& settings, bool legacyWindows)
    : net_(net), settings_(settings), legacyWindows_(legacyWindows) {
    // The handler captures this, so it must not outlive the object.
    countTunnels_.onChange([this] {
        // Loading the stored state writes nothing back.
        if (settings_.flag(Setting::CheckTunnelInterfaces) != countTunnels_.checked()) {
            settings_.writeFlag(Setting::CheckTunnelInterfaces, countTunnels_.checked());
        }
    });
}

// Pending ticks are dropped, and only stored names are ticked again.
void AdapterSelection::rebuildAdapterList() {
    items_.clear();
    for (std::string& name : listInterfaceNames(net_)) {
        items_.push_back({std::move(name), false});
    }
    if (phoneBook_ != nullptr) {
        for (const std::string& entry : *phoneBook_) {
            if (!findItem(items_, entry)) {
                items_.push_back({entry, false});
            }
        }
    }
    restoreStoredTicks();
}

void AdapterSelection::restoreStoredTicks() {
    checkedAdapters_.clear();
    // With an empty list and no legacy mode, checkedAdapters stays empty.
    if (items_.empty() && !legacyWindows_) {
        return;
    }
    // With "eth0" and "ppp0" stored and only eth0 listed, eth0 is ticked and checkedAdapters is
    // [eth0]. In legacy mode, ppp0 is also appended, ticked, and watched.
    for (const std::string& name : storedNames(settings_.keys().adaptersKey)) {
        if (auto item = findItem(items_, name)) {
            items_[*item].checked = true;
        } else if (legacyWindows_) {
            items_.push_back({name, true});
        } else {
            continue;  // not shown and not watched, but it stays stored until the next Apply
        }
        checkedAdapters_.push_back(name);
    }
}

void AdapterSelection::apply() {
    checkedAdapters_.clear();
    // With an empty list, the stored ticks are left as they are and checkedAdapters stays empty.
    if (!items_.empty()) {
        storeTicks();
    }
    const int tag = watchButtonTag();
    mode_ = checkedButton_;
    settings_.writeNumber(Setting::CheckOptionsAdapters, tag);
}

void AdapterSelection::refresh() {
    items_.clear();
    rebuildAdapterList();
}

void AdapterSelection::setTicked(std::size_t item, bool checked) {
    if (item < items_.size()) {
        items_[item].checked = checked;
    }
}

void AdapterSelection::chooseButton(WatchMode button) {
    checkedButton_ = button;
}

void AdapterSelection::loadWatchModeSetting() {
    loadWatchMode(settings_.number(Setting::CheckOptionsAdapters));
}

// A tag that matches no button, or an empty tag, leaves both the button and the mode as they were.
void AdapterSelection::loadWatchMode(std::optional<int> tag) {
    for (const ButtonDesign& design : kButtons) {
        if (tag == design.tag) {
            checkedButton_ = design.button;
            mode_ = design.button;
        }
    }
}

void AdapterSelection::loadAlwaysRecordSetting() {
    // This only unticks: a missing flag or a set flag keeps the default tick.
    if (!settings_.flag(Setting::CheckAlwaysRecord)) {
        alwaysRecord_.setChecked(false);
    }
}

void AdapterSelection::loadTunnelSetting() {
    countTunnels_.setChecked(settings_.flag(Setting::CheckTunnelInterfaces));
}

void AdapterSelection::tickStoredPhoneBookEntries() {
    // This only ticks; names the list does not show are ignored.
    for (const std::string& name : storedNames(settings_.keys().phoneBooksKey)) {
        if (auto item = findItem(phoneBookItems_, name)) {
            phoneBookItems_[*item].checked = true;
        }
    }
}

int AdapterSelection::watchButtonTag() const {
    return checkedButton_ ? designOf(*checkedButton_).tag : kNoWatchButton;
}

RadioButton AdapterSelection::radio(WatchMode button) const {
    const ButtonDesign& design = designOf(button);
    return {design.caption, design.tag, design.visible, checkedButton_ == button};
}

// The stored list is rewritten from scratch, numbered without gaps. A name that could not be
// written, or an empty one (it would read as the end of the list), takes no number, so the
// names after it are still found at the next start.
void AdapterSelection::storeTicks() {
    const std::string& key = settings_.keys().adaptersKey;
    deleteSettingsKey(settings_.store(), key);
    int n = 0;
    // checkedAdapters takes every ticked name, even one left unstored. With ticks on "" and
    // "eth0", both are listed, and eth0 is stored as "0".
    for (const CheckListItem& item : items_) {
        if (!item.checked) {
            continue;
        }
        checkedAdapters_.push_back(item.text);
        if (!item.text.empty() && settings_.store().writeValue(key, std::to_string(n), item.text)) {
            ++n;
        }
    }
}

// This gives the index of the first exact match.
std::optional<std::size_t> AdapterSelection::findItem(const std::vector<CheckListItem>& items,
                                                      const std::string& text) {
    auto found = std::find_if(items.begin(), items.end(),
                              [&text](const CheckListItem& item) { return item.text == text; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - items.begin());
}

std::vector<std::string> AdapterSelection::storedNames(const std::string& key) const {
    return readNumberedValues(settings_.store(), key);
}

}  // namespace kestro
