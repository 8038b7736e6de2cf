/*
 * Turns the personal file that `given` names into the Prometheus text of its period. `openInput`
 * opens the input and `summarized` reads it through a `PeriodSummarizer` over the native disk and
 * the stored form locale. `figuresOf` adds the machine name, the period's bounds in the system
 * time zone, the caps from the user's settings and, for an opened file, the per-application usage,
 * and `prometheusText` renders them into a buffered `Output` on standard output. A failure to
 * open, to summarise to the end or to write is reported on standard error, with exit status 1.
 */
#include "prometheus_report.h"

#include <cstdio>
#include <memory>

#include "core/export/export_model.h"
#include "core/ports/locale_format.h"
#include "input.h"
#include "machine_sources.h"
#include "output.h"
#include "platform/common/system_time_zone.h"
#include "platform/native_file_system.h"
#include "terminal_text.h"

namespace kestro::report {

namespace {

SummaryResult summarized(Input& input) {
    platform::NativeFileSystem disk;
    const StoredFormLocale locale;
    const PeriodSummarizer summarizer(disk, locale);
    return input.file ? summarizer.summarizeOpenFile(input.name, *input.file)
                      : summarizer.summarizeStream(input.name, *input.stream);
}

ExportFigures figuresOf(const SummaryResult& summary, const std::string& given, bool readFromFile,
                        const std::string& machine) {
    const PeriodFigures& period = summary.figures;
    ExportFigures figures;
    figures.machine = machine.empty() ? machineName() : machine;
    figures.period = period.total;
    figures.bounds = periodBounds(period.created, period.rolloverDate, platform::SystemTimeZone());
    const std::unique_ptr<SettingsStore> store = userSettings();
    const Settings settings(*store, SettingsKeys::decode());
    figures.caps = exportedCaps(storedCapLimits(settings), figures.period);
    // Per-application usage is read only when the input was an opened file. For a stream,
    // `applications` keeps its default value.
    if (readFromFile) {
        figures.applications = exportedApplications(appUsageReader(), given);
    }
    return figures;
}

}  // namespace

int prometheusReportOn(const std::string& given, const std::string& machine) {
    Input input = openInput(given);
    if (!input.failure.empty()) {
        std::fprintf(stderr, "%s\n", escapedMessage(input.failure).c_str());
        return 1;
    }
    const SummaryResult summary = summarized(input);
    if (!summary.completed()) {
        // Figures of part of a period would read as a drop of its use: none are given.
        std::fprintf(stderr, "%s\n", escapedMessage(summary.message).c_str());
        return 1;
    }
    Output out(stdout);
    out << prometheusText(figuresOf(summary, given, input.file != nullptr, machine));
    // `finish` flushes what is still buffered and also reports any earlier failed write, so a
    // short write anywhere in the report gives status 1.
    if (!out.finish()) {
        std::fprintf(stderr, "kestro-report: cannot write the report\n");
        return 1;
    }
    return 0;
}

}  // namespace kestro::report
