/*
 * Turns the spans of stored periods into usage per calendar day and per hour of day, and finds the
 * personal files a history is read from. A span with two readable stamps is split over the days
 * and hours it covers, in proportion to its seconds in each, and splitInProportion keeps every
 * split total exact. A span with one readable stamp goes whole to that moment. dayNumber and
 * dayText convert between dates and day numbers, and HistoryReader passes each period's usage to
 * the summary as its listing.
 */
#include "core/reports/usage_history.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <tuple>

#include "core/reports/end_before_start.h"
#include "core/reports/personal_file_list.h"
#include "core/store/backups.h"
#include "core/store/profile_record.h"
#include "core/store/stamp.h"

namespace kestro {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;

// Rounds towards minus infinity where / truncates towards zero: floorDiv(-7, 2) is -4 where -7 / 2
// is -3.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Digits at [first, first + count) of `text` as a number; nothing when any is not a digit.
std::optional<int> digitsAt(std::string_view text, std::size_t first, std::size_t count) {
    int value = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        // A character below '0' wraps to a large unsigned value, so one comparison rejects both
        // sides of the digit range; the caller must keep first + count within text.
        const auto digit = static_cast<unsigned>(text[i] - '0');
        if (digit > 9) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// Seconds of [0, x) that fall into hour `hour` of their day; x at or above 0.
std::int64_t secondsInHourOfDay(std::int64_t x, std::int64_t hour) {
    // Each whole day gives the hour its full 3600 seconds, and the part-day remainder adds the
    // part overlapping the hour, clamped to 0..3600: for one day and 5400 seconds, hour 1 gets
    // 3600 + 1800 = 5400.
    const std::int64_t within = x % kSecondsPerDay - hour * kSecondsPerHour;
    return x / kSecondsPerDay * kSecondsPerHour + std::clamp<std::int64_t>(within, 0, 3600);
}

// Whether `a` comes before `b` with runs of digits compared by their value: "2.kst" before
// "10.kst".
bool naturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b[endB])) {
                ++endB;
            }
            std::string_view runA = a.substr(i, endA - i);
            std::string_view runB = b.substr(j, endB - j);
            // Leading zeros are dropped, a longer run of significant digits is the larger number,
            // and equal values such as "02" and "2" compare equal and the scan goes on.
            while (runA.size() > 1 && runA.front() == '0') {
                runA.remove_prefix(1);
            }
            while (runB.size() > 1 && runB.front() == '0') {
                runB.remove_prefix(1);
            }
            if (runA.size() != runB.size()) {
                return runA.size() < runB.size();
            }
            if (runA != runB) {
                return runA < runB;
            }
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j]) {
                // Other characters compare by byte value, so the order is case sensitive: "B"
                // comes before "a".
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            }
            ++i;
            ++j;
        }
    }
    // When one name is used up, the one with less left comes first; names equal under this rule,
    // such as "a02" and "a2", are not less than each other, and std::sort may put them in either
    // order.
    return a.size() - i < b.size() - j;
}

// The folder's entries in name order; a folder that cannot be listed is noted in `found`.
std::vector<FolderEntry> entriesOf(FileSystem& files, const std::string& folder,
                                   PersonalFilesFound& found) {
    std::vector<FolderEntry> entries;
    // A folder that cannot be listed is recorded with the file system's message and gives no
    // entries, so the walk goes on with the other folders.
    if (const FsStatus listed = files.listFolder(folder, entries); !listed.ok()) {
        found.unlisted.push_back({folder, listed.message});
        return {};
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return naturalLess(a.name, b.name);
    });
    return entries;
}

void collectPersonalFiles(FileSystem& files, const std::string& folder, int levelsBelow,
                          PersonalFilesFound& found) {
    std::vector<std::string> subfolders;
    // The files of this folder are added before any file of its subfolders; folder already ends in
    // a separator, and each subfolder path gets one so the recursion can join names the same way.
    for (const FolderEntry& entry : entriesOf(files, folder, found)) {
        if (isPersonalFileEntry(entry)) {
            found.files.push_back(folder + entry.name);
        } else if (entry.isFolder && entry.name != "." && entry.name != "..") {
            subfolders.push_back(folder + entry.name + files.separator());
        }
    }
    // personalFilesUnder starts with 2, so files are found in the folder and at most two levels
    // below it; subfolders at the last level are collected but not entered.
    if (levelsBelow > 0) {
        for (const std::string& sub : subfolders) {
            collectPersonalFiles(files, sub, levelsBelow - 1, found);
        }
    }
}

}  // namespace

std::optional<std::int64_t> dayNumber(int year, int month, int day) {
    if (!isValidDate(year, month, day)) {
        return std::nullopt;
    }
    // Days from civil: years begin in March, so the leap day ends its year.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Worked check: 1970/01/01 gives y = 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra
    // 135080, and 4 * 146097 + 135080 - 719468 = 0, so day numbers count from that date.
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    // Months count from March: March gives 0, and January (month + 9 = 10) gives 306, before the
    // day of the month is added.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::optional<std::int64_t> dayOfDate(std::string_view text) {
    // Only the leading "yyyy/mm/dd" is read, with slashes at 4 and 7; anything after it is
    // ignored.
    if (text.size() < kDateWidth || text[4] != '/' || text[7] != '/') {
        return std::nullopt;
    }
    const std::optional<int> year = digitsAt(text, 0, 4);
    const std::optional<int> month = digitsAt(text, 5, 2);
    const std::optional<int> day = digitsAt(text, 8, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    return dayNumber(*year, *month, *day);
}

std::optional<StampMoment> readStampMoment(std::string_view stamp) {
    constexpr std::size_t kTimeAt = kDateWidth + 2;  // after "yyyy/mm/dd, "
    // The date must be followed by ", " and at least eight time characters; the moment is the day
    // number plus the seconds since that day's midnight, so 13:05:09 gives 47109.
    if (stamp.size() < kTimeAt + 8 || stamp[kDateWidth] != ',' || stamp[kDateWidth + 1] != ' ') {
        return std::nullopt;
    }
    const std::optional<std::int64_t> day = dayOfDate(stamp);
    const std::optional<std::array<char, 8>> time = twentyFourHourOf(stamp.substr(kTimeAt));
    if (!day || !time) {
        return std::nullopt;
    }
    const std::string_view hms(time->data(), time->size());
    const int second =
        *digitsAt(hms, 0, 2) * 3600 + *digitsAt(hms, 3, 2) * 60 + *digitsAt(hms, 6, 2);
    return StampMoment{*day, second};
}

std::string dayText(std::int64_t day) {
    // Civil from days, the inverse of dayNumber.
    const std::int64_t z = day + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t d = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
    std::string year = std::to_string(y);
    // Years below 1000 are padded to four digits, 5 giving "0005"; a negative year keeps its sign
    // and is not padded.
    if (year.size() < 4 && y >= 0) {
        year.insert(0, 4 - year.size(), '0');
    }
    return year + "/" + twoDigits(static_cast<int>(m)) + "/" + twoDigits(static_cast<int>(d));
}

void splitInProportion(std::uint64_t amount, std::span<const std::uint64_t> weights,
                       std::span<std::uint64_t> parts) {
    // Each part gets its rounded-down share of amount, and the units left over go one each to the
    // parts with the largest remainders, ties in index order, so the parts always add up to
    // amount. With amount 10 and weights 1, 1, 1, the shares are 3, 3, 3 and index 0 gets the last
    // unit: 4, 3, 3. The weights must not add up to 0, and parts must be as long as weights.
    const std::uint64_t whole = std::accumulate(weights.begin(), weights.end(), std::uint64_t{0});
    std::vector<std::size_t> order(weights.size());
    std::vector<std::uint64_t> remainders(weights.size());
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Below 2^37 times at most 2^25: the product stays within 64 bits.
        const std::uint64_t scaled = amount * weights[i];
        parts[i] = scaled / whole;
        remainders[i] = scaled % whole;
        given += parts[i];
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&remainders](std::size_t a, std::size_t b) {
        return remainders[a] > remainders[b];
    });
    // Fewer units are left over than there are parts with a non-zero remainder, so a part of
    // weight 0 never gets one and i stays in range.
    for (std::size_t i = 0; given < amount; ++i, ++given) {
        ++parts[order[i]];
    }
}

void UsageHistory::reset() {
    days_.clear();
    // The cached pointer points into days_, so it must be dropped together with the map's
    // elements.
    lastTotals_ = nullptr;
    hours_ = {};
    undated_ = {};
    undatedSpans_ = 0;
    total_ = {};
}

void UsageHistory::addSpan(const ListedSpan& span) {
    addSpan(span.startStamp, span.endStamp, span.usage);
}

void UsageHistory::addSpan(std::string_view startStamp, std::string_view endStamp,
                           const Usage& usage) {
    // The total takes every span, whatever its stamps, so it also holds the undated spans that are
    // counted apart below.
    total_.add(usage);
    const std::optional<StampMoment> start = readStampMoment(startStamp);
    const std::optional<StampMoment> end = readStampMoment(endStamp);
    if (!start && !end) {
        undated_.add(usage);
        ++undatedSpans_;
        return;
    }
    // With only one readable stamp, the whole span goes to that moment's day and hour.
    if (!start || !end) {
        return addWhole(start ? *start : *end, usage);
    }
    const std::int64_t from = start->inSeconds();
    const std::int64_t to = end->inSeconds();
    // An end that is not after the start, or a span longer than kLongestSplitSpan, is not split;
    // all of it goes to the start's day and hour.
    if (to <= from || to - from > kLongestSplitSpan) {
        return addWhole(*start, usage);
    }
    splitDays(from, to, usage);
    splitHours(from, to, usage);
}

void UsageHistory::addWhole(StampMoment at, const Usage& usage) {
    dayAt(at.day).add(usage);
    hours_[static_cast<std::size_t>(at.second / kSecondsPerHour)].add(usage);
}

Usage& UsageHistory::dayAt(std::int64_t day) {
    // Spans that follow each other mostly fall on the same day, so the last entry looked up is
    // kept and the map is searched only when the day changes; lastDay_ means nothing while
    // lastTotals_ is null.
    if (lastTotals_ == nullptr || lastDay_ != day) {
        lastDay_ = day;
        lastTotals_ = &days_[day];  // a map's elements stay where they are
    }
    return *lastTotals_;
}

void UsageHistory::splitDays(std::int64_t from, std::int64_t to, const Usage& usage) {
    const std::int64_t firstDay = floorDiv(from, kSecondsPerDay);
    // The end is exclusive, so a span ending exactly at midnight does not touch the next day.
    const std::int64_t lastDay = floorDiv(to - 1, kSecondsPerDay);
    if (firstDay == lastDay) {
        dayAt(firstDay).add(usage);
        return;
    }
    weights_.clear();
    // Each day's weight is the seconds of [from, to) it holds: from 23:00 to 01:00 the next day
    // gives 3600 and 3600, so 7200 seconds and 100 bytes split into 3600, 3600 and 50, 50. The
    // amounts split are the span's usage, not to - from.
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
        const std::int64_t begins = std::max(from, day * kSecondsPerDay);
        const std::int64_t ends = std::min(to, (day + 1) * kSecondsPerDay);
        weights_.push_back(static_cast<std::uint64_t>(ends - begins));
    }
    // weights_, shares_ and parts_ are members reused from span to span. Each of the three fields
    // is split on its own, and a day's share is added only after all three are set.
    shares_.assign(weights_.size(), Usage{});
    parts_.resize(weights_.size());
    splitInProportion(static_cast<std::uint64_t>(usage.seconds), weights_, parts_);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        shares_[i].seconds = static_cast<std::int64_t>(parts_[i]);
    }
    splitInProportion(usage.downloaded, weights_, parts_);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        shares_[i].downloaded = parts_[i];
    }
    splitInProportion(usage.uploaded, weights_, parts_);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        shares_[i].uploaded = parts_[i];
        dayAt(firstDay + static_cast<std::int64_t>(i)).add(shares_[i]);
    }
}

void UsageHistory::splitHours(std::int64_t from, std::int64_t to, const Usage& usage) {
    const std::int64_t firstHour = floorDiv(from, kSecondsPerHour);
    if (firstHour == floorDiv(to - 1, kSecondsPerHour)) {
        // Adding 24 before the last modulo keeps the bucket within 0..23 even for a negative hour
        // count.
        hours_[static_cast<std::size_t>(floorDiv(from, kSecondsPerHour) % 24 + 24) % 24].add(usage);
        return;
    }
    // Measured from the start of the span's first day, so every offset is at or above 0.
    const std::int64_t base = floorDiv(from, kSecondsPerDay) * kSecondsPerDay;
    weights_.resize(kHoursPerDay);
    // Each of the 24 hours gets a weight summed over every day the span covers, so a span crossing
    // midnight adds to the same hour buckets from both days: 23:30 to 00:30 weighs 1800 for hour
    // 23, 1800 for hour 0 and 0 for every other hour.
    for (std::size_t h = 0; h < kHoursPerDay; ++h) {
        const auto hour = static_cast<std::int64_t>(h);
        weights_[h] = static_cast<std::uint64_t>(secondsInHourOfDay(to - base, hour) -
                                                 secondsInHourOfDay(from - base, hour));
    }
    parts_.resize(kHoursPerDay);
    // Hours of weight 0 get nothing from any of the three splits.
    std::array<Usage, kHoursPerDay> shares{};
    splitInProportion(static_cast<std::uint64_t>(usage.seconds), weights_, parts_);
    for (std::size_t h = 0; h < kHoursPerDay; ++h) {
        shares[h].seconds = static_cast<std::int64_t>(parts_[h]);
    }
    splitInProportion(usage.downloaded, weights_, parts_);
    for (std::size_t h = 0; h < kHoursPerDay; ++h) {
        shares[h].downloaded = parts_[h];
    }
    splitInProportion(usage.uploaded, weights_, parts_);
    for (std::size_t h = 0; h < kHoursPerDay; ++h) {
        shares[h].uploaded = parts_[h];
        hours_[h].add(shares[h]);
    }
}

std::vector<DayUsage> UsageHistory::days() const {
    std::vector<DayUsage> days;
    days.reserve(days_.size());
    // days_ is a map ordered by day number, so the list comes out oldest day first.
    for (const auto& [day, usage] : days_) {
        days.push_back({day, usage});
    }
    return days;
}

PeriodHistory HistoryReader::read(const std::string& path) const {
    PeriodHistory history;
    history.path = path;
    // history.usage is passed as the listing, so its day and hour totals are built in the same
    // pass that works out the figures; the open-file and stream readers do the same.
    history.summary = summarizer_.summarize(path, {.listing = &history.usage});
    return history;
}

PeriodHistory HistoryReader::readOpenFile(const std::string& name, RecordFile& file) const {
    PeriodHistory history;
    history.path = name;
    history.summary = summarizer_.summarizeOpenFile(name, file, {.listing = &history.usage});
    return history;
}

PeriodHistory HistoryReader::readStream(const std::string& name, RecordStream& stream) const {
    PeriodHistory history;
    history.path = name;
    history.summary = summarizer_.summarizeStream(name, stream, {.listing = &history.usage});
    return history;
}

void sortByPeriod(std::vector<PeriodHistory>& periods) {
    std::stable_sort(periods.begin(), periods.end(),
                     [](const PeriodHistory& a, const PeriodHistory& b) {
                         const PeriodFigures& fa = a.figures();
                         const PeriodFigures& fb = b.figures();
                         // Periods without a header go last; the rest are ordered by their
                         // creation date as text in the user's date form, then by path, and
                         // stable_sort keeps the given order among equal periods.
                         return std::tuple(!fa.hasHeader, fa.created, a.path) <
                                std::tuple(!fb.hasHeader, fb.created, b.path);
                     });
}

bool isPersonalFileEntry(const FolderEntry& entry) {
    return !entry.isFolder && !entry.isSpecialFile && entry.name != "." && entry.name != ".." &&
           hasPersonalFileExtension(entry.name);
}

namespace {

// The names of the personal files in `folder`, as the report finds them.
std::set<std::string> personalFileNamesIn(FileSystem& files, const std::string& folder) {
    std::set<std::string> names;
    std::vector<FolderEntry> entries;
    // A folder that cannot be listed simply yields no names, and no message is given.
    if (files.listFolder(folder, entries).ok()) {
        for (const FolderEntry& entry : entries) {
            if (isPersonalFileEntry(entry)) {
                names.insert(entry.name);
            }
        }
    }
    return names;
}

// The backups 1..24 of a backup set lying in `folder`, labelled after their number.
void addBackupSet(FileSystem& files, const std::string& folder, const std::string& labelStem,
                  std::vector<HistoryFile>& found) {
    const std::set<std::string> names = personalFileNamesIn(files, folder);
    // Backups are looked up by number, from 1 to kBackupSetSize, under the exact name "k.kst", so
    // a name that differs only in letter case is not found; labels read like "Backup 3".
    for (int k = 1; k <= kBackupSetSize; ++k) {
        const std::string name = std::to_string(k) + ".kst";
        if (names.contains(name)) {
            found.push_back({labelStem + std::to_string(k), folder + name});
        }
    }
}

}  // namespace

std::vector<HistoryFile> accountHistoryFiles(FileSystem& files, const ProfileLocation& location) {
    std::vector<HistoryFile> found;
    if (location.personalFileName.empty()) {
        return found;
    }
    // Archives are numbered from 1, and the search stops at the first missing archive folder. The
    // result lists the archives in ascending order, then the backup set, then the active file
    // last.
    for (int archive = 1; files.folderExists(location.archiveFolder(archive)); ++archive) {
        addBackupSet(files, location.archiveFolder(archive),
                     "Archive " + std::to_string(archive) + ", backup ", found);
    }
    addBackupSet(files, location.backupFolder(), "Backup ", found);
    // The active file is added only when the program folder's listing shows its exact name.
    if (personalFileNamesIn(files, location.programFolder).contains(location.personalFileName)) {
        found.push_back({location.personalFileName, location.activeFile()});
    }
    return found;
}

PersonalFilesFound personalFilesUnder(FileSystem& files, const std::string& folder) {
    PersonalFilesFound found;
    std::string root = folder;
    // A separator is added when missing, so collectPersonalFiles can join names straight onto the
    // folder.
    if (root.empty() || root.back() != files.separator()) {
        root += files.separator();
    }
    collectPersonalFiles(files, root, 2, found);
    return found;
}

}  // namespace kestro
