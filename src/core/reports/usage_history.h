#pragma once
// The usage history of personal files: totals per day, a profile per hour of the day and the
// totals of each period. It is fed span by span by the summary's own pass over a file, so the
// days of a file add up exactly to the totals its summary gives.
//
// A span is placed on the local clock by its stamps. One that crosses midnight (or an hour's
// end) has its time and bytes split in proportion to the time it lay on each side, every share
// rounded down and the units left over given to the largest remainders. A span whose end lies
// before its start (the clock was set back), whose end equals its start, or whose stamps lie
// more than a year apart (a clock jump) counts whole on its start day and hour. A span whose
// start stamp cannot be read counts on its end's day and hour; one with neither readable counts
// as undated (in the totals, on no day and no hour).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/ports/usage.h"
#include "core/reports/listing.h"
#include "core/reports/period_summary.h"
#include "core/store/profile_location.h"

namespace kestro {

inline constexpr std::int64_t kSecondsPerDay = 86400;
// The longest span that is split over the days and hours it covers.
inline constexpr std::int64_t kLongestSplitSpan = 366 * kSecondsPerDay;

// A moment on the local clock as a stamp gives it: days since 1970/01/01 and the second of
// that day.
struct StampMoment {
    std::int64_t day = 0;
    int second = 0;

    std::int64_t inSeconds() const { return day * kSecondsPerDay + second; }
};

// Days since 1970/01/01 of a valid date; nothing for an invalid one.
std::optional<std::int64_t> dayNumber(int year, int month, int day);
// "yyyy/mm/dd" read by its character positions; nothing unless it is a valid date.
std::optional<std::int64_t> dayOfDate(std::string_view text);
// A stored stamp "yyyy/mm/dd, hh:nn:ss am" (or on the 24-hour clock); nothing when it is not
// a valid date and time.
std::optional<StampMoment> readStampMoment(std::string_view stamp);
// "yyyy/mm/dd" of a day number.
std::string dayText(std::int64_t day);

// Splits `amount` into parts in proportion to `weights` (their sum above 0 and at most
// kLongestSplitSpan; `parts` as long as `weights`): each share rounded down, then one unit
// more for each of the largest remainders, earlier parts first among equal remainders, so the
// parts add up to `amount` exactly. `amount` stays below 2^37.
void splitInProportion(std::uint64_t amount, std::span<const std::uint64_t> weights,
                       std::span<std::uint64_t> parts);

struct DayUsage {
    std::int64_t day = 0;  // days since 1970/01/01
    Usage usage;

    std::string date() const { return dayText(day); }
    friend bool operator==(const DayUsage&, const DayUsage&) = default;
};

inline constexpr std::size_t kHoursPerDay = 24;
using HourProfile = std::array<Usage, kHoursPerDay>;

// The days and hours of one file's spans, fed by a summary with stamps in their stored form.
class UsageHistory final : public ListingSink {
  public:
    void reset() override;
    void addSpan(const ListedSpan& span) override;
    // One span: its stored stamps and its figure, with the time the summary gives it.
    void addSpan(std::string_view startStamp, std::string_view endStamp, const Usage& usage);

    // The days with a span, in date order.
    std::vector<DayUsage> days() const;
    const HourProfile& hours() const { return hours_; }
    // Spans with no readable stamp.
    const Usage& undated() const { return undated_; }
    std::uint64_t undatedSpans() const { return undatedSpans_; }
    // Every span's time and bytes: the days and the undated together.
    const Usage& total() const { return total_; }

  private:
    void addWhole(StampMoment at, const Usage& usage);
    void splitDays(std::int64_t from, std::int64_t to, const Usage& usage);
    void splitHours(std::int64_t from, std::int64_t to, const Usage& usage);
    Usage& dayAt(std::int64_t day);

    std::map<std::int64_t, Usage> days_;
    std::int64_t lastDay_ = 0;  // the day looked up last, and where it is
    Usage* lastTotals_ = nullptr;
    HourProfile hours_{};
    Usage undated_;
    std::uint64_t undatedSpans_ = 0;
    Usage total_;
    // Room reused from span to span.
    std::vector<std::uint64_t> weights_;
    std::vector<std::uint64_t> parts_;
    std::vector<Usage> shares_;
};

// One personal file read for its history: the summary (figures, outcome, message), the
// header's rollover date as stored, and its days and hours.
struct PeriodHistory {
    std::string path;
    SummaryResult summary;
    UsageHistory usage;

    const PeriodFigures& figures() const { return summary.figures; }
};

// Reads personal files for their history, record by record in blocks, never writing.
class HistoryReader {
  public:
    explicit HistoryReader(FileSystem& files) : files_(files), summarizer_(files, locale_) {}
    // The summarizer keeps the reader's own locale: a copy or a move would leave it behind.
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    PeriodHistory read(const std::string& path) const;
    PeriodHistory readOpenFile(const std::string& name, RecordFile& file) const;
    PeriodHistory readStream(const std::string& name, RecordStream& stream) const;

  private:
    FileSystem& files_;
    StoredFormLocale locale_;  // the stamps reach the history as stored
    PeriodSummarizer summarizer_;
};

// Orders periods by their creation dates (as stored, "yyyy/mm/dd"), oldest first; files
// without a header last, and by path among equals.
void sortByPeriod(std::vector<PeriodHistory>& periods);

// A personal file of an account's history, and how a chooser names it.
struct HistoryFile {
    std::string label;  // "home.kst", "Backup 3", "Archive 2, backup 5"
    std::string path;

    friend bool operator==(const HistoryFile&, const HistoryFile&) = default;
};

// Whether a folder's entry is read as a personal file: a ".kst" file in any letter case,
// whatever its attributes or the characters of its name; a folder, a device, a named pipe or a
// socket is none. The History window and the report read the same files.
bool isPersonalFileEntry(const FolderEntry& entry);

// The periods of one account that exist on disk, oldest first as the backups are made: each
// archive folder 1, 2, … with its backups 1..24, the backups 1..24, then the active file.
std::vector<HistoryFile> accountHistoryFiles(FileSystem& files, const ProfileLocation& location);

// A folder whose entries could not be listed, and why.
struct UnlistedFolder {
    std::string path;
    std::string why;

    friend bool operator==(const UnlistedFolder&, const UnlistedFolder&) = default;
};

struct PersonalFilesFound {
    std::vector<std::string> files;
    std::vector<UnlistedFolder> unlisted;  // personal files may lie there unread
};

// The personal files in `folder` and in its sub-folders up to two levels down (an account's
// backups and their archives), in name order; hidden and read-only ones too.
PersonalFilesFound personalFilesUnder(FileSystem& files, const std::string& folder);

}  // namespace kestro
