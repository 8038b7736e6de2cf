// kestro-report: prints the summary and the span listing of a personal file, as text, CSV or
// JSON, reading the file without ever writing to it.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/locale_format.h"
#include "core/reports/period_summary.h"
#include "output.h"
#include "platform/posix/posix_file_system.h"
#include "report_writers.h"

namespace kestro::report {
namespace {

constexpr int kOk = 0;
constexpr int kNotSummarised = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "Usage: kestro-report [--summary | --csv | --json] FILE\n"
    "Prints the summary of a personal file (.kst): its period, first and last record, total\n"
    "time online and bytes, then the listing of its spans.\n"
    "  --summary  only the eight figure lines\n"
    "  --csv      a row per span and a total row, comma-separated\n"
    "  --json     one JSON object with \"spans\" and \"totals\"\n"
    "Exit status: 0 summarised, 1 the file could not be summarised, 2 bad usage.\n";

enum class Mode { Full, Summary, Csv, Json };

struct Arguments {
    Mode mode = Mode::Full;
    std::string file;
    bool help = false;
};

std::optional<Mode> modeOf(std::string_view option) {
    if (option == "--summary") {
        return Mode::Summary;
    }
    if (option == "--csv") {
        return Mode::Csv;
    }
    if (option == "--json") {
        return Mode::Json;
    }
    return std::nullopt;
}

// The arguments, or the reason they are not usable.
std::optional<Arguments> parse(const std::vector<std::string_view>& args, std::string& why) {
    Arguments parsed;
    std::vector<std::string_view> files;
    bool modeGiven = false;
    bool optionsEnded = false;
    for (const std::string_view arg : args) {
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            parsed.help = true;
        } else if (const std::optional<Mode> mode = modeOf(arg); mode && !modeGiven) {
            parsed.mode = *mode;
            modeGiven = true;
        } else {
            why = mode ? "only one of --summary, --csv and --json can be given"
                       : "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    if (!parsed.help && files.size() != 1) {
        why = files.empty() ? "no file given" : "only one file can be given";
        return std::nullopt;
    }
    parsed.file = files.empty() ? "" : std::string(files.front());
    return parsed;
}

class Report {
  public:
    explicit Report(Output& out) : out_(out), summarizer_(disk_, locale_) {}

    SummaryResult run(const Arguments& args) {
        switch (args.mode) {
            case Mode::Summary:
                return figuresOnly(args.file);
            case Mode::Full:
                return figuresAndListing(args.file);
            case Mode::Csv: {
                CsvListing csv(out_);
                return tabular(args.file, csv);
            }
            case Mode::Json: {
                JsonListing json(out_);
                return tabular(args.file, json);
            }
        }
        return {};
    }

  private:
    SummaryResult figuresOnly(const std::string& file) {
        SummaryResult result = summarizer_.summarize(file);
        if (result.opened()) {
            writeFigures(out_, summaryLabels(result.figures, locale_));
        }
        return result;
    }

    // The figures come first, so the file is read twice: once for them, once for the listing.
    SummaryResult figuresAndListing(const std::string& file) {
        SummaryResult figures = figuresOnly(file);
        if (!figures.opened()) {
            return figures;
        }
        out_.line();
        TextListing listing(out_, locale_);
        SummaryResult listed = summarizer_.summarize(file, {.listing = &listing});
        return listed.completed() ? figures : listed;
    }

    SummaryResult tabular(const std::string& file, TabularListing& listing) {
        SummaryResult result = summarizer_.summarize(file, {.listing = &listing});
        if (result.opened()) {
            listing.finish(result);
        }
        return result;
    }

    Output& out_;
    posix::PosixFileSystem disk_;
    StoredFormLocale locale_;
    PeriodSummarizer summarizer_;
};

int reportOn(const Arguments& args) {
    Output out(stdout);
    const SummaryResult result = Report(out).run(args);
    if (!out.finish()) {
        std::fprintf(stderr, "kestro-report: cannot write the report: %s\n", std::strerror(errno));
        return kNotSummarised;
    }
    if (!result.completed()) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return kNotSummarised;
    }
    return kOk;
}

}  // namespace
}  // namespace kestro::report

int main(int argc, char** argv) {
    using namespace kestro::report;
    std::string why;
    const std::optional<Arguments> args =
        parse(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc), why);
    if (!args) {
        std::fprintf(stderr, "kestro-report: %s\n%s", why.c_str(), kUsage);
        return kBadUsage;
    }
    if (args->help) {
        std::fputs(kUsage, stdout);
        return kOk;
    }
    return reportOn(*args);
}
