// kestro-report: prints the summary and the span listing of a personal file, its usage per
// day, or the totals of many periods, as text, CSV or JSON, reading the files without ever
// writing to them.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps_report.h"
#include "caps_report.h"
#include "core/ports/locale_format.h"
#include "core/reports/period_summary.h"
#include "core/reports/usage_history.h"
#include "history_writers.h"
#include "household_report.h"
#include "input.h"
#include "output.h"
#include "platform/native_file_system.h"
#include "prometheus_report.h"
#include "report_writers.h"
#include "terminal_text.h"

namespace kestro::report {
namespace {

// Every failure after the arguments were accepted, including a failure to write the report, exits
// with kNotSummarised.
constexpr int kOk = 0;
constexpr int kNotSummarised = 1;
constexpr int kBadUsage = 2;

// Printed to standard output for --help, and to standard error after a usage error. The --caps
// lines describe options that parse never sees, since main sends --caps elsewhere first.
constexpr const char* kUsage =
    "Usage: kestro-report [--summary | --csv | --json] FILE\n"
    "       kestro-report --daily [--csv | --json] FILE\n"
    "       kestro-report --daily [--csv | --json] FOLDER...\n"
    "       kestro-report --periods [--csv | --json] FOLDER_OR_FILE...\n"
    "       kestro-report --periods [--csv | --json] FOLDER FOLDER...\n"
    "       kestro-report --apps [--csv | --json] FILE\n"
    "       kestro-report --prometheus [--machine=NAME] FILE\n"
    "       kestro-report --caps [--cap KIND=CAP]... [--warn FIRST,SECOND] [--settings INI]\n"
    "                    [--date yyyy/mm/dd] FILE\n"
    "       kestro-report --help | --version\n"
    "Prints the summary of a personal file (.kst): its period, first and last record, total\n"
    "time online and bytes, then the listing of its spans. FILE may be a pipe or a FIFO, and\n"
    "- reads standard input.\n"
    "  --summary  only the eight figure lines\n"
    "  --csv      a row per span and a total row, comma-separated\n"
    "  --json     one JSON object with \"spans\" and \"totals\"\n"
    "  --daily    a row per day: date, time online, seconds, downloaded, uploaded; a span\n"
    "             across midnight is split in proportion to its time on each side\n"
    "  --periods  a row per personal file or backup (a folder gives its .kst files and those\n"
    "             of its sub-folders two levels down), oldest period first: dates and totals\n"
    "  FOLDER...  a household: each folder is a machine's program folder (its personal files\n"
    "             lying in it) or a folder of them; --daily gives each day's row per machine\n"
    "             and the day's total, then each machine's period and the household's;\n"
    "             --periods with two folders or more a row per machine and a total row\n"
    "  --apps     a row per day and application: bytes down and up, and the part of them in\n"
    "             the local network, then the day's Other traffic (what the adapters counted\n"
    "             that no application accounts for) and a total per application; FILE is the\n"
    "             personal file or the .apps.db file beside it\n"
    "  --prometheus  the period's figures in Prometheus's text format, as the program writes\n"
    "             them for the node exporter's textfile folder: bytes, time online, the\n"
    "             period's start and end, the caps of the settings and their used share, the\n"
    "             applications that moved the most; labelled with this machine's name\n"
    "  --machine=NAME  the name the --prometheus figures carry\n"
    "  --caps     a line per cap: used / cap / percent, and for a byte cap what is left\n"
    "             for today (data left over the days left, today counted); the caps are\n"
    "             those of the program's settings, or only those given with --cap (KIND is\n"
    "             down, up, total or hours: --cap total=50GB, --cap hours=40); the warning\n"
    "             thresholds are the settings' (80,100 unless changed) or --warn's; --date\n"
    "             counts the days from another day than today\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "Exit status: 0 summarised, 1 a file could not be summarised (with --periods: a file or\n"
    "folder could not be read and the report is incomplete; each is named on standard error),\n"
    "2 bad usage. With --caps: 0 every cap below the first warning threshold, 1 a cap past\n"
    "the first, 2 a cap past the second, 3 the file could not be summarised, 4 bad usage.\n";

// Mode picks the listing's form and View picks which report is made. Full (text with a listing)
// and Listing are the defaults when no option is given.
enum class Mode { Full, Summary, Csv, Json };
// Matched as a prefix; everything after the `=` is the name. `--machine=` alone leaves the name
// empty, which later reads as not given.
constexpr std::string_view kMachineOption = "--machine=";
enum class View { Listing, Daily, Periods, Apps, Prometheus };

struct Arguments {
    Mode mode = Mode::Full;
    View view = View::Listing;
    std::vector<std::string> files;
    std::string machine;  // --machine=NAME
    bool help = false;
    bool version = false;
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

std::optional<View> viewOf(std::string_view option) {
    if (option == "--daily") {
        return View::Daily;
    }
    if (option == "--periods") {
        return View::Periods;
    }
    if (option == "--apps") {
        return View::Apps;
    }
    if (option == "--prometheus") {
        return View::Prometheus;
    }
    return std::nullopt;
}

// The arguments, or the reason they are not usable.
std::optional<Arguments> parse(const std::vector<std::string_view>& args, std::string& why) {
    Arguments parsed;
    bool modeGiven = false;
    bool viewGiven = false;
    bool optionsEnded = false;
    for (const std::string_view arg : args) {
        // A lone "-" is a file (standard input), as is anything that does not start with '-'.
        // After "--" every argument is a file, so a file named "--csv" is given as `-- --csv`.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            parsed.help = true;
        } else if (arg == "--version") {
            parsed.version = true;
        } else if (arg.starts_with(kMachineOption)) {
            parsed.machine = std::string(arg.substr(kMachineOption.size()));
        } else if (const std::optional<View> view = viewOf(arg)) {
            // A second view option is refused even when it repeats the first.
            if (viewGiven) {
                why = "only one of --daily, --periods, --apps and --prometheus can be given";
                return std::nullopt;
            }
            parsed.view = *view;
            viewGiven = true;
        } else if (const std::optional<Mode> mode = modeOf(arg); mode && !modeGiven) {
            parsed.mode = *mode;
            modeGiven = true;
        } else {
            why = mode ? "only one of --summary, --csv and --json can be given"
                       : "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    // Help and version skip the checks below, so they need no file. An unknown option still fails
    // first, because the loop returns as soon as it meets one.
    if (parsed.help || parsed.version) {
        return parsed;
    }
    if (!parsed.machine.empty() && parsed.view != View::Prometheus) {
        why = "--machine goes with --prometheus only";
        return std::nullopt;
    }
    // Prometheus accepts only the default mode, so --csv, --json and --summary are all refused
    // with it.
    if (parsed.view == View::Prometheus && parsed.mode != Mode::Full) {
        why = "--prometheus has a form of its own";
        return std::nullopt;
    }
    if (parsed.view != View::Listing && parsed.mode == Mode::Summary) {
        why = "--summary goes with the listing only";
        return std::nullopt;
    }
    if (parsed.files.empty()) {
        why = "no file given";
        return std::nullopt;
    }
    // Only --daily and --periods take several arguments. `--apps a b` is refused here, while
    // `--periods a b` is accepted.
    if (parsed.view != View::Periods && parsed.view != View::Daily && parsed.files.size() != 1) {
        why = "only one file can be given";
        return std::nullopt;
    }
    return parsed;
}

// Full and Summary both give Text. Summary never reaches the views that call this, because parse
// refuses it there.
Form formOf(Mode mode) {
    return mode == Mode::Csv ? Form::Csv : mode == Mode::Json ? Form::Json : Form::Text;
}

class Report {
  public:
    // disk_ and locale_ are declared before summarizer_, so both are built before summarizer_ is
    // given them; reordering the members would hand it unconstructed objects.
    explicit Report(Output& out) : out_(out), summarizer_(disk_, locale_) {}

    // Full mode reads a regular file twice, while a stream is read once through a temporary file.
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
        // Reached only for a Mode value outside the enumerators; a default-constructed result is
        // returned.
        return {};
    }

  private:
    // A null listing asks for the figures alone.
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
        // The figures come from the first reading. If the second reading fails, its result is
        // returned, so the failure reaches standard error and the exit status.
        return listed.completed() ? figures : listed;
    }

    // A stream is read once: its listing waits in a temporary file until the figures, which
    // are printed first, are known. Memory stays the same for any length of stream.
    SummaryResult streamedFiguresAndListing(Input& input) {
        std::string why;
        std::FILE* scratch = scratchFile(why);
        // Without a temporary file nothing is printed, and the input is not read at all.
        if (scratch == nullptr) {
            return notKept(input, why);
        }
        SummaryResult result;
        {
            Output kept(scratch);
            TextListing listing(kept, locale_);
            result = summarize(input, &listing);
            // finish must succeed before the rewind so that every listed byte is in the file;
            // errno holds the cause of whichever of the two calls failed.
            if (!kept.finish() || std::fseek(scratch, 0, SEEK_SET) != 0) {
                why = std::strerror(errno);
                std::fclose(scratch);
                return notKept(input, why);
            }
        }
        writeFigures(out_, summaryLabels(result.figures, locale_));
        out_.line();
        std::vector<char> chunk(64 * 1024);
        // Copying in 64 KiB chunks keeps memory fixed however long the listing is.
        for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), scratch)) > 0;) {
            out_ << std::string_view(chunk.data(), n);
        }
        // fread returning 0 means either the end or an error; ferror tells which.
        const bool readBack = std::ferror(scratch) == 0;
        std::fclose(scratch);
        // A failed read-back replaces even a completed result, so the run exits with status 1.
        return readBack ? result : notKept(input, "the temporary file could not be read back");
    }

    static SummaryResult notKept(const Input& input, const std::string& why) {
        SummaryResult result;
        result.outcome = SummaryOutcome::OpenFailed;
        result.message = "kestro-report: cannot hold the listing of " + input.name +
                         " in a temporary file: " + why;
        return result;
    }

    // finish is given the result, so the closing rows are written even when the summary stopped
    // early.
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

// A summary's message for standard error. The damaged text a conversion message quotes is
// escaped whole; the other messages keep their own line break.
void tell(const SummaryResult& result) {
    const std::string message = result.outcome == SummaryOutcome::ConversionFailed
                                    ? escaped(result.message)
                                    : escapedMessage(result.message);
    std::fprintf(stderr, "%s\n", message.c_str());
}

// A failed finish counts as a failed report, whatever the summary's outcome.
bool finished(Output& out) {
    if (!out.finish()) {
        std::fprintf(stderr, "kestro-report: cannot write the report: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// The output is finished before the summary is judged. When writing fails, the summary's own
// message is not told.
int reportOn(const Arguments& args) {
    Input input = openInput(args.files.front());
    if (!input.failure.empty()) {
        std::fprintf(stderr, "%s\n", escapedMessage(input.failure).c_str());
        return kNotSummarised;
    }
    Output out(stdout);
    const SummaryResult result = Report(out).run(args.mode, input);
    if (!finished(out)) {
        return kNotSummarised;
    }
    if (!result.completed()) {
        tell(result);
        return kNotSummarised;
    }
    return kOk;
}

int dailyReportOn(const Arguments& args) {
    Input input = openInput(args.files.front());
    if (!input.failure.empty()) {
        std::fprintf(stderr, "%s\n", escapedMessage(input.failure).c_str());
        return kNotSummarised;
    }
    platform::NativeFileSystem disk;
    const HistoryReader reader(disk);
    const PeriodHistory history = input.file ? reader.readOpenFile(input.name, *input.file)
                                             : reader.readStream(input.name, *input.stream);
    Output out(stdout);
    // The daily rows are written even for an incomplete history; its message follows on standard
    // error and the status is 1.
    writeDaily(out, formOf(args.mode), history);
    if (!finished(out)) {
        return kNotSummarised;
    }
    if (!history.summary.completed()) {
        tell(history.summary);
        return kNotSummarised;
    }
    return kOk;
}

// Every file named, and the personal files of every folder named (hidden and read-only ones
// too); a file that cannot be opened has no row, one that stopped early has the row of its
// records before the stop, and either, like a folder that cannot be listed, is named on standard
// error and makes the report incomplete.
int periodsReportOn(const Arguments& args) {
    platform::NativeFileSystem disk;
    const HistoryReader reader(disk);
    std::vector<PeriodHistory> periods;
    bool allSummarised = true;
    // A file that cannot be opened adds no row. One that stopped early still adds its row and
    // clears allSummarised.
    const auto readOne = [&](const std::string& path) {
        Input input = openInput(path);
        if (!input.failure.empty()) {
            std::fprintf(stderr, "%s\n", escapedMessage(input.failure).c_str());
            allSummarised = false;
            return;
        }
        PeriodHistory history = input.file ? reader.readOpenFile(input.name, *input.file)
                                           : reader.readStream(input.name, *input.stream);
        if (!history.summary.completed()) {
            tell(history.summary);
            allSummarised = false;
        }
        periods.push_back(std::move(history));
    };
    for (const std::string& given : args.files) {
        // "-" is never taken as a folder, even if a folder of that name exists, so it always means
        // standard input.
        if (given != "-" && disk.folderExists(given)) {
            const PersonalFilesFound found = personalFilesUnder(disk, given);
            for (const UnlistedFolder& folder : found.unlisted) {
                std::fprintf(stderr, "kestro-report: cannot list the folder %s: %s\n",
                             escaped(folder.path).c_str(), escaped(folder.why).c_str());
                allSummarised = false;
            }
            for (const std::string& path : found.files) {
                readOne(path);
            }
        } else {
            readOne(given);
        }
    }
    // Sorting happens once, after every file has been read, so the given order of files and
    // folders does not matter.
    sortByPeriod(periods);
    Output out(stdout);
    writePeriods(out, formOf(args.mode), periods);
    if (!finished(out)) {
        return kNotSummarised;
    }
    return allSummarised ? kOk : kNotSummarised;
}

// Folders name a household's machines: for --daily one folder or more, for --periods two or
// more. A folder given that is missing is one of them (the report says so); a file is not.
bool namesAHousehold(const Arguments& args) {
    platform::NativeFileSystem disk;
    const auto isFolder = [&](const std::string& path) {
        return path != "-" && disk.folderExists(path);
    };
    const auto folderOrNothing = [&](const std::string& path) {
        // A missing path counts with the folders, so a household with a machine folder that has
        // gone stays a household and reports the gap itself. For --periods, `a b` where a is a
        // folder and b is missing is a household. With b an existing file it is not, and the call
        // falls through to periodsReportOn.
        return isFolder(path) || (path != "-" && !disk.fileExists(path));
    };
    const bool someFolder = std::any_of(args.files.begin(), args.files.end(), isFolder);
    const bool noFile = std::all_of(args.files.begin(), args.files.end(), folderOrNothing);
    const std::size_t least = args.view == View::Daily ? 1 : 2;
    return (args.view == View::Daily || args.view == View::Periods) && args.files.size() >= least &&
           someFolder && noFile;
}

}  // namespace
}  // namespace kestro::report

int main(int argc, char** argv) {
    using namespace kestro::report;
    useBinaryStandardStreams();
    // argv[0] is skipped. When argc is 0, std::min keeps both ends at argv, so the vector is
    // empty.
    const std::vector<std::string_view> given(argv + std::min(argc, 1), argv + argc);
    // --caps has options of its own that parse would reject as unknown, so it is checked before
    // parse.
    if (asksForCaps(given)) {
        return capsReportOn(given);
    }
    std::string why;
    const std::optional<Arguments> args = parse(given, why);
    if (!args) {
        std::fprintf(stderr, "kestro-report: %s\n%s", why.c_str(), kUsage);
        return kBadUsage;
    }
    if (args->help || args->version) {
        const char* text = args->help ? kUsage : "kestro-report (Qor Kestro) " KESTRO_VERSION "\n";
        // The flush is checked too, so output that fails only on flushing is still reported, with
        // status 1.
        if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "kestro-report: cannot write to standard output: %s\n",
                         std::strerror(errno));
            return kNotSummarised;
        }
        return kOk;
    }
    // --daily with several arguments is only meant for a household. Two files, for example, are
    // refused here, while a single argument goes on to the reports below.
    if (args->view == View::Daily && args->files.size() > 1 && !namesAHousehold(*args)) {
        std::fprintf(stderr, "kestro-report: several arguments of --daily are folders\n%s", kUsage);
        return kBadUsage;
    }
    // A household takes precedence over the view switch. --periods with plain files, or with a
    // single folder, falls through to periodsReportOn.
    if (namesAHousehold(*args)) {
        return args->view == View::Daily ? householdDailyOn(args->files, formOf(args->mode))
                                         : householdPeriodsOn(args->files, formOf(args->mode));
    }
    switch (args->view) {
        case View::Daily:
            return dailyReportOn(*args);
        case View::Periods:
            return periodsReportOn(*args);
        case View::Apps:
            return appsReportOn(args->files.front(), formOf(args->mode));
        case View::Prometheus:
            return prometheusReportOn(args->files.front(), args->machine);
        case View::Listing:
            break;
    }
    // The default listing, in the form the mode picks.
    return reportOn(*args);
}
