#include "core/settings/settings_access.h"

#include "core/text/stored_texts.h"

namespace kestro {

std::string readSetting(SettingsStore& store, const std::string& key, const std::string& name) {
    return store.readValue(key, name).value_or(std::string());
}

void writeSetting(SettingsStore& store, const std::string& key, const std::string& name,
                  const std::string& value) {
    // A key that cannot be opened or created loses the write without a word, by design.
    static_cast<void>(store.writeValue(key, name, value));
}

void deleteSettingsKey(SettingsStore& store, const std::string& key) {
    static_cast<void>(store.deleteKey(key));
}

std::vector<std::string> readNumberedValues(SettingsStore& store, const std::string& key) {
    // A settings file could in principle hold an endless run of numbered values; a list longer
    // than this is not one the program wrote.
    constexpr int kLongestList = 65536;
    std::vector<std::string> values;
    for (int n = 0; n < kLongestList; ++n) {
        std::string value = readSetting(store, key, std::to_string(n));
        if (value.empty()) {
            break;
        }
        values.push_back(std::move(value));
    }
    return values;
}

SettingsKeys SettingsKeys::under(const std::string& settingsKey) {
    return {settingsKey, settingsKey + "\\Adapters", settingsKey + "\\PhoneBooks",
            settingsKey + "\\HistoryDir"};
}

SettingsKeys SettingsKeys::decode() {
    return under(texts::decode(texts::SettingsKey));
}

std::string Settings::stored(Setting s) const {
    return readSetting(store_, keys_.settingsKey, std::string(settingValue(s).name));
}

bool Settings::flag(Setting s) const {
    return flagOf(settingValue(s), stored(s));
}

std::optional<int> Settings::number(Setting s) const {
    return numberOf(settingValue(s), stored(s));
}

std::string Settings::text(Setting s) const {
    return std::string(effectiveText(settingValue(s), stored(s)));
}

void Settings::write(Setting s, const std::string& value) {
    writeSetting(store_, keys_.settingsKey, std::string(settingValue(s).name), value);
}

void Settings::writeFlag(Setting s, bool on) {
    write(s, std::string(flagText(on)));
}

void Settings::writeNumber(Setting s, int number) {
    write(s, std::to_string(number));
}

}  // namespace kestro
