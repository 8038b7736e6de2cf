// The summary and the listing of a period file of a million records, read from a real file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ports/locale_format.h"
#include "core/reports/kept_listing.h"
#include "core/reports/period_summary.h"
#include "platform/posix/posix_file_system.h"
#include "sample_period.h"

namespace kestro {
namespace {

constexpr std::uint64_t kSpans = 999'999;  // with the header, a million records

// The file is made once, on first use, and removed when the program ends.
class MillionRecordFile {
  public:
    static const std::string& path() {
        static const MillionRecordFile file;
        return file.path_;
    }

  private:
    MillionRecordFile()
        : path_((std::filesystem::temp_directory_path() /
                 ("kestro-bench-" + std::to_string(::getpid()) + ".kst"))
                    .string()) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        sample::writeLongPeriod(out, kSpans);
    }
    ~MillionRecordFile() { std::filesystem::remove(path_); }

    std::string path_;
};

// Formats every line as the report does, and keeps only their length.
class CountingListing final : public ListingSink {
  public:
    explicit CountingListing(const LocaleFormat& locale) : text_(locale) {}
    void reset() override { bytes = 0; }
    void addSpan(const ListedSpan& span) override {
        lines_.clear();
        text_.appendLines(lines_, span, "\n");
        bytes += lines_.size();
    }
    std::uint64_t bytes = 0;

  private:
    ListingText text_;
    std::string lines_;
};

void summarize(benchmark::State& state, ListingSink* listing) {
    const std::string& path = MillionRecordFile::path();
    posix::PosixFileSystem disk;
    StoredFormLocale locale;
    const PeriodSummarizer summarizer(disk, locale);
    for (auto _ : state) {
        const SummaryResult result = summarizer.summarize(path, {.listing = listing});
        if (!result.completed()) {
            state.SkipWithError(result.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.figures.total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (kSpans + 1)));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * (kSpans + 1) * kRecordSize));
}

void BM_SummaryOfAMillionRecords(benchmark::State& state) {
    summarize(state, nullptr);
}

void BM_SummaryAndListingOfAMillionRecords(benchmark::State& state) {
    StoredFormLocale locale;
    CountingListing listing(locale);
    summarize(state, &listing);
    state.counters["listing_bytes"] = static_cast<double>(listing.bytes);
}

// The Calculation tab's path: every summary keeps its listing for the detail window in a
// fresh store, whose lines are written only when they are shown.
void BM_SummaryKeptForTheDetailWindow(benchmark::State& state) {
    posix::PosixFileSystem disk;
    StoredFormLocale locale;
    const PeriodSummarizer summarizer(disk, locale);
    const std::string& path = MillionRecordFile::path();
    for (auto _ : state) {
        KeptListing listing(locale);
        const SummaryResult result = summarizer.summarize(path, {.listing = &listing});
        if (!result.completed() || listing.spanCount() != kSpans) {
            state.SkipWithError("the listing was not kept whole");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (kSpans + 1)));
}

BENCHMARK(BM_SummaryOfAMillionRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryKeptForTheDetailWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryAndListingOfAMillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestro

BENCHMARK_MAIN();
