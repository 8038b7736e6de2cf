#include <cstdlib>

#include "machine_sources.h"
#include "platform/win32/registry_settings_store.h"

namespace kestro::report {

std::unique_ptr<SettingsStore> userSettings() {
    return std::make_unique<win32::RegistrySettingsStore>();
}

std::string machineName() {
    const char* name = std::getenv("COMPUTERNAME");
    return name != nullptr ? name : "";
}

AppUsageStoreOpener appUsageReader() {
    return {};  // the Windows build keeps no usage per application
}

}  // namespace kestro::report
