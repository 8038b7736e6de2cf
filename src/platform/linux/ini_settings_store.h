#pragma once
// The settings as one INI file: a section per key path, named exactly like the path with its
// backslashes ("[Software\Qor\Kestro v3.2\Adapters]"), and "name=value" lines. Every read
// reads the file; every write rewrites it atomically (temporary file, flush, rename) and keeps
// every other line byte for byte. Key and value names match without regard to letter case, as
// the registry's do. A missing, unreadable or damaged file reads as empty; a damaged line is
// skipped (and kept).
//
// Escapes, in names and values: "\\" a backslash, "\n" a line feed, "\r" a carriage return,
// "\t" a tab; in names also "\=", "\[", "\;" and "\#". Everything after the first unescaped
// "=" is the value.

#include <string>

#include "core/ports/settings_store.h"

namespace kestro::linux_backend {

class IniSettingsStore final : public SettingsStore {
  public:
    explicit IniSettingsStore(std::string filePath) : path_(std::move(filePath)) {}

    std::optional<std::string> readValue(const std::string& keyPath,
                                         const std::string& name) override;
    bool writeValue(const std::string& keyPath, const std::string& name,
                    const std::string& value) override;
    bool deleteValue(const std::string& keyPath, const std::string& name) override;
    bool deleteKey(const std::string& keyPath) override;
    bool keyExists(const std::string& keyPath) override;

    const std::string& path() const { return path_; }

    static std::string escapeName(const std::string& name);
    static std::string escapeValue(const std::string& value);

  private:
    std::string path_;
};

// $XDG_CONFIG_HOME/qor-kestro/settings.ini, or ~/.config/qor-kestro/settings.ini.
std::string defaultSettingsPath();
// $XDG_CONFIG_HOME, or ~/.config.
std::string configHome();

}  // namespace kestro::linux_backend
