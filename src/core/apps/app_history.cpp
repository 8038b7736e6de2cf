/*
 * Builds the Applications view for one period. show reads the usage-per-application file beside
 * the period's personal file once, through the store opener. It turns that usage, with the
 * period's adapter days, into a report and collects the distinct days. Choosing a day only filters
 * the report already built, and the hover text and CSV both read the resulting bars. show starts
 * with clear, so a failed read leaves an empty view with only a status.
 */
#include "core/apps/app_history.h"

#include <algorithm>

#include "core/apps/app_usage_file.h"
#include "core/store/stamp.h"

namespace kestro {

AppHistory::AppHistory(FileSystem& files, const LocaleFormat& locale, StoreReader openToRead)
    : files_(files), locale_(locale), openToRead_(std::move(openToRead)) {}

void AppHistory::clear() {
    report_ = {};
    days_.clear();
    bars_.clear();
    chosenDay_ = 0;
    status_.clear();
}

void AppHistory::show(const PeriodHistory& period) {
    clear();
    const std::string file = appUsageFileOf(period.path);
    if (!files_.fileExists(file)) {
        status_ = kNoAppUsageKept;
        return;
    }
    // A missing opener counts as a failed read and is reported as "no reader".
    std::unique_ptr<AppUsageStore> store = openToRead_ ? openToRead_(file) : nullptr;
    std::vector<AppDayUsage> rows;
    if (store) {
        rows = store->read();
    }
    // Rows read before a failure are discarded: only the status is shown.
    if (!store || !store->failure().empty()) {
        status_ = "The usage per application in " + file +
                  " could not be read: " + (store ? store->failure() : "no reader");
        return;
    }
    report_ = appReport(rows, period.usage.days());
    for (const AppDayUsage& row : report_.days) {
        // report_.days is sorted by day, so comparing with the last kept day keeps each day once,
        // in date order.
        if (days_.empty() || days_.back() != row.key.day) {
            days_.push_back(row.key.day);
        }
    }
    chooseBars();
}

std::vector<std::string> AppHistory::dayChoices() const {
    std::vector<std::string> choices{kWholePeriodChoice};
    for (std::int64_t day : days_) {
        choices.push_back(dayText(day));
    }
    return choices;
}

void AppHistory::chooseDay(std::size_t index) {
    // An index past the last day chooses the last day; with no days the choice stays on the whole
    // period.
    chosenDay_ = std::min(index, days_.size());
    chooseBars();
}

void AppHistory::chooseBars() {
    if (chosenDay_ == 0) {
        bars_ = report_.totals;
        return;
    }
    // Here chosenDay_ is between 1 and days_.size(), so the index is in range.
    const std::int64_t day = days_[chosenDay_ - 1];
    bars_.clear();
    std::copy_if(report_.days.begin(), report_.days.end(), std::back_inserter(bars_),
                 [day](const AppDayUsage& row) { return row.key.day == day; });
}

std::string AppHistory::figuresText(std::size_t index) const {
    if (index >= bars_.size()) {
        return {};
    }
    const AppDayUsage& bar = bars_[index];
    const AppTraffic& t = bar.traffic;
    std::string text = bar.key.application + ": downloaded " +
                       friendlyBytes(t.downloaded, locale_) + ", uploaded " +
                       friendlyBytes(t.uploaded, locale_);
    // The local-network part is added only when either local figure is nonzero.
    if (t.localDownloaded != 0 || t.localUploaded != 0) {
        text += "; in the local network: downloaded " + friendlyBytes(t.localDownloaded, locale_) +
                ", uploaded " + friendlyBytes(t.localUploaded, locale_);
    }
    return text;
}

std::string AppHistory::csv() const {
    std::string out = std::string(kAppCsvHeader) + "\n";
    // Rows are labelled "total" for the whole period, otherwise with the chosen day's date text.
    const std::string label = chosenDay_ == 0 ? "total" : dayText(days_[chosenDay_ - 1]);
    for (const AppDayUsage& bar : bars_) {
        appendAppCsvRow(out, label, bar);
    }
    return out;
}

}  // namespace kestro
