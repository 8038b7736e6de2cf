/*
 * Supplies the Linux report with three independent sources: the user's settings read from the INI
 * file at the default path, the host name, and an opener that opens a usage database read-only.
 * The opener yields null when the database cannot be opened, so a caller can treat that path as
 * absent.
 */
#include <unistd.h>

#include <array>

#include "machine_sources.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/sqlite/sqlite_app_usage_store.h"

namespace kestro::report {

std::unique_ptr<SettingsStore> userSettings() {
    // An unreadable settings file reads as no settings; the report says nothing of it.
    return std::make_unique<linux_backend::IniSettingsStore>(linux_backend::defaultSettingsPath(),
                                                             [](const std::string&) {});
}

std::string machineName() {
    // One byte is left out of the size given to gethostname, so a truncated name that is not
    // terminated still ends at the zeroed last byte.
    std::array<char, 256> name{};
    return ::gethostname(name.data(), name.size() - 1) == 0 ? std::string(name.data())
                                                            : std::string();
}

AppUsageStoreOpener appUsageReader() {
    return [](const std::string& path) -> std::unique_ptr<AppUsageStore> {
        auto store =
            std::make_unique<sqlite::SqliteAppUsageStore>(path, sqlite::OpenMode::ReadOnly);
        if (!store->isOpen()) {
            return nullptr;
        }
        return store;
    };
}

}  // namespace kestro::report
