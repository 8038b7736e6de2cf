/*
 * Checks that KeptListing, a listing sink that keeps what PeriodSummarizer sends it, gives back
 * the same lines and totals as a RecordingListing fed the same spans. summarize writes the records
 * to a temporary file and runs the summarizer with a Tee. The Tee forwards each reset and span to
 * both sinks, first the recorder, then the kept listing.
 */
#include "core/reports/kept_listing.h"

#include <gtest/gtest.h>

#include "platform/native_file_system.h"
#include "report_fixtures.h"

namespace kestro::test {
namespace {

// The same summary feeds a listing that writes its lines at once and a kept one.
class KeptListingOfAFile : public ::testing::Test {
  protected:
    SummaryResult summarize(const std::vector<ProfileRecord>& records) {
        const std::string path = temp.file("period.kst");
        writeFile(path, fileBytes(records));
        SummaryOptions options;
        Tee tee{recorded, kept};
        options.listing = &tee;
        return PeriodSummarizer(disk, locale).summarize(path, options);
    }

    struct Tee final : ListingSink {
        // Forwarding reset as well as addSpan makes a new summary clear both sinks alike, which
        // the second test relies on.
        Tee(ListingSink& a, ListingSink& b) : first(a), second(b) {}
        void reset() override {
            first.reset();
            second.reset();
        }
        void addSpan(const ListedSpan& span) override {
            first.addSpan(span);
            second.addSpan(span);
        }
        ListingSink& first;
        ListingSink& second;
    };

    TempFolder temp;
    platform::NativeFileSystem disk;
    MonthFirstLocale locale;
    RecordingListing recorded{locale};
    KeptListing kept{locale};
};

TEST_F(KeptListingOfAFile, GivesTheListingLineForLineWithTheLastTotals) {
    // The second span ends before it starts, so it carries the mark. The two 4'000'000'000-byte
    // downloads push the total past 32 bits.
    ASSERT_TRUE(summarize({header(), span("09:59:30 pm", "11:15:45 pm", 76, 512, 2048),
                           span("10:00:50 am", "10:00:20 am", 0, 4'000'000'000u, 1),
                           span("11:59:50 pm", "11:59:59 pm", 0, 4'000'000'000u, 7)})
                    .completed());
    ASSERT_EQ(kept.spanCount(), recorded.entries.size());
    ASSERT_EQ(kept.lineCount(), recorded.entries.size() * kListingLinesPerSpan);
    // Line i belongs to span i / kListingLinesPerSpan, at position i % kListingLinesPerSpan within
    // it.
    for (std::size_t i = 0; i < kept.lineCount(); ++i) {
        EXPECT_EQ(kept.line(i),
                  recorded.entries[i / kListingLinesPerSpan].lines[i % kListingLinesPerSpan])
            << "line " << i;
    }
    // This is the second span's start line, with the end-before-start mark appended.
    EXPECT_EQ(kept.line(6), "start: 11/5/2024, 10:00:50 am *");  // end before start
    // Asking one line past the end gives an empty text rather than failing.
    EXPECT_EQ(kept.line(kept.lineCount()), "");
    const RecordingListing::Entry& last = recorded.entries.back();
    // The kept totals must match the recorder's last entry, the running totals after the final
    // span.
    EXPECT_EQ(kept.totalTimeText(), last.totalTime);
    EXPECT_EQ(kept.totalDownloadedText(), friendlyBytes(last.totalDownloaded, locale));
    EXPECT_EQ(kept.totalUploadedText(), friendlyBytes(last.totalUploaded, locale));
}

TEST_F(KeptListingOfAFile, ANextSummaryOfOnlyAHeaderLeavesNothingOfTheFirst) {
    ASSERT_TRUE(summarize({header(), span("10:00:10 am", "10:00:40 am", 0, 5, 6)}).completed());
    ASSERT_EQ(kept.lineCount(), kListingLinesPerSpan);
    // A summary of a header alone sends no spans, so only its reset clears the first summary's
    // lines and totals.
    ASSERT_TRUE(summarize({header()}).completed());
    EXPECT_EQ(kept.lineCount(), 0u);
    EXPECT_EQ(kept.totalTimeText(), "");
    EXPECT_EQ(kept.totalDownloadedText(), "");
    EXPECT_EQ(kept.totalUploadedText(), "");
}

}  // namespace
}  // namespace kestro::test
