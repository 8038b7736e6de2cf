/*
 * Prints per-application usage for a period as text, CSV or JSON on standard output. appsReportOn
 * works out the pair of files from whichever one is given. It reads the application rows from the
 * SQLite store and the day usage from the personal file when that exists, then combines both
 * through appReport. The chosen writer renders the day rows first and the totals after them.
 * Errors go to standard error under the tool's name.
 */
#include "apps_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "core/apps/app_report.h"
#include "core/apps/app_usage_file.h"
#include "core/ports/locale_format.h"
#include "core/store/stamp.h"
#include "platform/native_file_system.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "report_writers.h"
#include "terminal_text.h"

namespace kestro::report {
namespace {

constexpr std::size_t kNameWidth = 24;
constexpr std::size_t kBytesWidth = 16;

struct PeriodFiles {
    std::string personal;
    std::string appUsage;
};

// Given the usage-per-application file, the personal file is its stem with the personal ending.
// Given anything else, the name is taken as the personal file and its partner is derived with
// appUsageFileOf.
PeriodFiles filesOf(const std::string& given) {
    if (std::string_view(given).ends_with(kAppUsageFileEnding)) {
        const std::string stem = given.substr(0, given.size() - kAppUsageFileEnding.size());
        return {stem + std::string(kPersonalFileEnding), given};
    }
    return {given, appUsageFileOf(given)};
}

// Right-aligns within width by padding on the left. Longer text is not cut; it pushes the later
// columns to the right.
void appendColumn(std::string& out, std::string_view text, std::size_t width) {
    out.append(text.size() < width ? width - text.size() : 0, ' ');
    out.append(text);
}

class AppsText {
  public:
    // The heading row is written by the constructor, so it always comes before any row.
    AppsText(Output& out, std::size_t nameWidth)
        : out_(out), bytes_(locale_), nameWidth_(nameWidth) {
        out_.write([this](std::string& text) {
            appendRow(text, "date", "application",
                      {"downloaded", "uploaded", "local down", "local up"});
        });
    }
    void row(std::string_view label, const AppDayUsage& usage) {
        const AppTraffic& t = usage.traffic;
        std::array<std::string, 4> cells;
        bytes_.appendTo(cells[0], t.downloaded);
        bytes_.appendTo(cells[1], t.uploaded);
        bytes_.appendTo(cells[2], t.localDownloaded);
        bytes_.appendTo(cells[3], t.localUploaded);
        out_.write([&](std::string& text) {
            appendRow(text, label, escaped(usage.key.application), cells);
        });
    }
    void gap() { out_.line(); }

  private:
    // The label gets at least one space after it: "total" is padded to 12 characters, while a
    // 12-character label gets a single space. The name is padded to nameWidth_, and each byte cell
    // is right-aligned in 16 characters.
    void appendRow(std::string& text, std::string_view label, std::string_view name,
                   const std::array<std::string, 4>& cells) const {
        text.append(label);
        text.append(label.size() < 12 ? 12 - label.size() : 1, ' ');
        text.append(name);
        text.append(name.size() < nameWidth_ ? nameWidth_ - name.size() : 0, ' ');
        for (const std::string& cell : cells) {
            appendColumn(text, cell, kBytesWidth);
        }
        text += '\n';
    }

    Output& out_;
    StoredFormLocale locale_;
    FriendlyBytes bytes_;
    std::size_t nameWidth_;
};

// Names get at least 24 characters, or two more than the longest escaped name among the totals.
void appsText(Output& out, const AppReport& report) {
    std::size_t width = kNameWidth;
    for (const AppDayUsage& row : report.totals) {
        width = std::max(width, escaped(row.key.application).size() + 2);
    }
    AppsText table(out, width);
    for (const AppDayUsage& row : report.days) {
        table.row(dayText(row.key.day), row);
    }
    table.gap();
    for (const AppDayUsage& row : report.totals) {
        table.row("total", row);
    }
}

void appsCsv(Output& out, const AppReport& report) {
    std::string text = std::string(kAppCsvHeader) + "\n";
    for (const AppDayUsage& row : report.days) {
        appendAppCsvRow(text, dayText(row.key.day), row);
    }
    for (const AppDayUsage& row : report.totals) {
        appendAppCsvRow(text, "total", row);
    }
    out << text;
}

// With a null date, as for totals, the date field is left out. Byte counts are plain integers
// here, unlike the friendly sizes in the text form.
std::string jsonRow(const std::string* date, const AppDayUsage& row) {
    const AppTraffic& t = row.traffic;
    return std::string("{") + (date ? "\"date\": \"" + *date + "\", " : std::string()) +
           "\"application\": " + jsonString(row.key.application) +
           ", \"downloaded\": " + std::to_string(t.downloaded) +
           ", \"uploaded\": " + std::to_string(t.uploaded) +
           ", \"local_downloaded\": " + std::to_string(t.localDownloaded) +
           ", \"local_uploaded\": " + std::to_string(t.localUploaded) + "}";
}

// The first item follows a newline and indent, and each later one a comma, so an empty list prints
// as an empty bracket pair.
void appsJson(Output& out, const AppReport& report) {
    out << "{\n  \"days\": [";
    const char* separator = "\n    ";
    for (const AppDayUsage& row : report.days) {
        const std::string date = dayText(row.key.day);
        out << separator << jsonRow(&date, row);
        separator = ",\n    ";
    }
    out << "\n  ],\n  \"totals\": [";
    separator = "\n    ";
    for (const AppDayUsage& row : report.totals) {
        out << separator << jsonRow(nullptr, row);
        separator = ",\n    ";
    }
    out << "\n  ]\n}\n";
}

void fail(const std::string& message) {
    std::fprintf(stderr, "kestro-report: %s\n", escapedMessage(message).c_str());
}

}  // namespace

// A missing personal file gives a warning but keeps status 0, with no day usage passed to
// appReport. A personal file read incompletely still gets its report printed, but the status is 1.
// An unreadable store or a failed write returns 1.
int appsReportOn(const std::string& given, Form form) {
    const PeriodFiles files = filesOf(given);
    sqlite::SqliteAppUsageStore store(files.appUsage, sqlite::OpenMode::ReadOnly);
    const std::vector<AppDayUsage> rows = store.read();
    // The failure text is checked after read(), so a store that opened but failed while reading is
    // caught too.
    if (!store.isOpen() || !store.failure().empty()) {
        fail("cannot read the usage per application " + files.appUsage + ": " + store.failure());
        return 1;
    }
    platform::NativeFileSystem disk;
    int status = 0;
    std::vector<DayUsage> days;
    if (disk.fileExists(files.personal)) {
        const PeriodHistory history = HistoryReader(disk).read(files.personal);
        days = history.usage.days();
        if (!history.summary.completed()) {
            fail(history.summary.message);
            status = 1;
        }
    } else {
        fail("no personal file " + files.personal + ": Other traffic is not shown");
    }
    const AppReport report = appReport(rows, days);
    Output out(stdout);
    switch (form) {
        case Form::Text:
            appsText(out, report);
            break;
        case Form::Csv:
            appsCsv(out, report);
            break;
        case Form::Json:
            appsJson(out, report);
            break;
    }
    if (!out.finish()) {
        fail("cannot write the report");
        return 1;
    }
    return status;
}

}  // namespace kestro::report
