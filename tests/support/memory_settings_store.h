/*
 * Keeps settings as key path to name to value maps, counts reads and writes, and refuses every
 * change under a key path listed in readOnlyKeys.
 */
#pragma once
// Settings in memory with registry semantics; keys can be made unwritable to test failures.

#include <map>
#include <set>
#include <string>

#include "core/ports/settings_store.h"

namespace kestro::test {

class MemorySettingsStore final : public SettingsStore {
  public:
    std::optional<std::string> readValue(const std::string& keyPath,
                                         const std::string& name) override {
        // Every call is counted, found or not.
        ++reads;
        auto key = keys.find(keyPath);
        if (key == keys.end()) {
            return std::nullopt;
        }
        auto value = key->second.find(name);
        if (value == key->second.end()) {
            return std::nullopt;
        }
        return value->second;
    }

    bool writeValue(const std::string& keyPath, const std::string& name,
                    const std::string& value) override {
        // Counted before the read-only check, so refused writes count too; a missing key is
        // created.
        ++writes;
        // Only the exact key path is read-only; its subkeys are not.
        if (readOnlyKeys.count(keyPath) != 0) {
            return false;
        }
        keys[keyPath][name] = value;
        return true;
    }

    bool deleteValue(const std::string& keyPath, const std::string& name) override {
        if (readOnlyKeys.count(keyPath) != 0) {
            return false;
        }
        auto key = keys.find(keyPath);
        // False when the key or the name is missing.
        return key != keys.end() && key->second.erase(name) == 1;
    }

    bool deleteKey(const std::string& keyPath) override {
        if (readOnlyKeys.count(keyPath) != 0) {
            return false;
        }
        bool found = false;
        for (auto it = keys.begin(); it != keys.end();) {
            // Takes the key and every subkey by backslash prefix: for "A", both "A" and "A\B" go,
            // while "AB" stays.
            if (it->first == keyPath || it->first.rfind(keyPath + "\\", 0) == 0) {
                it = keys.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found;
    }

    // Exact match only: a stored "A\B" alone does not make "A" exist.
    bool keyExists(const std::string& keyPath) override { return keys.count(keyPath) != 0; }

    std::map<std::string, std::map<std::string, std::string>> keys;
    std::set<std::string> readOnlyKeys;
    int reads = 0;
    int writes = 0;
};

}  // namespace kestro::test
