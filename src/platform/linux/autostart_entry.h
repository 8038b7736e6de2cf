#pragma once
// The run-at-logon entry of the desktop: an XDG autostart file
// ($XDG_CONFIG_HOME/autostart/qor-kestro.desktop). Writing the entry creates the file with
// the command as its Exec line, quoted as desktop entries require; reading gives the command
// back; deleting removes the file.

#include <optional>
#include <string>

namespace kestro::linux_backend {

class AutostartEntry {
  public:
    explicit AutostartEntry(std::string filePath) : path_(std::move(filePath)) {}

    // The command of the entry called `name`, or nullopt when there is none.
    std::optional<std::string> read(const std::string& name) const;
    bool write(const std::string& name, const std::string& command) const;
    // False when there is no such entry or the file cannot be removed.
    bool remove(const std::string& name) const;
    bool exists() const;

    const std::string& path() const { return path_; }

    // The Exec value for a program path, and back. A path with a "%" is started through
    // /usr/bin/env, which every launcher finds before it undoes "%%".
    static std::string execValueFor(const std::string& program);
    static std::optional<std::string> programOfExecValue(const std::string& exec);

  private:
    std::optional<std::string> field(const std::string& key) const;

    std::string path_;
};

std::string defaultAutostartPath();

}  // namespace kestro::linux_backend
