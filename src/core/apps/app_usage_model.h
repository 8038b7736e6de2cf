#pragma once
// The program's side of the usage per application: the option "Record usage per application"
// (on unless turned off), the looks at the connections while it is on, the writes at a span's
// end and at the program's end, and the command "Forget application usage". Where the platform
// cannot tell the connections' owners there is no recorder, and the option is not offered.

#include <cstdint>
#include <optional>
#include <string>

#include "core/apps/app_usage_recorder.h"
#include "core/ports/dialogs.h"
#include "core/settings/check_box.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_location.h"

namespace kestro {

class AppUsageModel {
  public:
    AppUsageModel(Settings& settings, AppUsageRecorder* recorder, const ProfileLocation& profile,
                  Dialogs& dialogs);

    // "Record usage per application"; turning it off writes what was counted.
    bool recording() const { return record_.checked(); }
    void setRecording(bool on) { record_.setChecked(on); }  // the way a user ticks it
    bool offered() const { return recorder_ != nullptr; }

    void loadSettings();
    // The program's tick: a look at the connections when one is due and recording is on.
    void tick();
    // Seconds until the tick has a look to take, or none while nothing is recorded.
    std::optional<std::int64_t> secondsUntilLook() const;
    // A span's record was closed, or the program ends: what was counted is written.
    void writeNow();
    // "Forget application usage": the running period's usage per application is dropped. The
    // answer is the text to show.
    std::string forget();
    // The same, its answer shown in a box.
    void forgetAndTell() { dialogs_.showInformation(forget()); }

  private:
    Settings& settings_;
    AppUsageRecorder* recorder_;
    const ProfileLocation& profile_;
    CheckBox record_;
    Dialogs& dialogs_;
};

}  // namespace kestro
