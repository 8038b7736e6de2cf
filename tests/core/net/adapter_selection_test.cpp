/*
 * Checks AdapterSelection, the state behind choosing which network adapters are watched: a check
 * list built from the interface table followed by phone-book names, ticks on it, a watch mode
 * chosen among three buttons, and apply, which writes the ticked names and the mode's tag to
 * settings. The fixture gives FakeNetworkInfo five interfaces and keeps an in-memory store;
 * restart() rebuilds the selection over that same store in start-up order (load the mode, attach
 * the phone book, build the list). The tests cover what apply writes and what a restart reads
 * back: stored names are read until the first gap, names no item shows are skipped except on
 * legacy systems, and only exact mode tags choose a button. They also cover failures of the
 * interface table and of writing.
 */
#include "core/net/adapter_selection.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_network_info.h"
#include "memory_settings_store.h"

namespace kestro {
namespace {

using test::FakeNetworkInfo;
using test::MemorySettingsStore;
using Values = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// The value, under the settings key, that holds the tag of the chosen watch button.
const std::string kModeName = "Check Options Adapters";

class AdapterSelectionTest : public testing::Test {
  protected:
    AdapterSelectionTest() {
        // Each interface's index is its position in the table; its counters are zero.
        for (const char* name : {"eth0", "wlan0", "docker0", "lo", "tun0"}) {
            net.interfaces.push_back(
                {static_cast<std::uint32_t>(net.interfaces.size()), name, 0, 0});
        }
    }

    // A fresh start over the same settings: the load, then the list once the dial-up window
    // exists.
    AdapterSelection& restart(bool legacy = false) {
        // emplace destroys the previous selection first, so nothing unapplied carries over.
        selection.emplace(net, settings, legacy);
        selection->loadWatchModeSetting();
        // The phone book is attached before the list is rebuilt, so its names join the items.
        selection->attachPhoneBook(&phoneBook);
        selection->rebuildAdapterList();
        return *selection;
    }
    // Ticks every item whose text matches exactly, by index through setTicked.
    void tick(const std::string& text) {
        const auto& items = selection->adapterItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].text == text) {
                selection->setTicked(i, true);
            }
        }
    }
    Names itemTexts() const {
        Names texts;
        for (const CheckListItem& item : selection->adapterItems()) {
            texts.push_back(item.text);
        }
        return texts;
    }
    Names tickedTexts() const {
        Names texts;
        for (const CheckListItem& item : selection->adapterItems()) {
            if (item.checked) {
                texts.push_back(item.text);
            }
        }
        return texts;
    }
    // An absent adapters key reads as an empty map.
    Values storedAdapters() const {
        auto key = store.keys.find(keys.adaptersKey);
        return key == store.keys.end() ? Values{} : key->second;
    }
    std::string storedMode() const {
        // "<missing>" tells an absent value apart from a stored empty one.
        return store.readValue(keys.settingsKey, kModeName).value_or("<missing>");
    }
    void storeAdapters(const Values& values) { store.keys[keys.adaptersKey] = values; }

    FakeNetworkInfo net;
    // mutable so the const helpers can query the store.
    mutable MemorySettingsStore store;
    SettingsKeys keys = SettingsKeys::decode();
    Settings settings{store, keys};
    Names phoneBook{"My ISP", "eth0"};
    std::optional<AdapterSelection> selection;
};

TEST_F(AdapterSelectionTest, AFreshInstallationWatchesRasWithNothingTicked) {
    restart();
    // The phone book's "eth0" adds no item, because an interface already shows that name.
    EXPECT_EQ(itemTexts(), (Names{"eth0", "wlan0", "docker0", "lo", "tun0", "My ISP"}));
    EXPECT_TRUE(tickedTexts().empty());
    EXPECT_TRUE(selection->checkedAdapters().empty());
    EXPECT_TRUE(selection->dialupMode());
    EXPECT_FALSE(selection->listMode());
    EXPECT_TRUE(selection->dialupButton().checked);
    EXPECT_FALSE(selection->allButton().visible);
    EXPECT_TRUE(selection->fromListButton().visible);
    EXPECT_TRUE(selection->alwaysRecord());
    EXPECT_FALSE(AdapterSelection::phoneBookGroupVisible);
    EXPECT_TRUE(store.keys.empty());  // nothing written until the user applies
}

// Ticked as tun0 then wlan0, but stored in list order under "0", "1"; the mode becomes tag 2 only
// on apply.
TEST_F(AdapterSelectionTest, ApplyStoresTheTicksAndTheModeAndARestartRestoresThem) {
    restart();
    tick("tun0");
    tick("wlan0");
    selection->chooseButton(WatchMode::FromList);
    EXPECT_TRUE(selection->dialupMode());  // a click alone changes no mode

    selection->apply();
    EXPECT_EQ(storedAdapters(), (Values{{"0", "wlan0"}, {"1", "tun0"}}));
    EXPECT_EQ(storedMode(), "2");
    EXPECT_EQ(selection->checkedAdapters(), (Names{"wlan0", "tun0"}));
    EXPECT_TRUE(selection->listMode());
    EXPECT_FALSE(selection->dialupMode());

    restart();
    EXPECT_EQ(tickedTexts(), (Names{"wlan0", "tun0"}));
    EXPECT_EQ(selection->checkedAdapters(), (Names{"wlan0", "tun0"}));
    EXPECT_TRUE(selection->listMode());
    EXPECT_TRUE(selection->fromListButton().checked);
    EXPECT_FALSE(selection->dialupButton().checked);
}

// gone0 matches no item, so only eth0 (index 0) and lo (index 3) start ticked; with both unticked,
// apply removes the whole key, and the mode stays at dial-up's tag 0.
TEST_F(AdapterSelectionTest, ApplyWithNothingTickedDeletesTheStoredNames) {
    storeAdapters({{"0", "eth0"}, {"1", "lo"}, {"2", "gone0"}});
    restart();
    selection->setTicked(0, false);
    selection->setTicked(3, false);
    selection->apply();
    EXPECT_FALSE(store.keyExists(keys.adaptersKey));
    EXPECT_TRUE(selection->checkedAdapters().empty());
    EXPECT_EQ(storedMode(), "0");
}

TEST_F(AdapterSelectionTest, RestoreStopsAtTheFirstGapAndSkipsAbsentNames) {
    struct Case {
        const char* name;
        Values stored;
        bool legacy;
        Names ticked;
        Names checked;
    };
    // Restore reads "0", "1", … until a number is missing or its value is empty, and matches
    // case-sensitively. On a legacy system an absent name is still ticked, on an item after the
    // list's own. A name stored twice ticks one item but is checked twice.
    const Case cases[] = {
        {"gap after 0", {{"0", "eth0"}, {"2", "lo"}}, false, {"eth0"}, {"eth0"}},
        {"empty value ends", {{"0", "lo"}, {"1", ""}, {"2", "eth0"}}, false, {"lo"}, {"lo"}},
        {"no 0 at all", {{"1", "eth0"}}, false, {}, {}},
        {"absent name", {{"0", "gone0"}, {"1", "lo"}}, false, {"lo"}, {"lo"}},
        {"absent name on a legacy system",
         {{"0", "gone0"}, {"1", "lo"}},
         true,
         {"lo", "gone0"},
         {"gone0", "lo"}},
        {"letter case differs", {{"0", "ETH0"}, {"1", "My ISP"}}, false, {"My ISP"}, {"My ISP"}},
        {"name stored twice", {{"0", "lo"}, {"1", "lo"}}, false, {"lo"}, {"lo", "lo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeAdapters(c.stored);
        restart(c.legacy);
        EXPECT_EQ(tickedTexts(), c.ticked);
        EXPECT_EQ(selection->checkedAdapters(), c.checked);
        EXPECT_EQ(storedAdapters(), c.stored);  // restoring never rewrites
    }
}

// gone0 adds no item (still six), and the stored pair stays until apply rewrites only the ticked
// names, renumbering lo as "0".
TEST_F(AdapterSelectionTest, AStoredNameNoItemShowsIsKeptUntilTheNextApply) {
    storeAdapters({{"0", "gone0"}, {"1", "lo"}});
    restart();
    EXPECT_EQ(itemTexts().size(), 6U);
    EXPECT_EQ(storedAdapters().size(), 2U);
    selection->apply();
    EXPECT_EQ(storedAdapters(), (Values{{"0", "lo"}}));
}

TEST_F(AdapterSelectionTest, TheStoredModeChoosesAButtonOnlyWhenItIsATag) {
    struct Case {
        std::string stored;
        bool ras;
        bool list;
        int tag;
    };
    // Only the exact texts "0", "1" and "2" choose a button; blanks, decimals, out-of-range values
    // and overflow fall back to tag 0, which apply then writes back.
    const Case cases[] = {
        {"", true, false, 0},    {"0", true, false, 0},
        {"1", false, false, 1},  {"2", false, true, 2},
        {"7", true, false, 0},   {"-1", true, false, 0},
        {"abc", true, false, 0}, {" 2", true, false, 0},
        {"2.0", true, false, 0}, {"99999999999", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored '" + c.stored + "'");
        store.writeValue(keys.settingsKey, kModeName, c.stored);
        restart();
        EXPECT_EQ(selection->dialupMode(), c.ras);
        EXPECT_EQ(selection->listMode(), c.list);
        EXPECT_EQ(selection->watchButtonTag(), c.tag);
        selection->apply();
        EXPECT_EQ(storedMode(), std::to_string(c.tag));
        EXPECT_EQ(selection->dialupMode(), c.ras);
        EXPECT_EQ(selection->listMode(), c.list);
    }
}

// refresh rebuilds from the stored names, so the unapplied eth0 tick is lost; the new wg0 takes
// index 5, ahead of the phone book.
TEST_F(AdapterSelectionTest, RefreshDiscardsTicksNotApplied) {
    storeAdapters({{"0", "lo"}});
    restart();
    tick("eth0");
    selection->setTicked(99, true);  // past the list: ignored
    net.interfaces.push_back({9, "wg0", 0, 0});
    selection->refresh();
    EXPECT_EQ(tickedTexts(), (Names{"lo"}));
    EXPECT_EQ(itemTexts().back(), "My ISP");
    EXPECT_EQ(itemTexts()[5], "wg0");
}

TEST_F(AdapterSelectionTest, AnUnreadableInterfaceTableListsItsFailureAndThePhoneBook) {
    storeAdapters({{"0", "eth0"}});
    net.interfacesStatus = NetStatus::NotSupported;
    net.errorTexts[NetStatus::NotSupported] = "network information not available";
    restart();
    // A failed table gives one item with the platform's text; the phone book's eth0 now has no
    // interface item to match, so it is listed and takes the stored tick.
    EXPECT_EQ(itemTexts(), (Names{"network information not available", "My ISP", "eth0"}));
    EXPECT_EQ(tickedTexts(), (Names{"eth0"}));

    net.interfacesStatus = NetStatus::Ok;
    net.interfaces.clear();
    selection->attachPhoneBook(nullptr);
    selection->refresh();
    EXPECT_EQ(itemTexts(), (Names{"no entries."}));
    EXPECT_TRUE(selection->checkedAdapters().empty());
}

TEST_F(AdapterSelectionTest, NamesThatCannotBeStoredLeaveNoGap) {
    net.interfaces.push_back({9, " \t", 0, 0});  // a description of blanks only
    restart();
    // The blank description trims to "" at index 5; apply skips it and numbers My ISP "0", yet
    // checkedAdapters still keeps "" in list order.
    const std::size_t blank = 5;
    ASSERT_EQ(selection->adapterItems()[blank].text, "");
    selection->setTicked(blank, true);
    tick("My ISP");
    selection->apply();
    EXPECT_EQ(storedAdapters(), (Values{{"0", "My ISP"}}));
    EXPECT_EQ(selection->checkedAdapters(), (Names{"", "My ISP"}));
}

TEST_F(AdapterSelectionTest, AnUnwritableKeyStillSetsTheMode) {
    restart();
    tick("eth0");
    selection->chooseButton(WatchMode::FromList);
    // Both keys refuse writes, so the store stays empty while the in-memory mode and names still
    // take the new values.
    store.readOnlyKeys = {keys.adaptersKey, keys.settingsKey};
    selection->apply();
    EXPECT_TRUE(selection->listMode());
    EXPECT_EQ(selection->checkedAdapters(), (Names{"eth0"}));
    EXPECT_TRUE(store.keys.empty());
}

TEST_F(AdapterSelectionTest, AlwaysRecordIsOffOnlyForAStoredZero) {
    // Only an exact "0" turns the setting off; "00" and unreadable text leave it on.
    const std::pair<std::string, bool> cases[] = {
        {"", true}, {"1", true}, {"0", false}, {"abc", true}, {"00", true}};
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(stored);
        store.writeValue(keys.settingsKey, "Check Always Record", stored);
        AdapterSelection fresh(net, settings);
        fresh.loadAlwaysRecordSetting();
        EXPECT_EQ(fresh.alwaysRecord(), on);
    }
}

TEST_F(AdapterSelectionTest, StoredPhoneBookNamesTickTheirFirstItem) {
    // "home" differs in case, and "Home" under "3" lies past the gap at "2", so only "Work" ticks,
    // and only its first item.
    store.keys[keys.phoneBooksKey] = {{"0", "Work"}, {"1", "home"}, {"3", "Home"}};
    AdapterSelection fresh(net, settings);
    fresh.listPhoneBookEntries({{"Home"}, {"Work"}, {"Work"}});
    fresh.tickStoredPhoneBookEntries();
    EXPECT_FALSE(fresh.phoneBookItems()[0].checked);
    EXPECT_TRUE(fresh.phoneBookItems()[1].checked);
    EXPECT_FALSE(fresh.phoneBookItems()[2].checked);
}

}  // namespace
}  // namespace kestro
