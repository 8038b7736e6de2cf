/*
 * Each call compares the key path with the run-at-logon key given at construction and goes to one
 * store alone: the autostart entry for that key, the INI store for every other. Nothing is shared
 * between the two stores, and no call order matters.
 */
#pragma once
// The settings of the program on Linux: the INI file for every key, except the run-at-logon
// key, whose one value is the desktop's autostart entry.

#include "platform/linux/autostart_entry.h"
#include "platform/linux/ini_settings_store.h"

namespace kestro::linux_backend {

class LinuxSettingsStore final : public SettingsStore {
  public:
    LinuxSettingsStore(std::string iniPath, std::string autostartPath, std::string runAtLogonKey)
        : ini_(std::move(iniPath)),
          autostart_(std::move(autostartPath)),
          runAtLogonKey_(std::move(runAtLogonKey)) {}

    std::optional<std::string> readValue(const std::string& keyPath,
                                         const std::string& name) override {
        // The autostart entry gets only the value name; the key path just picks the store.
        return isRunKey(keyPath) ? autostart_.read(name) : ini_.readValue(keyPath, name);
    }
    bool writeValue(const std::string& keyPath, const std::string& name,
                    const std::string& value) override {
        return isRunKey(keyPath) ? autostart_.write(name, value)
                                 : ini_.writeValue(keyPath, name, value);
    }
    bool deleteValue(const std::string& keyPath, const std::string& name) override {
        return isRunKey(keyPath) ? autostart_.remove(name) : ini_.deleteValue(keyPath, name);
    }
    bool deleteKey(const std::string& keyPath) override {
        // The run-at-logon key cannot be deleted whole: this answers false and leaves the
        // autostart entry, whose values go through deleteValue.
        return !isRunKey(keyPath) && ini_.deleteKey(keyPath);
    }
    bool keyExists(const std::string& keyPath) override {
        // Answers true for the run-at-logon key even when no autostart entry exists.
        return isRunKey(keyPath) || ini_.keyExists(keyPath);
    }

  private:
    // An exact, case-sensitive match: a path that differs only in letter case goes to the INI
    // file.
    bool isRunKey(const std::string& keyPath) const { return keyPath == runAtLogonKey_; }

    IniSettingsStore ini_;
    AutostartEntry autostart_;
    std::string runAtLogonKey_;
};

}  // namespace kestro::linux_backend
