#pragma once
// What the active personal file's period has used so far: its file summed once when it is
// loaded, every record the tick engine closes added as it closes, and the open record as the
// engine holds it. Nothing reads the file again while it stays the same file of the same
// period, and the figures are those of the summary on the file as it is saved.

#include <cstdint>
#include <optional>
#include <string>

#include "core/caps/cap_rules.h"
#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/ports/usage.h"
#include "core/store/profile_record.h"

namespace kestro {

// The figure a cap of this kind is measured by: bytes, or seconds online.
std::uint64_t capFigure(const Usage& use, CapKind kind);

class PeriodUseCounter {
  public:
    PeriodUseCounter(FileSystem& files, const LocaleFormat& locale)
        : files_(files), locale_(locale) {}

    // Sums the file at `path` with the summary, leaving out record `openRecord` and those after
    // it (the span that is open is counted as it runs), and takes the header's dates. False,
    // and nothing known, when the file cannot be summed to its end.
    bool load(const std::string& path, std::optional<std::uint64_t> openRecord);
    void forget();
    bool known() const { return known_; }
    // The last load failed for a reason that may pass (the file could not be opened or read),
    // not because a record in it cannot be converted.
    bool mayLoadLater() const { return mayLoadLater_; }

    // A span record was closed: it counts from now on, whether or not its save has worked.
    void addClosedRecord(const ProfileRecord& record);

    // The period's use: the closed records and, when a span is open, its record as it stands.
    Usage use(const std::optional<ProfileRecord>& openRecord = std::nullopt) const;

    // The header's creation and rollover dates, "yyyy/mm/dd" as stored.
    const std::string& created() const { return created_; }
    const std::string& rollover() const { return rollover_; }

  private:
    FileSystem& files_;
    const LocaleFormat& locale_;
    bool known_ = false;
    bool mayLoadLater_ = false;
    Usage closed_;
    std::string created_;
    std::string rollover_;
};

}  // namespace kestro
