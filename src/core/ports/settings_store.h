#pragma once
// The current user's settings, organised like a registry: keys named by full paths with
// backslashes ("Software\Qor\Kestro v3.2\Adapters"), each holding named string values.
// Every call opens, handles one value and closes: nothing is cached.

#include <optional>
#include <string>

namespace kestro {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The value's text; nullopt when the key or the value is missing or cannot be read.
    virtual std::optional<std::string> readValue(const std::string& keyPath,
                                                 const std::string& name) = 0;
    // Writes the value, creating the key path when missing; false when it cannot be written.
    virtual bool writeValue(const std::string& keyPath, const std::string& name,
                            const std::string& value) = 0;
    // False when the key cannot be opened or the value cannot be removed (also when missing).
    virtual bool deleteValue(const std::string& keyPath, const std::string& name) = 0;
    // Deletes the key with its values and sub-keys; false when it could not be deleted.
    virtual bool deleteKey(const std::string& keyPath) = 0;
    virtual bool keyExists(const std::string& keyPath) = 0;
};

}  // namespace kestro
