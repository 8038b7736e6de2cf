#pragma once
// Access to the stored settings: one value per call, over full key paths below the current
// user's root, and the program's key paths.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/settings_store.h"
#include "core/settings/setting_values.h"

namespace kestro {

// The value's text; empty when the key or the value is missing.
std::string readSetting(SettingsStore& store, const std::string& key, const std::string& name);
// Writes the value, creating the key path when missing; a write that cannot be made is dropped.
void writeSetting(SettingsStore& store, const std::string& key, const std::string& name,
                  const std::string& value);
// Deletes the key with all its values; the outcome is not reported.
void deleteSettingsKey(SettingsStore& store, const std::string& key);
// The values "0", "1", ... of a list kept under a key, up to the first missing or empty one.
std::vector<std::string> readNumberedValues(SettingsStore& store, const std::string& key);

// The program's key paths, worked out once at start from the stored settings key.
struct SettingsKeys {
    std::string settingsKey;
    std::string adaptersKey;
    std::string phoneBooksKey;
    std::string folderHistoryKey;

    static SettingsKeys under(const std::string& settingsKey);
    static SettingsKeys decode();  // from the stored display text
};

// The values of the settings table, read and written under settingsKey.
class Settings {
  public:
    Settings(SettingsStore& store, SettingsKeys keys) : store_(store), keys_(std::move(keys)) {}

    std::string stored(Setting s) const;  // the raw text, empty when missing
    bool flag(Setting s) const;
    std::optional<int> number(Setting s) const;
    std::string text(Setting s) const;  // the stored text, or the default when empty

    void write(Setting s, const std::string& value);
    void writeFlag(Setting s, bool on);
    void writeNumber(Setting s, int number);

    const SettingsKeys& keys() const { return keys_; }
    SettingsStore& store() const { return store_; }

  private:
    SettingsStore& store_;
    SettingsKeys keys_;
};

}  // namespace kestro
