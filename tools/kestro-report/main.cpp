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
#include "input.h"
#include "output.h"
#include "platform/native_file_system.h"
#include "report_writers.h"
#include "terminal_text.h"

namespace kestro::report {
namespace {

constexpr int kOk = 0;
constexpr int kNotSummarised = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "Usage: kestro-report [--summary | --csv | --json] FILE\n"
    "Prints the summary of a personal file (.kst): its period, first and last record, total\n"
    "time online and bytes, then the listing of its spans. FILE may be a pipe or a FIFO, and\n"
    "- reads standard input.\n"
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

    SummaryResult run(Mode mode, Input& input) {
        switch (mode) {
            case Mode::Summary:
                return figuresOnly(input);
            case Mode::Full:
                return input.file ? figuresAndListing(input) : streamedFiguresAndListing(input);
            case Mode::Csv: {
                CsvListing csv(out_);
                return tabular(input, csv);
            }
            case Mode::Json: {
                JsonListing json(out_);
                return tabular(input, json);
            }
        }
        return {};
    }

  private:
    SummaryResult summarize(Input& input, ListingSink* listing) {
        return input.file
                   ? summarizer_.summarizeOpenFile(input.name, *input.file, {.listing = listing})
                   : summarizer_.summarizeStream(input.name, *input.stream, {.listing = listing});
    }

    SummaryResult figuresOnly(Input& input) {
        SummaryResult result = summarize(input, nullptr);
        writeFigures(out_, summaryLabels(result.figures, locale_));
        return result;
    }

    // The figures come first, so the file is read twice: once for them, once for the listing.
    SummaryResult figuresAndListing(Input& input) {
        SummaryResult figures = figuresOnly(input);
        out_.line();
        TextListing listing(out_, locale_);
        SummaryResult listed = summarize(input, &listing);
        return listed.completed() ? figures : listed;
    }

    // A stream is read once: its listing waits in a temporary file until the figures, which
    // are printed first, are known. Memory stays the same for any length of stream.
    SummaryResult streamedFiguresAndListing(Input& input) {
        std::string why;
        std::FILE* scratch = scratchFile(why);
        if (scratch == nullptr) {
            return notKept(input, why);
        }
        SummaryResult result;
        {
            Output kept(scratch);
            TextListing listing(kept, locale_);
            result = summarize(input, &listing);
            if (!kept.finish() || std::fseek(scratch, 0, SEEK_SET) != 0) {
                why = std::strerror(errno);
                std::fclose(scratch);
                return notKept(input, why);
            }
        }
        writeFigures(out_, summaryLabels(result.figures, locale_));
        out_.line();
        std::vector<char> chunk(64 * 1024);
        for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), scratch)) > 0;) {
            out_ << std::string_view(chunk.data(), n);
        }
        const bool readBack = std::ferror(scratch) == 0;
        std::fclose(scratch);
        return readBack ? result : notKept(input, "the temporary file could not be read back");
    }

    static SummaryResult notKept(const Input& input, const std::string& why) {
        SummaryResult result;
        result.outcome = SummaryOutcome::OpenFailed;
        result.message = "kestro-report: cannot hold the listing of " + input.name +
                         " in a temporary file: " + why;
        return result;
    }

    SummaryResult tabular(Input& input, TabularListing& listing) {
        SummaryResult result = summarize(input, &listing);
        listing.finish(result);
        return result;
    }

    Output& out_;
    platform::NativeFileSystem disk_;  // the summarizer's; the report opens its input itself
    StoredFormLocale locale_;
    PeriodSummarizer summarizer_;
};

int reportOn(const Arguments& args) {
    Input input = openInput(args.file);
    if (!input.failure.empty()) {
        std::fprintf(stderr, "%s\n", escapedMessage(input.failure).c_str());
        return kNotSummarised;
    }
    Output out(stdout);
    const SummaryResult result = Report(out).run(args.mode, input);
    if (!out.finish()) {
        std::fprintf(stderr, "kestro-report: cannot write the report: %s\n", std::strerror(errno));
        return kNotSummarised;
    }
    if (!result.completed()) {
        // The damaged text a conversion message quotes is escaped whole; the other messages
        // keep their own line break.
        const std::string message = result.outcome == SummaryOutcome::ConversionFailed
                                        ? escaped(result.message)
                                        : escapedMessage(result.message);
        std::fprintf(stderr, "%s\n", message.c_str());
        return kNotSummarised;
    }
    return kOk;
}

}  // namespace
}  // namespace kestro::report

int main(int argc, char** argv) {
    using namespace kestro::report;
    useBinaryStandardStreams();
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
