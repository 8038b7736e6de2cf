/*
 * Parses the --caps command line, chooses the caps in force, summarises one personal file and
 * prints a report line for each cap, then answers an exit status. capsReportOn runs the steps in
 * order: parseCaps, which hands each option to takeOption, valueOf and dayOf; capsInForce, which
 * uses the options or else the settings file and then lays any --warn thresholds over them;
 * openInput; summarize through PeriodSummarizer; and capReport with capReportText. A parsing
 * failure or a missing cap answers kCapsBadUsage. A failure to open, summarise or write answers
 * kCapsNotSummarised. Otherwise the report's level becomes the status.
 */
#include "caps_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/reports/period_summary.h"
#include "core/store/stamp.h"
#include "input.h"
#include "output.h"
#include "platform/native_file_system.h"
#include "terminal_text.h"

namespace kestro::report {

namespace {

// capsGiven turns true at the first --cap, and from then on the settings file is not read.
// thresholds are kept apart so that --warn applies over either source. An empty day means today on
// this machine.
struct CapsArguments {
    std::string file;
    std::string settingsFile;
    CapLimits limits;
    bool capsGiven = false;
    std::optional<std::array<int, 2>> thresholds;
    std::optional<LocalDateTime> day;
};

// "yyyy/mm/dd", a day of the calendar.
std::optional<LocalDateTime> dayOf(std::string_view text) {
    // The text is taken only when formatDate writes the parsed stamp back exactly as given, so any
    // other spelling that parseStamp would accept is refused.
    const std::optional<LocalDateTime> noon = parseStamp(std::string(text) + ", 12:00:00 pm");
    if (!noon || formatDate(*noon) != text) {
        return std::nullopt;
    }
    return noon;
}

// An option's value: "--cap=total=50GB", or the next argument after "--cap".
std::optional<std::string_view> valueOf(std::string_view name,
                                        const std::vector<std::string_view>& args, std::size_t& i) {
    const std::string_view arg = args[i];
    // The '=' must follow the name directly. With name "--cap", the argument "--caps" is longer
    // and starts with it, but arg[5] is 's', so it does not match here.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    if (arg == name && i + 1 < args.size()) {
        // The separate form uses up the next argument by advancing i. A bare "--cap" at the end
        // gives nullopt and then falls through to the unknown-option error.
        return args[++i];
    }
    return std::nullopt;
}

bool takeOption(const std::vector<std::string_view>& args, std::size_t& i, CapsArguments& parsed,
                std::string& why) {
    const std::string_view arg = args[i];
    // "--caps" only selects this report, so it is accepted anywhere among the options.
    if (arg == "--caps") {
        return true;
    }
    if (const auto cap = valueOf("--cap", args, i)) {
        // Any --cap, even just one, stops the settings file's caps from being used at all.
        parsed.capsGiven = true;
        return takeCapOption(*cap, parsed.limits, why);
    }
    if (const auto warn = valueOf("--warn", args, i)) {
        // A scratch CapLimits lets takeThresholdsOption be reused; only its thresholds are kept.
        CapLimits thresholds;
        if (!takeThresholdsOption(*warn, thresholds, why)) {
            return false;
        }
        parsed.thresholds = thresholds.thresholds;
        return true;
    }
    if (const auto settings = valueOf("--settings", args, i)) {
        parsed.settingsFile = std::string(*settings);
        return true;
    }
    if (const auto date = valueOf("--date", args, i)) {
        parsed.day = dayOf(*date);
        why = parsed.day ? "" : "the date \"" + std::string(*date) + "\" is no yyyy/mm/dd";
        return parsed.day.has_value();
    }
    why = "unknown option with --caps: '" + std::string(arg) + "'";
    return false;
}

std::optional<CapsArguments> parseCaps(const std::vector<std::string_view>& args,
                                       std::string& why) {
    CapsArguments parsed;
    std::vector<std::string_view> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A lone "-" (standard input) or any argument not starting with '-' is a file. After "--",
        // every argument is a file.
        if (optionsEnded || args[i].size() < 2 || args[i][0] != '-') {
            files.push_back(args[i]);
        } else if (args[i] == "--") {
            optionsEnded = true;
        } else if (!takeOption(args, i, parsed, why)) {
            return std::nullopt;
        }
    }
    // Exactly one file must remain. Zero files and several files give different messages.
    if (files.size() != 1) {
        why = files.empty() ? "no file given" : "only one file can be given";
        return std::nullopt;
    }
    parsed.file = std::string(files.front());
    return parsed;
}

// The caps of the options, or else those of the settings file; false with `why` when none is
// in force.
bool capsInForce(CapsArguments& args, std::string& why) {
    if (!args.capsGiven) {
        std::vector<std::string> unread;
        // The settings are read only when no --cap was given. Their unread lines are printed as
        // warnings but do not stop the report.
        if (!settingsCapLimits(args.settingsFile, args.limits, unread, why)) {
            return false;
        }
        for (const std::string& line : unread) {
            std::fprintf(stderr, "kestro-report: %s\n", escaped(line).c_str());
        }
    }
    // Applied after both sources so that --warn overrides the thresholds of either one.
    if (args.thresholds) {
        args.limits.thresholds = *args.thresholds;
    }
    if (!args.limits.any()) {
        why =
            "no cap is set: give one with --cap (e.g. --cap total=50GB) or set it in the "
            "program";
        return false;
    }
    return true;
}

SummaryResult summarize(Input& input) {
    platform::NativeFileSystem disk;
    StoredFormLocale locale;
    PeriodSummarizer summarizer(disk, locale);
    // A regular file is summarised by offsets; a pipe or FIFO is summarised as its bytes arrive.
    return input.file ? summarizer.summarizeOpenFile(input.name, *input.file, {})
                      : summarizer.summarizeStream(input.name, *input.stream, {});
}

}  // namespace

bool asksForCaps(const std::vector<std::string_view>& args) {
    for (const std::string_view arg : args) {
        // The scan stops at "--", so a file named "--caps" given after it does not select this
        // report.
        if (arg == "--") {
            return false;
        }
        if (arg == "--caps") {
            return true;
        }
    }
    return false;
}

int capsReportOn(const std::vector<std::string_view>& argv) {
    std::string why;
    std::optional<CapsArguments> args = parseCaps(argv, why);
    if (!args || !capsInForce(*args, why)) {
        std::fprintf(stderr, "kestro-report: %s\n", escaped(why).c_str());
        return kCapsBadUsage;
    }
    Input input = openInput(args->file);
    if (!input.failure.empty()) {
        std::fprintf(stderr, "%s\n", escapedMessage(input.failure).c_str());
        return kCapsNotSummarised;
    }
    const SummaryResult summary = summarize(input);
    if (!summary.completed()) {
        // A ConversionFailed message goes through escaped; every other outcome goes through
        // escapedMessage.
        const bool damaged = summary.outcome == SummaryOutcome::ConversionFailed;
        std::fprintf(
            stderr, "%s\n",
            (damaged ? escaped(summary.message) : escapedMessage(summary.message)).c_str());
        return kCapsNotSummarised;
    }
    const PeriodFigures& f = summary.figures;
    const CapReport report = capReport(f.total, args->limits, f.created, f.rolloverDate,
                                       args->day.value_or(todayOnThisMachine()));
    Output out(stdout);
    for (const std::string& line : capReportText(report, StoredFormLocale())) {
        out.line(line);
    }
    // The write is checked at finish, and errno is read straight after it, before any other call
    // can change it.
    if (!out.finish()) {
        std::fprintf(stderr, "kestro-report: cannot write the report: %s\n", std::strerror(errno));
        return kCapsNotSummarised;
    }
    return static_cast<int>(report.level);
}

}  // namespace kestro::report
