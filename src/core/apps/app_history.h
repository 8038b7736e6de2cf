#pragma once
// What the History window's Applications view shows for one period: a bar per application for
// the whole period or for one chosen day, most bytes first and "Other traffic" last, the figures
// of a hovered bar, and the shown bars as CSV. What is kept beside the period's personal file
// is read once when the period is shown; choosing a day reads nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/apps/app_report.h"
#include "core/ports/app_usage_store.h"
#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/reports/usage_history.h"

namespace kestro {

class AppHistory {
  public:
    // Opens the store kept in the file at a path to be read.
    using StoreReader = AppUsageStoreOpener;

    AppHistory(FileSystem& files, const LocaleFormat& locale, StoreReader openToRead);

    // Reads the usage per application kept beside the period's personal file; the whole period
    // is chosen.
    void show(const PeriodHistory& period);
    // Nothing shown.
    void clear();

    // The day chooser's items: the whole period, then each day with usage.
    std::vector<std::string> dayChoices() const;
    std::size_t chosenDay() const { return chosenDay_; }
    void chooseDay(std::size_t index);

    // The chosen day's bars (or the period's).
    const std::vector<AppDayUsage>& bars() const { return bars_; }
    // What hovering over bar `index` shows.
    std::string figuresText(std::size_t index) const;
    // The shown bars as CSV: a header row, then a row per bar labelled with its date, or
    // "total" for the whole period.
    std::string csv() const;
    // What was read, or why nothing is shown.
    const std::string& statusText() const { return status_; }

  private:
    void chooseBars();

    FileSystem& files_;
    const LocaleFormat& locale_;
    StoreReader openToRead_;
    AppReport report_;
    std::vector<std::int64_t> days_;  // the days with usage, in date order
    std::size_t chosenDay_ = 0;       // 0: the whole period; k: days_[k - 1]
    std::vector<AppDayUsage> bars_;
    std::string status_;
};

inline constexpr const char* kWholePeriodChoice = "Whole period";
inline constexpr const char* kNoAppUsageKept = "No usage per application is kept for this period.";

}  // namespace kestro
