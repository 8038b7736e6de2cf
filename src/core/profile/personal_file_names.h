#pragma once
// The three names of the active personal file (account name, personal file name, backup
// folder name) and the setting that keeps them, changed together; and the prompt for a new
// account name.

#include <optional>
#include <string>
#include <string_view>

#include "core/ports/clock.h"
#include "core/ports/dialogs.h"
#include "core/ports/file_system.h"
#include "core/profile/profile_prompts.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_location.h"
#include "core/tracking/tick_engine.h"

namespace kestro {

// What the personal file dialog works on.
struct ProfileContext {
    FileSystem& fs;
    Clock& clock;
    Dialogs& dialogs;
    Settings& settings;
    ProfileLocation& location;  // the names the store and the tick engine work with
    TickEngine& engine;         // re-reads the header; its display holds the main window's lines
};

// Why a typed account name cannot be used, or nullopt when it can.
std::optional<std::string> accountNameProblem(std::string_view name);

class PersonalFileNames {
  public:
    explicit PersonalFileNames(ProfileContext context) : ctx_(context) {}

    // Asks for an account name until a usable one is typed, then makes it the active one.
    // Returns the name, or "" when the user cancelled (nothing changed then).
    std::string askAccountName(ProfilePrompts& prompts);

    // Makes `personalFileName` ("home.kst") the active personal file and keeps it in the
    // settings. The header read for the previous file no longer holds: nothing is saved until
    // the new file's header has been read, so no span of the old file lands in the new one.
    void use(const std::string& personalFileName);

  private:
    ProfileContext ctx_;
};

}  // namespace kestro
