// The caps of the program's settings file on Linux, and the local clock.

#include <cstdio>

#include "caps_report.h"
#include "platform/common/system_clock.h"
#include "platform/linux/ini_settings_store.h"
#include "terminal_text.h"

namespace kestro::report {

// On Linux, reads the caps from the INI settings file, the default path when none is given,
// printing the store's messages on standard error. It always answers true and leaves `why`
// untouched, and it takes today from the system clock.
bool settingsCapLimits(const std::string& settingsFile, CapLimits& limits,
                       std::vector<std::string>& unread, std::string&) {
    linux_backend::IniSettingsStore store(
        settingsFile.empty() ? linux_backend::defaultSettingsPath() : settingsFile,
        [](const std::string& text) {
            std::fprintf(stderr, "kestro-report: %s\n", escapedMessage(text).c_str());
        });
    const Settings settings(store, SettingsKeys::decode());
    limits = storedCapLimits(settings, unread);
    return true;
}

LocalDateTime todayOnThisMachine() {
    return platform::SystemClock().now();
}

}  // namespace kestro::report
