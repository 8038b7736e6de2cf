/*
 * Reads several machines' folders into a Household and writes either day rows (householdDailyOn)
 * or a machine's period row (householdPeriodsOn) through Table, as text, CSV or JSON. Table holds
 * the form, the label titles and the column widths. It writes a title row for text and CSV, and
 * then one row per call. For JSON, jsonOpen and jsonClose must bracket the rows, since Table
 * writes only the objects and their commas. finish prints the household's warnings and answers 1
 * when the write failed or the household is incomplete.
 */
#include "household_report.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "core/household/household_model.h"
#include "core/reports/span_time.h"
#include "core/store/stamp.h"
#include "core/text/csv_field.h"
#include "output.h"
#include "platform/native_file_system.h"
#include "report_writers.h"
#include "terminal_text.h"

namespace kestro::report {

namespace {

constexpr std::size_t kMachineWidth = 20;

std::string_view stateName(MachineState state) {
    switch (state) {
        case MachineState::Counted:
            return "counted";
        case MachineState::HalfSynced:
            return "half-synced";
        case MachineState::Missing:
            return "missing";
        case MachineState::Unreadable:
            return "unreadable";
        case MachineState::SeenBefore:
            // A machine in SeenBefore state is shown as counted once; any value outside the switch
            // gives an empty name.
            return "counted-once";
    }
    return "";
}

// A row of cells: the first two left-aligned in their widths, the rest right-aligned.
void appendCells(std::string& text, const std::vector<std::string>& cells,
                 const std::vector<std::size_t>& widths) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& cell = cells[i];
        // A cell at or beyond its width gets one blank. The first two cells pad after their text,
        // and the rest pad before it.
        const std::size_t pad = cell.size() < widths[i] ? widths[i] - cell.size() : 1;
        if (i < 2) {
            text += cell;
            text.append(pad, ' ');
        } else {
            text.append(pad, ' ');
            text += cell;
        }
    }
    text += '\n';
}

// The figures of a use in the report's form: time, seconds, bytes down and up.
class UsageCells {
  public:
    // bytes_ is built from locale_, which must be declared first for this to work.
    UsageCells() : bytes_(locale_) {}
    std::vector<std::string> text(const Usage& u) const {
        std::string down;
        std::string up;
        bytes_.appendTo(down, u.downloaded);
        bytes_.appendTo(up, u.uploaded);
        // For example, 125 seconds gives timeText(2, 5), along with "125" and the two byte texts.
        return {timeText(u.seconds / 60, static_cast<int>(u.seconds % 60)),
                std::to_string(u.seconds), down, up};
    }
    static std::string csv(const Usage& u) {
        return std::to_string(u.seconds) + "," + std::to_string(u.downloaded) + "," +
               std::to_string(u.uploaded);
    }
    static std::string json(const Usage& u) {
        return "\"seconds\": " + std::to_string(u.seconds) +
               ", \"downloaded\": " + std::to_string(u.downloaded) +
               ", \"uploaded\": " + std::to_string(u.uploaded);
    }

  private:
    StoredFormLocale locale_;
    FriendlyBytes bytes_;
};

// A table's row as the form writes it: its label cells, then the use or nothing when unknown.
// `titles` are the label cells' titles; the text form's widths go on with the use's four.
class Table {
  public:
    Table(Output& out, Form form, std::vector<std::string> titles, std::vector<std::size_t> widths)
        : out_(out), form_(form), titles_(std::move(titles)), widths_(std::move(widths)) {
        // The four use columns are time, seconds, downloaded and uploaded. The widths given must
        // therefore number one per title, so that each text row has a width for every cell.
        widths_.insert(widths_.end(), {10, 10, 16, 16});
    }

    void header() {
        std::vector<std::string> line = titles_;
        if (form_ == Form::Text) {
            line.insert(line.end(), {"time", "seconds", "downloaded", "uploaded"});
            // JSON writes no title row; its keys come from titles_ in each object.
            out_.write([&](std::string& text) { appendCells(text, line, widths_); });
        } else if (form_ == Form::Csv) {
            // CSV has three use titles, since it carries no formatted time column.
            line.insert(line.end(), {"seconds", "downloaded", "uploaded"});
            std::string text;
            for (const std::string& title : line) {
                text += (text.empty() ? "" : ",") + title;
            }
            out_.line(text);
        }
    }
    void row(std::vector<std::string> labels, const std::optional<Usage>& use) {
        if (form_ == Form::Text) {
            for (std::string& label : labels) {
                // An empty label shows as "-" in text only; CSV and JSON keep it empty.
                label = label.empty() ? "-" : escaped(label);
            }
            const std::vector<std::string> figures =
                use ? cells_.text(*use) : std::vector<std::string>{"-", "-", "-", "-"};
            labels.insert(labels.end(), figures.begin(), figures.end());
            out_.write([&](std::string& text) { appendCells(text, labels, widths_); });
        } else if (form_ == Form::Csv) {
            std::string line;
            for (const std::string& label : labels) {
                appendCsvField(line, label);
                line += ',';
            }
            // Each label ends with a comma. An unknown use then adds two more commas, for three
            // empty fields, so "date,machine" becomes "d,m,,,".
            out_.line(line + (use ? UsageCells::csv(*use) : std::string(",,")));
        } else {
            std::string object = "{";
            for (std::size_t i = 0; i < labels.size(); ++i) {
                // The titles are indexed by the labels' positions, so a row needs no more labels
                // than there are titles.
                object += jsonString(titles_[i]) + ": " + jsonString(labels[i]) + ", ";
            }
            // An unknown use is written as seconds null only; the byte keys are left out.
            object += use ? UsageCells::json(*use) : "\"seconds\": null";
            // rows_ counts the objects, so a comma leads every object after the first.
            out_ << (rows_++ == 0 ? "\n    " : ",\n    ") << object << "}";
        }
    }

  private:
    Output& out_;
    Form form_;
    std::vector<std::string> titles_;
    std::vector<std::size_t> widths_;
    UsageCells cells_;
    int rows_ = 0;
};

int finish(Output& out, const Household& household) {
    for (const std::string& warning : household.warnings()) {
        std::fprintf(stderr, "kestro-report: %s\n", escapedMessage(warning).c_str());
    }
    if (!out.finish()) {
        std::fprintf(stderr, "kestro-report: cannot write the report\n");
        return 1;
    }
    // The warnings are printed even when the write fails. The household's completeness decides the
    // status only once the write has succeeded.
    return household.complete() ? 0 : 1;
}

std::vector<MachineHistory> countedMachines(const Household& household) {
    std::vector<MachineHistory> machines;
    for (const HouseholdMachine& machine : household.machines) {
        // Only counted machines that have a history feed the day table.
        if (machine.counted() && machine.history) {
            machines.push_back({machine.name, &machine.history->usage});
        }
    }
    return machines;
}

void jsonOpen(Output& out, Form form, std::string_view name) {
    if (form == Form::Json) {
        out << "{\n  " << jsonString(name) << ": [";
    }
}

void jsonClose(Output& out, Form form, const Household& household) {
    if (form == Form::Json) {
        out << "\n  ],\n  \"total\": {" << UsageCells::json(household.total())
            << "},\n  \"complete\": " << (household.complete() ? "true" : "false") << "\n}\n";
    }
}

}  // namespace

int householdDailyOn(const std::vector<std::string>& folders, Form form) {
    platform::NativeFileSystem disk;
    const Household household = readHousehold(disk, folders);
    const HouseholdDays days = householdDays(countedMachines(household));
    Output out(stdout);
    jsonOpen(out, form, "days");
    Table table(out, form, {"date", "machine"}, {12, kMachineWidth});
    table.header();
    for (std::size_t d = 0; d < days.days.size(); ++d) {
        const std::string date = dayText(days.days[d]);
        for (std::size_t m = 0; m < days.machines.size(); ++m) {
            // Day totals are always written, even for a day where every machine row was skipped.
            if (days.use[d][m] != Usage{}) {  // a machine without use that day has no row
                table.row({date, days.machines[m]}, days.use[d][m]);
            }
        }
        table.row({date, "total"}, days.dayTotal(d));
    }
    for (const HouseholdMachine& machine : household.machines) {
        // A machine already seen under another folder gets no period row, so its use is not listed
        // twice.
        if (machine.state != MachineState::SeenBefore) {
            table.row({"period", machine.name}, machine.use());
        }
    }
    table.row({"period", "total"}, household.total());
    jsonClose(out, form, household);
    return finish(out, household);
}

int householdPeriodsOn(const std::vector<std::string>& folders, Form form) {
    platform::NativeFileSystem disk;
    const Household household = readHousehold(disk, folders);
    Output out(stdout);
    jsonOpen(out, form, "machines");
    Table table(out, form, {"machine", "state", "created", "rollover"},
                {kMachineWidth, 14, 12, 12});
    table.header();
    for (const HouseholdMachine& machine : household.machines) {
        // With no history there are no figures, so created and rollover stay empty and show as "-"
        // in text.
        const PeriodFigures* figures = machine.history ? &machine.history->figures() : nullptr;
        table.row({machine.name, std::string(stateName(machine.state)),
                   figures ? figures->created : "", figures ? figures->rolloverDate : ""},
                  machine.use());
    }
    // The total row's state cell reports whether every machine was counted in full.
    table.row({"total", household.complete() ? "complete" : "incomplete", "", ""},
              household.total());
    jsonClose(out, form, household);
    return finish(out, household);
}

}  // namespace kestro::report
