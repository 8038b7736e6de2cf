#pragma once
// The demo run: the program on a scripted network whose dial-up adapter comes and goes, the
// adapter ticked and "From list" chosen, and a personal file for the whole month, so spans
// are recorded without a modem.

#include <string>

#include "core/ports/clock.h"
#include "core/ports/file_system.h"
#include "core/settings/settings_access.h"

namespace kestro::app {

// Writes the settings and the personal file the demo starts from.
void seedDemo(Settings& settings, FileSystem& fs, const std::string& programFolder,
              const LocalDateTime& today);

}  // namespace kestro::app
