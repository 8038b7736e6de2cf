#pragma once
// What the report knows of the machine it runs on: the user's settings (the caps), the
// machine's name, and where its usage per application is kept.

#include <memory>
#include <string>

#include "core/ports/app_usage_store.h"
#include "core/ports/settings_store.h"

namespace kestro::report {

std::unique_ptr<SettingsStore> userSettings();
std::string machineName();
// Opens a kept usage per application to be read; empty where the build keeps none.
AppUsageStoreOpener appUsageReader();

}  // namespace kestro::report
