#include "core/net/adapter_selection.h"

#include <algorithm>
#include <array>

#include "core/net/ip_helper.h"

namespace kestro {
namespace {

struct ButtonDesign {
    WatchButton button;
    std::string_view caption;
    int tag;
    bool visible;
};

// In the order Apply looks for the checked one.
constexpr std::array<ButtonDesign, 3> kButtons{{
    {WatchButton::RAS, "RAS", kWatchModeRas, true},
    {WatchButton::All, "All", kWatchModeAll, false},
    {WatchButton::FromList, "From list", kWatchModeFromList, true},
}};

// A settings file could in principle hold an endless run of numbered values; a list longer
// than this is not one the program wrote.
constexpr int kMaxStoredNames = 65536;

const ButtonDesign& designOf(WatchButton button) {
    return *std::find_if(kButtons.begin(), kButtons.end(),
                         [button](const ButtonDesign& d) { return d.button == button; });
}

}  // namespace

AdapterSelection::AdapterSelection(NetworkInfo& net, Settings& settings, bool legacyWindows)
    : net_(net), settings_(settings), legacyWindows_(legacyWindows) {}

void AdapterSelection::Get_Adapters_To_List() {
    lstAdapters_.clear();
    for (std::string& name : ListInterfaceNames(net_)) {
        lstAdapters_.push_back({std::move(name), false});
    }
    if (phoneBook_ != nullptr) {
        for (const std::string& entry : *phoneBook_) {
            if (!findItem(lstAdapters_, entry)) {
                lstAdapters_.push_back({entry, false});
            }
        }
    }
    Restore_Check_Of_Adapters_List_From_Reg();
}

void AdapterSelection::Restore_Check_Of_Adapters_List_From_Reg() {
    mode_.CheckedAdapters.clear();
    if (lstAdapters_.empty() && !legacyWindows_) {
        return;
    }
    for (const std::string& name : storedNames(settings_.keys().AdaptersKey)) {
        if (auto item = findItem(lstAdapters_, name)) {
            lstAdapters_[*item].checked = true;
        } else if (legacyWindows_) {
            lstAdapters_.push_back({name, true});
        } else {
            continue;  // not shown and not watched, but it stays stored until the next Apply
        }
        mode_.CheckedAdapters.push_back(name);
    }
}

void AdapterSelection::btnAdaptersApplyClick() {
    mode_.CheckedAdapters.clear();
    if (!lstAdapters_.empty()) {
        storeTicks();
    }
    const int tag = watchButtonTag();
    mode_.RasMode = false;
    mode_.ListMode = false;
    if (checkedButton_) {
        setMode(*checkedButton_);
    }
    settings_.writeNumber(Setting::CheckOptionsAdapters, tag);
}

void AdapterSelection::btnAdaptersRefreshClick() {
    lstAdapters_.clear();
    Get_Adapters_To_List();
}

void AdapterSelection::lstAdaptersClickCheck(std::size_t item, bool checked) {
    if (item < lstAdapters_.size()) {
        lstAdapters_[item].checked = checked;
    }
}

void AdapterSelection::rbClick(WatchButton button) {
    checkedButton_ = button;
}

void AdapterSelection::LoadWatchModeSetting() {
    LoadWatchMode(settings_.number(Setting::CheckOptionsAdapters));
}

void AdapterSelection::LoadWatchMode(std::optional<int> tag) {
    for (const ButtonDesign& design : kButtons) {
        if (tag == design.tag) {
            checkedButton_ = design.button;
            setMode(design.button);
        }
    }
}

void AdapterSelection::LoadAlwaysRecordSetting() {
    if (!settings_.flag(Setting::CheckAlwaysRecord)) {
        chkAlwaysRecord.setChecked(false);
    }
}

void AdapterSelection::PhoneBookEntries_Are_Checked_OrNot() {
    for (const std::string& name : storedNames(settings_.keys().PhoneBooksKey)) {
        if (auto item = findItem(lstPhoneBook, name)) {
            lstPhoneBook[*item].checked = true;
        }
    }
}

int AdapterSelection::watchButtonTag() const {
    return checkedButton_ ? designOf(*checkedButton_).tag : kNoWatchButton;
}

RadioButton AdapterSelection::radio(WatchButton button) const {
    const ButtonDesign& design = designOf(button);
    return {design.caption, design.tag, design.visible, checkedButton_ == button};
}

void AdapterSelection::setMode(WatchButton button) {
    mode_.RasMode = button == WatchButton::RAS;
    mode_.ListMode = button == WatchButton::FromList;
}

// The stored list is rewritten from scratch, numbered without gaps. A name that could not be
// written, or an empty one (it would read as the end of the list), takes no number, so the
// names after it are still found at the next start.
void AdapterSelection::storeTicks() {
    const std::string& key = settings_.keys().AdaptersKey;
    DelRegistryKey(settings_.store(), key);
    int n = 0;
    for (const CheckListItem& item : lstAdapters_) {
        if (!item.checked) {
            continue;
        }
        mode_.CheckedAdapters.push_back(item.text);
        if (!item.text.empty() && settings_.store().writeValue(key, std::to_string(n), item.text)) {
            ++n;
        }
    }
}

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
    std::vector<std::string> names;
    for (int n = 0; n < kMaxStoredNames; ++n) {
        std::string name = ReadIniFromReg(settings_.store(), key, std::to_string(n));
        if (name.empty()) {
            break;
        }
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace kestro
