#pragma once
// The exported figures' file in the node exporter's textfile folder: written whole into a
// temporary file beside it, flushed, and renamed over the last one, so a scrape reads the old
// figures or the new ones and never half of them. Written at most once a minute and at every
// span's end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports/clock.h"
#include "core/ports/file_system.h"

namespace kestro {

// The file the node exporter reads (it reads the folder's files ending in ".prom").
inline constexpr std::string_view kExportFileName = "qor_kestro.prom";
// The temporary file, whose name the node exporter leaves alone.
inline constexpr std::string_view kExportScratchName = ".qor_kestro.prom.part";

// Writes `text` as the folder's export file. The folder is not created: a folder that is
// missing is a failure the caller reports.
FsStatus writeExportFile(FileSystem& files, const std::string& folder, std::string_view text);

// When the file is written: the first time, then once at least a minute has passed on the
// clock (or the clock was set back), and whenever a span has ended.
class ExportSchedule {
  public:
    bool due(const LocalDateTime& now, bool spanEnded) const;
    void written(const LocalDateTime& now) { last_ = secondsOf(now); }
    void forget() { last_.reset(); }

  private:
    static std::int64_t secondsOf(const LocalDateTime& t);
    std::optional<std::int64_t> last_;
};

}  // namespace kestro
