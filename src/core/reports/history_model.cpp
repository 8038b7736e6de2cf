/*
 * Builds the History window's data from the period files. openFiles reads each file once through
 * reader_ into histories_, kept index for index with periodFiles_. It then sorts a separate index
 * list, periodOrder_, by creation date and writes the status line. bars, figuresText and csv draw
 * only on those vectors, so choosing a period or switching views reads no file. Days and Hours
 * bars come from the chosen period alone; Periods bars come from every history, taken in
 * periodOrder_.
 */
#include "core/reports/history_model.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "core/reports/span_time.h"
#include "core/store/stamp.h"

namespace kestro {

namespace {

// Whole minutes and the remaining seconds: 3725 seconds become timeText(62, 5).
std::string timeOf(std::int64_t seconds) {
    return timeText(seconds / 60, static_cast<int>(seconds % 60));
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
void appendCsvText(std::string& out, std::string_view text) {
    // A plain field is written as it is; otherwise it is wrapped in quotes with each inner quote
    // doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

// Ends a row: the three usage figures after the fields already written, each behind a comma, then
// the line break.
void appendUsage(std::string& out, const Usage& u) {
    out += ',';
    out += std::to_string(u.seconds);
    out += ',';
    out += std::to_string(u.downloaded);
    out += ',';
    out += std::to_string(u.uploaded);
    out += '\n';
}

}  // namespace

ChartScale byteScale(std::uint64_t highest) {
    static constexpr std::array<const char*, 5> kUnits{"B", "KB", "MB", "GB", "TB"};
    double divisor = 1;
    std::size_t unit = 0;
    // Steps up while the highest value reaches the next unit, stopping at TB. 5,000,000 bytes
    // passes 1024 and 1048576 but not 1073741824, giving divisor 1048576 and "MB".
    while (unit + 1 < kUnits.size() && static_cast<double>(highest) >= divisor * 1024) {
        divisor *= 1024;
        ++unit;
    }
    return {divisor, kUnits[unit]};
}

ChartScale timeScale(std::int64_t highest) {
    // Exactly 7200 seconds already switches to hours; 7199 stays in minutes.
    return highest >= 2 * 3600 ? ChartScale{3600, "hours"} : ChartScale{60, "minutes"};
}

void HistoryModel::open(const ProfileLocation& location) {
    openFiles(accountHistoryFiles(files_, location));
}

void HistoryModel::openFiles(std::vector<HistoryFile> files) {
    periodFiles_ = std::move(files);
    histories_.clear();
    histories_.reserve(periodFiles_.size());
    std::string failures;
    for (const HistoryFile& file : periodFiles_) {
        // A history is pushed even when its summary fails, so histories_[i] always belongs to
        // periodFiles_[i].
        histories_.push_back(reader_.read(file.path));
        const SummaryResult& summary = histories_.back().summary;
        if (!summary.completed()) {
            // The first line of the message, ended by a full stop.
            std::string line = summary.message.substr(0, summary.message.find('\r'));
            if (line.empty() || line.back() != '.') {
                line += '.';
            }
            // Each failure becomes "label: line", and the failures are joined by single spaces
            // after the count.
            failures += (failures.empty() ? "" : " ") + file.label + ": " + line;
        }
    }
    // The same order the report gives its periods: by creation date.
    periodOrder_.resize(histories_.size());
    std::iota(periodOrder_.begin(), periodOrder_.end(), std::size_t{0});
    std::stable_sort(
        periodOrder_.begin(), periodOrder_.end(), [this](std::size_t a, std::size_t b) {
            const PeriodFigures& fa = histories_[a].figures();
            const PeriodFigures& fb = histories_[b].figures();
            // Periods without a header sort after all those with one, since false orders before
            // true. created is compared as text, and the stable sort keeps the read order among
            // equal keys.
            return std::pair(!fa.hasHeader, fa.created) < std::pair(!fb.hasHeader, fb.created);
        });
    // With three files index 2 is chosen. With none, chosen_ is 0 and chosen() returns null
    // because histories_ is empty.
    chosen_ = periodFiles_.empty() ? 0 : periodFiles_.size() - 1;
    if (periodFiles_.empty()) {
        status_ = "There is no personal file to show.";
    } else {
        status_ = std::to_string(periodFiles_.size()) +
                  (periodFiles_.size() == 1 ? " period read." : " periods read.");
        if (!failures.empty()) {
            status_ += " " + failures;
        }
    }
}

std::vector<std::string> HistoryModel::periodChoices() const {
    std::vector<std::string> choices;
    for (std::size_t i = 0; i < periodFiles_.size(); ++i) {
        const PeriodFigures& f = histories_[i].figures();
        choices.push_back(f.hasHeader ? periodFiles_[i].label + " (" + f.created + " - " +
                                            f.rolloverDate + ")"
                                      : periodFiles_[i].label);
    }
    return choices;
}

void HistoryModel::choosePeriod(std::size_t index) {
    if (index < histories_.size()) {
        chosen_ = index;
    }
}

const PeriodHistory* HistoryModel::chosen() const {
    return chosen_ < histories_.size() ? &histories_[chosen_] : nullptr;
}

std::vector<HistoryBar> HistoryModel::bars(HistoryView view) const {
    switch (view) {
        case HistoryView::Days:
            return dayBars();
        case HistoryView::Hours:
            return hourBars();
        case HistoryView::Periods:
            return periodBars();
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::vector<HistoryBar> HistoryModel::dayBars() const {
    std::vector<HistoryBar> bars;
    const PeriodHistory* period = chosen();
    if (period == nullptr) {
        return bars;
    }
    const std::vector<DayUsage> days = period->usage.days();
    // The bounds start from the creation date and the day before the rollover, each only when it
    // parses. They then widen to cover the first and last day with usage; the code takes days in
    // ascending order of day.
    std::optional<std::int64_t> first = dayOfDate(period->figures().created);
    std::optional<std::int64_t> last;
    if (const auto rollover = dayOfDate(period->figures().rolloverDate)) {
        last = *rollover - 1;
    }
    if (!days.empty()) {
        first = std::min(first.value_or(days.front().day), days.front().day);
        last = std::max(last.value_or(days.back().day), days.back().day);
    }
    // Falls back to one bar per day with usage when a bound is unknown, the bounds are reversed,
    // or the stretch spans 94 days or more. first 100 and last 192 still fill 93 bars; last 193
    // gives a difference of 93 and falls back.
    if (!first || !last || *last < *first || *last - *first >= kLongestFilledPeriod) {
        for (const DayUsage& day : days) {
            bars.push_back({day.date(), day.usage});
        }
        return bars;
    }
    // Walks the calendar and the days together: a day with usage takes its figures and advances
    // next, any other day gets an empty Usage. first 10 and last 12, with usage on day 11 only,
    // give three bars, the outer two empty.
    auto next = days.begin();
    for (std::int64_t day = *first; day <= *last; ++day) {
        Usage usage;
        if (next != days.end() && next->day == day) {
            usage = next->usage;
            ++next;
        }
        bars.push_back({dayText(day), usage});
    }
    return bars;
}

std::vector<HistoryBar> HistoryModel::hourBars() const {
    std::vector<HistoryBar> bars;
    const PeriodHistory* period = chosen();
    if (period == nullptr) {
        return bars;
    }
    for (std::size_t hour = 0; hour < kHoursPerDay; ++hour) {
        bars.push_back({twoDigits(static_cast<int>(hour)), period->usage.hours()[hour]});
    }
    return bars;
}

std::string HistoryModel::periodLabel(const PeriodHistory& period) const {
    // A period without a header is labelled "-" in the Periods view.
    return period.figures().hasHeader ? period.figures().created : std::string("-");
}

std::vector<HistoryBar> HistoryModel::periodBars() const {
    std::vector<HistoryBar> bars;
    for (const std::size_t i : periodOrder_) {
        const PeriodFigures& f = histories_[i].figures();
        bars.push_back({periodLabel(histories_[i]), f.total});
    }
    return bars;
}

std::string HistoryModel::figuresText(HistoryView view, std::size_t index) const {
    // The bars are rebuilt to find the hovered one, so index follows the order bars() gives; for
    // Periods that is periodOrder_, which is why periodOrder_[index] leads back to the file.
    const std::vector<HistoryBar> shown = bars(view);
    if (index >= shown.size()) {
        return {};
    }
    const HistoryBar& bar = shown[index];
    std::string head;
    switch (view) {
        case HistoryView::Days:
            head = bar.label;
            break;
        case HistoryView::Hours:
            // The hour's end is index + 1, so bar 23 reads "23:00 - 24:00".
            head = bar.label + ":00 - " + twoDigits(static_cast<int>(index) + 1) + ":00";
            break;
        case HistoryView::Periods: {
            const std::size_t i = periodOrder_[index];
            const PeriodFigures& f = histories_[i].figures();
            head = periodFiles_[i].label;
            if (f.hasHeader) {
                head += " (" + f.created + " - " + f.rolloverDate + ")";
            }
            break;
        }
    }
    return head + ": online " + timeOf(bar.usage.seconds) + ", downloaded " +
           friendlyBytes(bar.usage.downloaded, locale_) + ", uploaded " +
           friendlyBytes(bar.usage.uploaded, locale_);
}

std::string HistoryModel::csv(HistoryView view) const {
    std::string out;
    switch (view) {
        case HistoryView::Days:
            out = "date,seconds,downloaded,uploaded\n";
            for (const HistoryBar& bar : dayBars()) {
                out += bar.label;
                appendUsage(out, bar.usage);
            }
            break;
        case HistoryView::Hours:
            out = "hour,seconds,downloaded,uploaded\n";
            for (const HistoryBar& bar : hourBars()) {
                out += bar.label;
                appendUsage(out, bar.usage);
            }
            break;
        case HistoryView::Periods:
            // Only the Periods rows quote their text fields; Days and Hours labels are written
            // bare.
            out = "period,file,created,rollover,spans,seconds,downloaded,uploaded\n";
            for (const std::size_t i : periodOrder_) {
                const PeriodFigures& f = histories_[i].figures();
                appendCsvText(out, periodFiles_[i].label);
                out += ',';
                appendCsvText(out, periodFiles_[i].path);
                out += ',';
                appendCsvText(out, f.created);
                out += ',';
                appendCsvText(out, f.rolloverDate);
                out += ',';
                out += std::to_string(f.spans);
                appendUsage(out, f.total);
            }
            break;
    }
    return out;
}

}  // namespace kestro
