/*
 * Keeps the chooser's folder history in memory and mirrors it to the settings store, one value per
 * position numbered "0" to "9" under a single key. load fills entries_ from the store. add and
 * choose change entries_ and then call store, which rewrites the values from the front and deletes
 * the numbers past the last entry. Before a folder joins the history, choose and accept check that
 * it exists, and each refusal goes through fail: a beep, then an error box.
 */
#include "core/reports/folder_history.h"

#include <algorithm>

#include "core/settings/text_compare.h"

namespace kestro {

void FolderHistory::load() {
    entries_.clear();
    // Empty values are dropped, not kept as gaps: stored values 0, 2 and 5 become entries 0, 1 and
    // 2, and the next store writes them back under those numbers.
    for (std::size_t n = 0; n < kMaxEntries; ++n) {
        std::string folder =
            readSetting(settings_.store(), settings_.keys().folderHistoryKey, std::to_string(n));
        if (!folder.empty()) {
            entries_.push_back(std::move(folder));
        }
    }
}

void FolderHistory::add(const std::string& folder) {
    // Any entries past the limit are cut first, so the single pop_back below is enough to keep the
    // history at kMaxEntries after the insert.
    if (entries_.size() > kMaxEntries) {
        entries_.resize(kMaxEntries);
    }
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const std::string& e) {
        return equalsIgnoringCase(e, folder);
    });
    // A folder already present, in any letter case, keeps its place and nothing is stored.
    if (known) {
        return;
    }
    // With ten entries the oldest, at the back, goes before the new folder takes the front.
    if (entries_.size() == kMaxEntries) {
        entries_.pop_back();
    }
    entries_.insert(entries_.begin(), folder);
    store();
}

void FolderHistory::store() {
    SettingsStore& store = settings_.store();
    const std::string& key = settings_.keys().folderHistoryKey;
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        writeSetting(store, key, std::to_string(n), entries_[n]);
    }
    // Values beyond the entries are left over from a longer history: the stored history holds
    // exactly the entries.
    for (std::size_t n = entries_.size(); n < kMaxEntries; ++n) {
        static_cast<void>(store.deleteValue(key, std::to_string(n)));
    }
}

std::optional<std::string> FolderHistory::choose(std::optional<std::size_t> selected,
                                                 const std::string& typed) {
    // A plain index rather than a reset optional: GCC 12 at -Os takes the reset one for
    // uninitialised (-Wmaybe-uninitialized).
    const bool listed = selected.has_value() && *selected < entries_.size();
    const std::size_t index = listed ? *selected : 0;
    // No selection and an index past the list both fall back to the typed text.
    std::string folder = listed ? entries_[index] : typed;
    if (folder.empty()) {
        return std::nullopt;
    }
    if (fs_.folderExists(folder)) {
        // A bare drive such as "D:" means its root folder.
        if (folder.size() == 2 && folder.find(':') != std::string::npos) {
            folder += fs_.separator();
        }
        add(folder);
        return folder;
    }
    fail(kDirectoryMissingMessage);
    // Only a chosen item leaves the history; a typed folder that is missing changes nothing,
    // though the history is still stored again.
    if (listed) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    store();
    return std::nullopt;
}

bool FolderHistory::accept(const std::string& path) {
    if (path.empty() || !fs_.folderExists(path)) {
        fail(kNoFolderNameMessage);
        return false;
    }
    add(path);
    settings_.write(Setting::LastDirectory, path);
    return true;
}

void FolderHistory::fail(const char* message) {
    dialogs_.beep();
    dialogs_.showError(message);
}

std::string FolderHistory::lastDirectory() const {
    return settings_.text(Setting::LastDirectory);
}

std::optional<int> FolderHistory::storedTreeWidth() const {
    return settings_.number(Setting::DirWidthOfShellTree);
}

void FolderHistory::storeTreeWidth(int width) {
    settings_.writeNumber(Setting::DirWidthOfShellTree, width);
}

}  // namespace kestro
