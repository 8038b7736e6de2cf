#pragma once
// The program's side of the export for Prometheus: the option "Export figures for Prometheus to
// folder [...]" (a folder, or none), and the file written into that folder at most once a minute
// and at every span's end while the option holds a folder.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/caps/caps_model.h"
#include "core/export/export_file.h"
#include "core/export/prometheus_text.h"
#include "core/ports/app_usage_store.h"
#include "core/ports/clock.h"
#include "core/ports/file_system.h"
#include "core/ports/time_zone.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_location.h"
#include "core/tracking/tick_engine.h"

namespace kestro {

using CapLimits = std::array<std::optional<std::uint64_t>, kCapCount>;

// The caps stored in the settings, read in their stored form; one that does not read is none.
CapLimits storedCapLimits(const Settings& settings);
// The caps that are set, each with its use in the period.
std::vector<ExportedCap> exportedCaps(const CapLimits& limits, const Usage& use);
// The period's applications as exported, from the kept usage per application beside the
// personal file; none when nothing is kept there or no reader is given.
std::vector<ExportedApplication> exportedApplications(const AppUsageStoreOpener& openToRead,
                                                      const std::string& personalFile);

struct ExportPorts {
    FileSystem& files;
    const Clock& clock;
    const TimeZone* zone = nullptr;         // without one the period's bounds are left out
    AppUsageStoreOpener readAppUsage = {};  // without one no application is exported
};

class ExportModel {
  public:
    ExportModel(Settings& settings, ExportPorts ports, std::string machine);

    void loadSettings();
    // The folder the figures go to; empty when the option is off.
    const std::string& folder() const { return folder_; }
    // The user chose a folder (or none, to stop exporting); it is stored and written to at the
    // next update.
    void setFolder(const std::string& folder);
    // A span's record was closed: the next update writes whatever the minute.
    void spanEnded() { spanEnded_ = true; }
    // After each tick: writes the figures when a write is due.
    void update(const TickEngine& engine, const CapsModel& caps, const ProfileLocation& profile);
    // Why the last write failed; empty when it worked or none was made.
    const std::string& failure() const { return failure_; }

  private:
    ExportFigures figures(const TickEngine& engine, const CapsModel& caps,
                          const ProfileLocation& profile) const;

    Settings& settings_;
    ExportPorts ports_;
    std::string machine_;
    std::string folder_;
    ExportSchedule schedule_;
    bool spanEnded_ = false;
    std::string failure_;
};

}  // namespace kestro
