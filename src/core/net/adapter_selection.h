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
#include <vector>

#include "core/net/watch_mode.h"
#include "core/ports/network_info.h"
#include "core/settings/check_box.h"
#include "core/settings/settings_access.h"

namespace kestro {

struct CheckListItem {
    std::string text;
    bool checked = false;
};

enum class WatchButton { RAS, All, FromList };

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
};

// The watch-mode number Apply stores when no radio button is checked.
inline constexpr int kNoWatchButton = -1;

class AdapterSelection {
  public:
    // `legacyWindows`: stored names that no item shows are added to the list and watched.
    AdapterSelection(NetworkInfo& net, Settings& settings, bool legacyWindows = false);

    // The dial-up window's entry names; null (the default) while that window does not exist.
    void attachPhoneBook(PhoneBookNames names) { phoneBook_ = names; }

    // Rebuilds lstAdapters (interfaces, then phone-book entries not yet listed) and restores
    // the stored ticks.
    void Get_Adapters_To_List();
    // Ticks the stored names and rebuilds CheckedAdapters from them.
    void Restore_Check_Of_Adapters_List_From_Reg();
    // Stores the ticks and the chosen radio button, and sets the mode flags from them.
    void btnAdaptersApplyClick();
    void btnAdaptersRefreshClick();
    // The user ticks or unticks an item; an index past the list is ignored.
    void lstAdaptersClickCheck(std::size_t item, bool checked);
    // The user chooses a radio button; the mode changes only on Apply.
    void rbClick(WatchButton button);

    // Start-up load: "Check Options Adapters" chooses a button and sets the mode when it holds
    // one of the tags; "Check Always Record" = "0" unticks chkAlwaysRecord.
    void LoadWatchModeSetting();
    void LoadAlwaysRecordSetting();
    // The same for a tag already read: one of the buttons' tags checks that button and sets
    // the mode; anything else changes nothing.
    void LoadWatchMode(std::optional<int> tag);
    // Ticks the phone-book items named under PhoneBooksKey.
    void PhoneBookEntries_Are_Checked_OrNot();

    const WatchMode& watchMode() const { return mode_; }
    bool RasMode() const { return mode_.RasMode; }
    bool ListMode() const { return mode_.ListMode; }
    const std::vector<std::string>& CheckedAdapters() const { return mode_.CheckedAdapters; }

    const std::vector<CheckListItem>& lstAdapters() const { return lstAdapters_; }
    RadioButton rbRAS() const { return radio(WatchButton::RAS); }
    RadioButton rbAll() const { return radio(WatchButton::All); }
    RadioButton rbFromList() const { return radio(WatchButton::FromList); }
    // The tag Apply would store now: the checked button's, or kNoWatchButton.
    int watchButtonTag() const;

    // Hidden phone-book group: the list is never filled and its buttons do nothing.
    static constexpr bool gbRecordEntriesVisible = false;
    std::vector<CheckListItem> lstPhoneBook;
    CheckBox chkAlwaysRecord{true};

  private:
    RadioButton radio(WatchButton button) const;
    void setMode(WatchButton button);
    void storeTicks();
    static std::optional<std::size_t> findItem(const std::vector<CheckListItem>& items,
                                               const std::string& text);
    // The stored names "0", "1", … under the key, up to the first missing or empty one.
    std::vector<std::string> storedNames(const std::string& key) const;

    NetworkInfo& net_;
    Settings& settings_;
    bool legacyWindows_;
    PhoneBookNames phoneBook_ = nullptr;
    WatchMode mode_;
    std::vector<CheckListItem> lstAdapters_;
    std::optional<WatchButton> checkedButton_ = WatchButton::RAS;
};

}  // namespace kestro
