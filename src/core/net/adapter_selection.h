#pragma once
// The adapter group of the "Settings" tab: the check-list of interfaces and phone-book entries
// the user ticks, the watch-mode radio buttons, Apply and Refresh, and the stored ticks. Also
// the hidden phone-book group, whose one effective control is "Always record data for all".
//
// Ticks and the chosen radio button take effect only on Apply; Refresh brings back the stored
// ticks. The lists compare names exactly, letter case included.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/net/platform_sources.h"
#include "core/net/watch_mode.h"
#include "core/ports/network_info.h"
#include "core/settings/check_box.h"
#include "core/settings/settings_access.h"

namespace kestro {

struct CheckListItem {
    std::string text;
    bool checked = false;
};

// What a radio button of the group shows.
struct RadioButton {
    std::string_view caption;
    int tag;  // the number stored in "Check Options Adapters"
    bool visible;
    bool checked;
};

struct AdapterGroupCaptions {
    static constexpr std::string_view Adapters = " Record number of data in or out for adapters ";
    static constexpr std::string_view Apply = "Apply";
    static constexpr std::string_view Refresh = "&Refresh";
    static constexpr std::string_view PhoneBooks =
        " Record data for checked phone book entries only ";
    static constexpr std::string_view AlwaysRecord = "Always record data for all";
    static constexpr std::string_view PhoneBookSave = "&Save";
    static constexpr std::string_view TunnelInterfaces = "Also online through a tunnel interface";
};

// The watch-mode number Apply stores when no radio button is checked.
inline constexpr int kNoWatchButton = -1;

class AdapterSelection {
  public:
    // `legacyWindows`: stored names that no item shows are added to the list and watched.
    AdapterSelection(NetworkInfo& net, Settings& settings, bool legacyWindows = false);

    // The dial-up window's entry names; null (the default) while that window does not exist.
    void attachPhoneBook(PhoneBookNames names) { phoneBook_ = names; }

    // Rebuilds adapterItems (interfaces, then phone-book entries not yet listed) and restores
    // the stored ticks.
    void rebuildAdapterList();
    // Ticks the stored names and rebuilds checkedAdapters from them.
    void restoreStoredTicks();
    // Stores the ticks and the chosen radio button, and sets the watch mode from them.
    void apply();
    void refresh();
    // The user ticks or unticks an item; an index past the list is ignored.
    void setTicked(std::size_t item, bool checked);
    // The user chooses a radio button; the mode changes only on Apply.
    void chooseButton(WatchMode button);

    // Start-up load: "Check Options Adapters" chooses a button and sets the mode when it holds
    // one of the tags; "Check Always Record" = "0" unticks alwaysRecord.
    void loadWatchModeSetting();
    void loadAlwaysRecordSetting();
    // "Check Tunnel Interfaces" = "1" ticks countTunnels.
    void loadTunnelSetting();
    // The same for a tag already read: one of the buttons' tags checks that button and sets
    // the mode; anything else changes nothing.
    void loadWatchMode(std::optional<int> tag);
    // Ticks the phone-book items named under phoneBooksKey.
    void tickStoredPhoneBookEntries();

    // The watch mode in effect; none after an Apply with no button checked.
    std::optional<WatchMode> watchMode() const { return mode_; }
    bool watches(WatchMode mode) const { return mode_ == mode; }
    bool dialupMode() const { return watches(WatchMode::Dialup); }
    bool listMode() const { return watches(WatchMode::FromList); }
    // The ticked adapter names as last applied or restored, in list order.
    const std::vector<std::string>& checkedAdapters() const { return checkedAdapters_; }

    const std::vector<CheckListItem>& adapterItems() const { return items_; }
    RadioButton dialupButton() const { return radio(WatchMode::Dialup); }
    RadioButton allButton() const { return radio(WatchMode::All); }
    RadioButton fromListButton() const { return radio(WatchMode::FromList); }
    // The tag Apply would store now: the checked button's, or kNoWatchButton.
    int watchButtonTag() const;

    // Hidden phone-book group: the list is never filled and its buttons do nothing.
    static constexpr bool phoneBookGroupVisible = false;
    const std::vector<CheckListItem>& phoneBookItems() const { return phoneBookItems_; }
    // Fills the hidden group's list, which the program itself never does.
    void listPhoneBookEntries(std::vector<CheckListItem> items) {
        phoneBookItems_ = std::move(items);
    }
    bool alwaysRecord() const { return alwaysRecord_.checked(); }
    const CheckBox& alwaysRecordBox() const { return alwaysRecord_; }
    // A tunnel interface that is up (a tun or tap device, whoever brought it up) also counts as
    // online. Stored when the user changes it.
    bool countsTunnels() const { return countTunnels_.checked(); }
    void setCountTunnels(bool on) { countTunnels_.setChecked(on); }
    // Whether the option that switches an added source on is ticked.
    bool countsSource(SourceOption option) const {
        switch (option) {
            case SourceOption::TunnelInterfaces:
                return countsTunnels();
        }
        return false;
    }

  private:
    RadioButton radio(WatchMode button) const;
    void storeTicks();
    static std::optional<std::size_t> findItem(const std::vector<CheckListItem>& items,
                                               const std::string& text);
    // The stored names "0", "1", … under the key, up to the first missing or empty one.
    std::vector<std::string> storedNames(const std::string& key) const;

    NetworkInfo& net_;
    Settings& settings_;
    bool legacyWindows_;
    PhoneBookNames phoneBook_ = nullptr;
    std::optional<WatchMode> mode_ = WatchMode::Dialup;
    std::vector<std::string> checkedAdapters_;
    std::vector<CheckListItem> items_;
    std::optional<WatchMode> checkedButton_ = WatchMode::Dialup;
    std::vector<CheckListItem> phoneBookItems_;
    CheckBox alwaysRecord_{true};
    CheckBox countTunnels_{false};
};

}  // namespace kestro
