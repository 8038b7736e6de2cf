#pragma once
// The figures of the active billing period in the text form that Prometheus scrapes (through
// the node exporter's textfile folder): the period's bytes and time online, its start and end,
// each cap with its used share, whether a span is open, and the applications that moved the
// most. Every series carries the machine's name, so that one query sums a household.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/caps/cap_rules.h"
#include "core/ports/app_traffic.h"
#include "core/ports/time_zone.h"
#include "core/ports/usage.h"

namespace kestro {

struct ExportedCap {
    CapKind kind = CapKind::Total;
    std::uint64_t limit = 0;  // bytes, or seconds for the online-time cap
    std::uint64_t used = 0;
};

struct ExportedApplication {
    std::string name;
    std::uint64_t downloaded = 0;
    std::uint64_t uploaded = 0;

    friend bool operator==(const ExportedApplication&, const ExportedApplication&) = default;
};

// The period's first moment and the moment after its last, in seconds since 1970 (UTC).
struct PeriodBounds {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
};

struct ExportFigures {
    std::string machine;
    Usage period;
    PeriodBounds bounds;
    std::vector<ExportedCap> caps;  // the caps that are set
    std::optional<bool> spanOpen;   // unknown to a report that reads only the file
    // The applications that moved the most and then "other"; empty when none is kept.
    std::vector<ExportedApplication> applications;
};

// The label value that gathers the applications beyond the largest ones.
inline constexpr std::string_view kOtherApplications = "other";
// The most applications exported by name: a bounded number of series per machine.
inline constexpr std::size_t kExportedApplications = 10;

// The period's applications summed over its days: the `count` that moved the most bytes (by
// name among equals), then one row "other" with the rest (also any application called so).
std::vector<ExportedApplication> largestApplications(std::span<const AppDayUsage> days,
                                                     std::size_t count = kExportedApplications);

// The period from midnight of its creation date to midnight of its rollover date (both
// "yyyy/mm/dd" as stored) on the local clock.
PeriodBounds periodBounds(std::string_view created, std::string_view rollover,
                          const TimeZone& zone);

// The exposition text, each family with its help and type lines; ends with a line break.
std::string prometheusText(const ExportFigures& figures);

}  // namespace kestro
