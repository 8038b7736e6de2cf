#pragma once
// The settings as one INI file: a section per key path, named exactly like the path with its
// backslashes ("[Software\Qor\Kestro v3.2\Adapters]"), and "name=value" lines. Every read
// reads the file; every write rewrites it atomically (temporary file, flush, rename) and keeps
// every other line byte for byte, its line ends (LF or CRLF) and a leading UTF-8 byte-order mark
// included; an added line takes the line end of its neighbours. Key and value names match
// without regard to letter case, as the registry's do. A missing or damaged file reads as
// empty; a damaged line is skipped (and kept).
//
// Something at the path that is not read (a named pipe, a device, a folder, a file larger than
// a few MiB or one that cannot be read) is told once through the notice and then left alone
// for the rest of the run, never replaced: the settings live in memory from empty, and reads
// and changes behave as with a file until the program ends. The notice is the one report that
// nothing is saved; the program's own logic (the numbered adapter list, say) goes on working.

#include <functional>
#include <optional>
#include <string>

#include "core/ports/settings_store.h"

namespace kestro::linux_backend {

class IniSettingsStore final : public SettingsStore {
  public:
    // Receives the one message that the file was not read; standard error when empty.
    using Notice = std::function<void(const std::string& text)>;

    explicit IniSettingsStore(std::string filePath, Notice notice = {});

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
    // The text of the settings: the file's, or the one held in memory once the file was not
    // read.
    std::string content();
    // Makes `text` the settings: the file's, or the ones held in memory; false when the file
    // could not be written.
    bool replace(const std::string& text);

    std::string path_;
    Notice notice_;
    std::optional<std::string> held_;
};

// $XDG_CONFIG_HOME/qor-kestro/settings.ini, or ~/.config/qor-kestro/settings.ini.
std::string defaultSettingsPath();
// $XDG_CONFIG_HOME, or ~/.config.
std::string configHome();

}  // namespace kestro::linux_backend
