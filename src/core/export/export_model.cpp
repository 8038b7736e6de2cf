/*
 * Joins the export option's setting, the write schedule and the figures. loadSettings and
 * setFolder forget the schedule so that the next update writes at once. update runs after each
 * tick and gathers figures from the tick engine, the caps model and the active profile. It renders
 * them as Prometheus text, writes the file and keeps any failure message.
 */
#include "core/export/export_model.h"

#include <memory>

#include "core/apps/app_usage_file.h"
#include "core/caps/period_use.h"

namespace kestro {

CapLimits storedCapLimits(const Settings& settings) {
    CapLimits limits;
    for (const CapKind kind : kCapKinds) {
        const CapInput input = parseCap(kind, settings.stored(kCapSettings[capIndex(kind)]));
        // A setting that does not parse as taken leaves that cap empty, so it is not exported.
        if (input.taken()) {
            limits[capIndex(kind)] = input.amount;
        }
    }
    return limits;
}

std::vector<ExportedCap> exportedCaps(const CapLimits& limits, const Usage& use) {
    std::vector<ExportedCap> caps;
    for (const CapKind kind : kCapKinds) {
        // Kinds without a limit are skipped; the used figure comes from the period's usage for
        // that kind.
        if (const auto& limit = limits[capIndex(kind)]) {
            caps.push_back({kind, *limit, capFigure(use, kind)});
        }
    }
    return caps;
}

std::vector<ExportedApplication> exportedApplications(const AppUsageStoreOpener& openToRead,
                                                      const std::string& personalFile) {
    // A missing opener and a store that fails to open both give no applications rather than a
    // failure.
    if (!openToRead) {
        return {};
    }
    const std::unique_ptr<AppUsageStore> store = openToRead(appUsageFileOf(personalFile));
    if (!store) {
        return {};
    }
    const std::vector<AppDayUsage> rows = store->read();
    return largestApplications(rows);
}

ExportModel::ExportModel(Settings& settings, ExportPorts ports, std::string machine)
    : settings_(settings), ports_(std::move(ports)), machine_(std::move(machine)) {}

void ExportModel::loadSettings() {
    folder_ = settings_.stored(Setting::PrometheusFolder);
    schedule_.forget();
}

void ExportModel::setFolder(const std::string& folder) {
    folder_ = folder;
    settings_.write(Setting::PrometheusFolder, folder);
    schedule_.forget();
    failure_.clear();
}

void ExportModel::update(const TickEngine& engine, const CapsModel& caps,
                         const ProfileLocation& profile) {
    const LocalDateTime now = ports_.clock.now();
    // Nothing is written without a folder, without the period's usage, or before the schedule
    // allows it.
    if (folder_.empty() || !caps.use() || !schedule_.due(now, spanEnded_)) {
        return;
    }
    // The span flag is cleared before the write, so a failed write waits for the schedule like any
    // other.
    spanEnded_ = false;
    schedule_.written(now);  // a failed write is tried again a minute later, not every second
    const FsStatus status =
        writeExportFile(ports_.files, folder_, prometheusText(figures(engine, caps, profile)));
    failure_ = status.ok() ? std::string() : status.message;
}

ExportFigures ExportModel::figures(const TickEngine& engine, const CapsModel& caps,
                                   const ProfileLocation& profile) const {
    ExportFigures f;
    f.machine = machine_;
    f.period = *caps.use();
    if (ports_.zone != nullptr) {
        f.bounds = periodBounds(caps.periodCreated(), caps.periodRollover(), *ports_.zone);
    }
    CapLimits limits;
    for (const CapKind kind : kCapKinds) {
        // The limits come from the caps model as it stands, not from the stored settings.
        limits[capIndex(kind)] = caps.cap(kind);
    }
    f.caps = exportedCaps(limits, f.period);
    f.spanOpen = engine.state().spanOpen;
    f.applications = exportedApplications(ports_.readAppUsage, profile.activeFile());
    return f;
}

}  // namespace kestro
