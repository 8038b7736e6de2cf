/*
 * Writes the --daily and --periods reports in three forms. writeDaily and writePeriods switch on
 * Form and call one writer each. The text writers pad columns through appendColumn and show bytes
 * through FriendlyBytes. The CSV writers print raw numbers. The JSON writers build the text by
 * hand, with a `first` flag deciding where each comma goes. Daily rows come from the history's
 * days, followed by an "undated" row only when some span lacked a stamp, and always a "total" row.
 * Period rows come from each history's figures, and JSON records a stopped summary as an "error"
 * object.
 */
#include "history_writers.h"

#include <string>
#include <string_view>

#include "core/reports/span_time.h"
#include "core/store/stamp.h"
#include "report_writers.h"
#include "terminal_text.h"

namespace kestro::report {

namespace {

// The overloads let both unsigned and signed fields print through the same name.
std::string number(std::uint64_t n) {
    return std::to_string(n);
}
std::string number(std::int64_t n) {
    return std::to_string(n);
}

std::string timeOf(std::int64_t seconds) {
    // Whole minutes plus the seconds left over; for example, 3725 seconds gives timeText(62, 5).
    return timeText(seconds / 60, static_cast<int>(seconds % 60));
}

// `text` right-aligned in `width` columns, after one or more blanks.
void appendColumn(std::string& out, std::string_view text, std::size_t width) {
    // A text as wide as the column or wider gets no blank. For example, "12345" in 14 columns gets
    // 9 blanks in front.
    out.append(text.size() < width ? width - text.size() : 0, ' ');
    out.append(text);
}

// A text form's cell for a text taken from the file: escaped, "-" when empty.
std::string shownText(std::string_view stored) {
    // "-" keeps an empty stored text visible as a cell, so the columns still line up.
    return stored.empty() ? std::string("-") : escaped(stored);
}

std::string jsonUsage(const Usage& u) {
    return "{\"seconds\": " + number(u.seconds) + ", \"downloaded\": " + number(u.downloaded) +
           ", \"uploaded\": " + number(u.uploaded) + "}";
}

std::string jsonError(const SummaryResult& result) {
    // The failed record's number, or JSON null when the summary names none.
    const std::string record =
        result.failedRecord ? number(*result.failedRecord) : std::string("null");
    return "{\"record\": " + record + ", \"message\": " + jsonString(result.message) + "}";
}

std::string jsonOptional(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : "null";
}

// ---- --daily ----

// Aligned columns: the labels left-aligned, the numbers right-aligned under their titles.
void appendDailyRow(std::string& text, std::string_view label, std::string_view time,
                    std::string_view seconds, std::string_view down, std::string_view up) {
    text.append(label);
    // The label is padded to 10 columns; "total" gets 5 blanks. A longer label pushes the number
    // columns to the right.
    text.append(label.size() < 10 ? 10 - label.size() : 0, ' ');
    appendColumn(text, time, 14);
    appendColumn(text, seconds, 12);
    appendColumn(text, down, 16);
    appendColumn(text, up, 16);
    text += '\n';
}

class DailyText {
  public:
    // The title row is written here, so it always comes before the first row. bytes_ is built from
    // locale_, which works only because locale_ is declared before it.
    explicit DailyText(Output& out) : out_(out), bytes_(locale_) {
        out_.write([](std::string& text) {
            appendDailyRow(text, "date", "time", "seconds", "downloaded", "uploaded");
        });
    }
    void row(std::string_view label, const Usage& u) {
        std::string down;
        std::string up;
        // The byte texts are formatted before the write callback and captured by reference.
        bytes_.appendTo(down, u.downloaded);
        bytes_.appendTo(up, u.uploaded);
        out_.write([&](std::string& text) {
            appendDailyRow(text, label, timeOf(u.seconds), number(u.seconds), down, up);
        });
    }

  private:
    Output& out_;
    StoredFormLocale locale_;
    FriendlyBytes bytes_;
};

void dailyText(Output& out, const PeriodHistory& history) {
    DailyText table(out);
    for (const DayUsage& day : history.usage.days()) {
        table.row(day.date(), day.usage);
    }
    // Only when some span had no readable stamp; otherwise no undated row appears.
    if (history.usage.undatedSpans() > 0) {
        table.row("undated", history.usage.undated());
    }
    table.row("total", history.usage.total());
}

void csvRow(Output& out, std::string_view label, const Usage& u) {
    out << label << "," << number(u.seconds) << "," << number(u.downloaded) << ","
        << number(u.uploaded) << "\n";
}

void dailyCsv(Output& out, const PeriodHistory& history) {
    out.line("date,seconds,downloaded,uploaded");
    for (const DayUsage& day : history.usage.days()) {
        csvRow(out, day.date(), day.usage);
    }
    if (history.usage.undatedSpans() > 0) {
        csvRow(out, "undated", history.usage.undated());
    }
    csvRow(out, "total", history.usage.total());
}

void dailyJson(Output& out, const PeriodHistory& history) {
    out << "{\n  \"days\": [";
    bool first = true;
    for (const DayUsage& day : history.usage.days()) {
        const Usage& u = day.usage;
        // Each element after the first is led by a comma, so no comma trails the last one.
        out << (first ? "\n    " : ",\n    ") << "{\"date\": " << jsonString(day.date())
            << ", \"seconds\": " << number(u.seconds)
            << ", \"downloaded\": " << number(u.downloaded)
            << ", \"uploaded\": " << number(u.uploaded) << "}";
        first = false;
    }
    // An empty list closes on the same line as "[]", so no blank lines are left inside it.
    out << (first ? "],\n" : "\n  ],\n");
    out << "  \"undated\": ";
    if (history.usage.undatedSpans() > 0) {
        const Usage& u = history.usage.undated();
        out << "{\"spans\": " << number(history.usage.undatedSpans())
            << ", \"seconds\": " << number(u.seconds)
            << ", \"downloaded\": " << number(u.downloaded)
            << ", \"uploaded\": " << number(u.uploaded) << "}";
    } else {
        out << "null";
    }
    out << ",\n  \"totals\": " << jsonUsage(history.usage.total());
    // The error object appears only when the summary stopped early, after the rows it did read.
    if (!history.summary.completed()) {
        out << ",\n  \"error\": " << jsonError(history.summary);
    }
    out << "\n}\n";
}

// ---- --periods ----

void appendPeriodRow(std::string& text, std::string_view created, std::string_view rollover,
                     std::string_view spans, std::string_view time, std::string_view down,
                     std::string_view up, std::string_view file) {
    // Created always gets at least one blank, even at 12 columns or wider. Rollover gets none once
    // it reaches 10.
    text.append(created).append(created.size() < 12 ? 12 - created.size() : 1, ' ');
    text.append(rollover).append(rollover.size() < 10 ? 10 - rollover.size() : 0, ' ');
    appendColumn(text, spans, 9);
    appendColumn(text, time, 14);
    appendColumn(text, down, 16);
    appendColumn(text, up, 16);
    text.append("  ");
    // The path comes last and is only escaped, not aligned, so a long path does not push other
    // columns.
    appendEscaped(text, file);
    text += '\n';
}

void periodsText(Output& out, const std::vector<PeriodHistory>& periods) {
    const StoredFormLocale locale;
    const FriendlyBytes bytes(locale);
    out.write([](std::string& text) {
        appendPeriodRow(text, "created", "rollover", "spans", "time", "downloaded", "uploaded",
                        "file");
    });
    for (const PeriodHistory& p : periods) {
        const PeriodFigures& f = p.figures();
        std::string down;
        std::string up;
        bytes.appendTo(down, f.total.downloaded);
        bytes.appendTo(up, f.total.uploaded);
        out.write([&](std::string& text) {
            appendPeriodRow(text, shownText(f.created), shownText(f.rolloverDate), number(f.spans),
                            totalTimeText(f.total.seconds), down, up, p.path);
        });
    }
}

void periodsCsv(Output& out, const std::vector<PeriodHistory>& periods) {
    out.line(
        "file,created,rollover,starting_day,ending_day,first_record,last_record,spans,seconds,"
        "downloaded,uploaded");
    for (const PeriodHistory& p : periods) {
        const PeriodFigures& f = p.figures();
        const Usage t = f.total;
        // Each text is escaped for the terminal and then quoted as CSV. The starting and ending
        // days stay empty when the file has no header.
        out << csvField(escaped(p.path)) << "," << csvField(escaped(f.created)) << ","
            << csvField(escaped(f.rolloverDate)) << ","
            << (f.hasHeader ? number(std::uint64_t{f.startingDay}) : "") << ","
            << (f.hasHeader ? number(std::uint64_t{f.endingDay}) : "") << ","
            << csvField(escaped(f.firstRecord.value_or(""))) << ","
            << csvField(escaped(f.lastRecord.value_or(""))) << "," << number(f.spans) << ","
            << number(t.seconds) << "," << number(t.downloaded) << "," << number(t.uploaded)
            << "\n";
    }
}

std::string jsonPeriodHeader(const PeriodFigures& f) {
    // Without a header there is no created or rollover date to give, so the whole header is null.
    if (!f.hasHeader) {
        return "null";
    }
    return "{\"created\": " + jsonString(f.created) +
           ", \"rollover\": " + jsonString(f.rolloverDate) +
           ", \"startingDay\": " + number(std::uint64_t{f.startingDay}) +
           ", \"endingDay\": " + number(std::uint64_t{f.endingDay}) + "}";
}

void periodsJson(Output& out, const std::vector<PeriodHistory>& periods) {
    out << "{\n  \"periods\": [";
    bool first = true;
    for (const PeriodHistory& p : periods) {
        const PeriodFigures& f = p.figures();
        out << (first ? "\n    " : ",\n    ") << "{\"file\": " << jsonString(p.path)
            << ", \"header\": " << jsonPeriodHeader(f)
            << ", \"firstRecord\": " << jsonOptional(f.firstRecord)
            << ", \"lastRecord\": " << jsonOptional(f.lastRecord)
            << ", \"spans\": " << number(f.spans) << ", \"totals\": " << jsonUsage(f.total);
        if (!p.summary.completed()) {
            out << ", \"error\": " << jsonError(p.summary);
        }
        out << "}";
        first = false;
    }
    // An empty list closes as "[]" directly after the key.
    out << (first ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

void writeDaily(Output& out, Form form, const PeriodHistory& history) {
    // Each of the three forms has one writer; a value outside them writes nothing.
    switch (form) {
        case Form::Text:
            return dailyText(out, history);
        case Form::Csv:
            return dailyCsv(out, history);
        case Form::Json:
            return dailyJson(out, history);
    }
}

void writePeriods(Output& out, Form form, const std::vector<PeriodHistory>& periods) {
    switch (form) {
        case Form::Text:
            return periodsText(out, periods);
        case Form::Csv:
            return periodsCsv(out, periods);
        case Form::Json:
            return periodsJson(out, periods);
    }
}

}  // namespace kestro::report
