#pragma once
// What the History window shows: the periods of the active personal file (its backups and
// archives too), the days of the chosen one, its profile over the hours of the day, and one
// bar per period. Every file is read once when the window opens; choosing a period reads
// nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/reports/usage_history.h"
#include "core/store/profile_location.h"

namespace kestro {

enum class HistoryView { Days, Hours, Periods };

struct HistoryBar {
    std::string label;  // "2024/11/05", "23", or the period's creation date
    Usage usage;

    friend bool operator==(const HistoryBar&, const HistoryBar&) = default;
};

// How a chart's axis shows a quantity: values divided by `divisor`, in `unit`.
struct ChartScale {
    double divisor = 1;
    std::string unit;

    friend bool operator==(const ChartScale&, const ChartScale&) = default;
};

// Bytes in B, KB, MB, GB or TB (of 1024), the largest unit the highest bar reaches.
ChartScale byteScale(std::uint64_t highest);
// Seconds in minutes, or in hours once the highest bar reaches two hours.
ChartScale timeScale(std::int64_t highest);

// The longest stretch of days the Days view shows with the days without spans filled in.
inline constexpr std::int64_t kLongestFilledPeriod = 93;

class HistoryModel {
  public:
    HistoryModel(FileSystem& files, const LocaleFormat& locale)
        : files_(files), locale_(locale), reader_(files) {}

    // Reads every period of the account at `location`; the active file is chosen.
    void open(const ProfileLocation& location);
    // Reads these files as the periods, in this order; the last is chosen.
    void openFiles(std::vector<HistoryFile> files);

    // The chooser's items, in the order read.
    const std::vector<HistoryFile>& periods() const { return periodFiles_; }
    // The chooser's texts: each file's label and its period's dates, "Backup 1 (2024/10/05 -
    // 2024/11/05)".
    std::vector<std::string> periodChoices() const;
    std::size_t chosenPeriod() const { return chosen_; }
    void choosePeriod(std::size_t index);
    const PeriodHistory* chosen() const;

    // Days: every day of the chosen period from its creation to the day before its rollover
    // (and any day with a span outside it), the days without spans as empty bars, unless that
    // stretch is longer than kLongestFilledPeriod, when only the days with spans are shown.
    // Hours: the 24 hours of the day of the chosen period. Periods: one bar per period read,
    // oldest first.
    std::vector<HistoryBar> bars(HistoryView view) const;
    // What hovering over bar `index` of `view` shows.
    std::string figuresText(HistoryView view, std::size_t index) const;
    // The bars of `view` as CSV: a header row and a row per bar.
    std::string csv(HistoryView view) const;
    // What was read, or why some file could not be.
    const std::string& statusText() const { return status_; }

  private:
    std::vector<HistoryBar> dayBars() const;
    std::vector<HistoryBar> hourBars() const;
    std::vector<HistoryBar> periodBars() const;
    std::string periodLabel(const PeriodHistory& period) const;

    FileSystem& files_;
    const LocaleFormat& locale_;
    HistoryReader reader_;
    std::vector<HistoryFile> periodFiles_;
    std::vector<PeriodHistory> histories_;  // in the order of periodFiles_
    std::vector<std::size_t> periodOrder_;  // indexes of histories_, oldest period first
    std::size_t chosen_ = 0;
    std::string status_;
};

}  // namespace kestro
