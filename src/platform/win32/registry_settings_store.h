#pragma once
// The settings in the registry: every key path below one root key (HKEY_CURRENT_USER for the
// program), string values, the key path created when a value is written. The run-at-logon key
// is a key like any other here: its value is the program's path, as Windows reads it.

#include "core/ports/settings_store.h"

namespace kestro::win32 {

class RegistrySettingsStore final : public SettingsStore {
  public:
    // `root` is an open registry key (an HKEY); HKEY_CURRENT_USER when none is given.
    explicit RegistrySettingsStore(void* root = nullptr);

    std::optional<std::string> readValue(const std::string& keyPath,
                                         const std::string& name) override;
    bool writeValue(const std::string& keyPath, const std::string& name,
                    const std::string& value) override;
    bool deleteValue(const std::string& keyPath, const std::string& name) override;
    bool deleteKey(const std::string& keyPath) override;
    bool keyExists(const std::string& keyPath) override;

  private:
    void* root_;
};

}  // namespace kestro::win32
