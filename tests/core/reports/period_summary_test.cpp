/*
 * Drives PeriodSummarizer over personal files written to a real temporary folder, over a memory
 * file system that injects failures, and over byte streams handed over in pieces. Each
 * SummaryOnDisk test writes records with the fixture helpers and summarizes with a
 * RecordingListing attached. It then checks the outcome, the eight label strings from
 * summaryLabels and the listing entry added for each span. Records are numbered from 0, with the
 * header as record 0. A failure reports the first record not taken in, and the figures keep every
 * record before it. The stream test requires summarizeStream to agree with summarize on the same
 * bytes.
 */
#include "core/reports/period_summary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stop_token>

#include "core/store/stamp.h"
#include "memory_file_system.h"
#include "platform/native_file_system.h"
#include "report_fixtures.h"

namespace kestro::test {
namespace {

// The largest count a 32-bit record field can hold, used to push the 64-bit totals past 4 GiB.
constexpr std::uint32_t kMaxU32 = 0xFFFFFFFFu;

// The real disk, refusing every open that could write: a backup on read-only media.
class ReadOnlyMedia final : public FileSystem {
  public:
    // Only Read opens reach the disk; any other mode returns null with an AccessDenied status
    // before the disk is touched.
    std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                     FsStatus& status) override {
        if (mode != OpenMode::Read) {
            status = FsStatus::failure(FsErrorKind::AccessDenied, "Read-only file system");
            return nullptr;
        }
        return disk.open(path, mode, status);
    }
    bool fileExists(const std::string& path) override { return disk.fileExists(path); }
    bool folderExists(const std::string& path) override { return disk.folderExists(path); }
    // Each call that would change the disk is refused with the same AccessDenied status.
    FsStatus createFolders(const std::string&) override { return refused(); }
    FsStatus renameNoReplace(const std::string&, const std::string&) override { return refused(); }
    FsStatus removeFile(const std::string&) override { return refused(); }
    FsStatus syncFolder(const std::string&) override { return refused(); }
    FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) override {
        return disk.listFolder(path, entries);
    }
    char separator() const override { return '/'; }

  private:
    static FsStatus refused() { return FsStatus::failure(FsErrorKind::AccessDenied, "refused"); }
    platform::NativeFileSystem disk;
};

class SummaryOnDisk : public ::testing::Test {
  protected:
    // Every call writes the same home.kst in the temp folder, so a later call replaces what an
    // earlier one wrote; tail is appended raw after the encoded records.
    std::string write(const std::vector<ProfileRecord>& records, const std::string& tail = "") {
        const std::string path = folder.file("home.kst");
        writeFile(path, fileBytes(records) + tail);
        return path;
    }
    // The listing pointer is always set to the fixture's RecordingListing, overriding any the
    // caller put in options; the summarizer resets it once the file is open, so entries hold only
    // the latest run.
    SummaryResult summarize(const std::string& path, SummaryOptions options = {}) {
        options.listing = &listing;
        return PeriodSummarizer(disk, stored).summarize(path, options);
    }
    // Labels use the stored-form locale, so dates read as they are stored, e.g. 2024/11/05.
    SummaryLabels labels(const SummaryResult& result) {
        return summaryLabels(result.figures, stored);
    }

    TempFolder folder;
    platform::NativeFileSystem disk;
    StoredFormLocale stored;
    // Built from stored, so listing lines use the same date form as the labels; it must be
    // declared after stored, which it references.
    RecordingListing listing{stored};
};

// With a header and no span, From and To come from the header's two numbers (5 and 4) and the last
// three labels stay empty; the listing is reset once and gets nothing.
TEST_F(SummaryOnDisk, HeaderOnlyFileShowsThePeriodAndNoSpans) {
    const SummaryResult result = summarize(write({header()}));
    ASSERT_TRUE(result.completed()) << result.message;
    EXPECT_EQ(labels(result), (SummaryLabels{"File created : 2024/11/05", "From : 5", "To : 4",
                                             "first record :", "last record :", "", "", ""}));
    EXPECT_EQ(listing.resets, 1);
    EXPECT_TRUE(listing.entries.empty());
}

// A single span fills first record with its start and leaves last record blank; 76 counted minutes
// from 09:59:30 to 11:15:45 give 01:16:15, and 2048 bytes show as 2.00 KB.
TEST_F(SummaryOnDisk, OneSpanFillsOnlyTheFirstRecordLine) {
    const SummaryResult result =
        summarize(write({header(), span("09:59:30 am", "11:15:45 am", 76, 512, 2048)}));
    EXPECT_EQ(labels(result), (SummaryLabels{"File created : 2024/11/05", "From : 5", "To : 4",
                                             "first record : 2024/11/05, 09:59:30 am",
                                             "last record :", "01:16:15", "512.00 B", "2.00 KB"}));
}

// Totals run in file order: 2:30 plus 0:45 gives 3:15, downloads 1000 + 24 = 1024 show as 1.00 KB
// and uploads 10 + 14 as 24.00 B; each listing entry carries the running total after its span.
TEST_F(SummaryOnDisk, SpansAddUpInFileOrderWithRunningTotals) {
    const SummaryResult result =
        summarize(write({header(), span("10:00:50 am", "10:03:20 am", 3, 1000, 10),
                         span("11:00:20 am", "11:01:05 am", 1, 24, 14)}));
    EXPECT_EQ(labels(result), (SummaryLabels{"File created : 2024/11/05", "From : 5", "To : 4",
                                             "first record : 2024/11/05, 10:00:50 am",
                                             "last record : 2024/11/05, 11:01:05 am", "00:03:15",
                                             "1.00 KB", "24.00 B"}));
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].record, 1u);
    EXPECT_EQ(listing.entries[0].lines[2], "time: 00:02:30");
    EXPECT_EQ(listing.entries[0].totalTime, "00:02:30");
    EXPECT_EQ(listing.entries[1].lines[2], "time: 00:00:45");
    EXPECT_EQ(listing.entries[1].totalTime, "00:03:15");
    EXPECT_EQ(listing.entries[1].totalDownloaded, 1024u);
}

// 7206 counted minutes plus 9 s is 120 h 6 min 9 s, so the hours field widens past two digits;
// three downloads of kMaxU32 and three uploads of 2^31 need 64-bit totals and show as 12.00 GB and
// 6.00 GB.
TEST_F(SummaryOnDisk, TotalsPassFourGiBAndNinetyNineHoursWithoutWrapping) {
    const SummaryResult result =
        summarize(write({header(), span("10:00:00 am", "10:00:09 am", 7206, kMaxU32, 1u << 31),
                         span("10:00:00 am", "10:00:00 am", 0, kMaxU32, 1u << 31),
                         span("10:00:00 am", "10:00:00 am", 0, kMaxU32, 1u << 31)}));
    EXPECT_EQ(result.figures.total.downloaded, 3 * std::uint64_t{kMaxU32});
    const SummaryLabels l = labels(result);
    EXPECT_EQ(l.usedTime, "120:06:09");
    EXPECT_EQ(l.receivedBytes, "12.00 GB");
    EXPECT_EQ(l.sentBytes, "6.00 GB");
}

// The listing shows the given locale's short date, while the stamps are stored as 2024/12/20; the
// sixth line is a single space.
TEST_F(SummaryOnDisk, ListingLinesShowDatesInTheShortDateForm) {
    const MonthFirstLocale monthFirst;
    RecordingListing shown(monthFirst);
    const std::string path = write({header(), makeSpanRecord(512, 2048, "2024/12/20, 09:59:30 pm",
                                                             "2024/12/20, 11:15:45 pm", 76)});
    PeriodSummarizer(disk, monthFirst).summarize(path, {.listing = &shown});
    ASSERT_EQ(shown.entries.size(), 1u);
    const std::array<std::string, 6> expected = {
        "start: 12/20/2024, 09:59:30 pm", "_end: 12/20/2024, 11:15:45 pm", "time: 01:16:15",
        "downloaded bytes: 512.00 B",     "uploaded bytes: 2.00 KB",       " "};
    EXPECT_EQ(shown.entries[0].lines, expected);
}

// The first span ends 15 minutes before it starts and gets a trailing asterisk on its start and
// end lines; the second crosses into a new year and is not marked, so the mark does not come from
// the shown text.
TEST_F(SummaryOnDisk, EndBeforeStartIsMarkedOnItsStartAndEndLinesOnly) {
    const MonthFirstLocale monthFirst;  // "12/31/2024" sorts after "1/1/2025"
    RecordingListing shown(monthFirst);
    const std::string path = write(
        {header(), makeSpanRecord(0, 0, "2024/11/20, 03:10:40 pm", "2024/11/20, 02:55:05 pm", 4),
         makeSpanRecord(0, 0, "2024/12/31, 11:59:50 pm", "2025/01/01, 12:00:10 am", 1)});
    PeriodSummarizer(disk, monthFirst).summarize(path, {.listing = &shown});
    ASSERT_EQ(shown.entries.size(), 2u);
    const auto& setBack = shown.entries[0].lines;
    EXPECT_EQ(setBack[0], "start: 11/20/2024, 03:10:40 pm *");
    EXPECT_EQ(setBack[1], "_end: 11/20/2024, 02:55:05 pm *");
    // The time, byte and blank lines never carry the mark.
    for (std::size_t i = 2; i < setBack.size(); ++i) {
        EXPECT_EQ(setBack[i].find('*'), std::string::npos) << setBack[i];
    }
    EXPECT_EQ(shown.entries[1].lines[0], "start: 12/31/2024, 11:59:50 pm");
    EXPECT_EQ(shown.entries[1].lines[1], "_end: 1/1/2025, 12:00:10 am");
}

// name labels failures, and why is the text expected after the message's record-number prefix.
struct Damage {
    const char* name;
    ProfileRecord record;
    const char* why;
};

TEST_F(SummaryOnDisk, UnconvertibleRecordStopsTheSummaryKeepingTheRecordsBefore) {
    // The last two cases share an empty end stamp; the month case reports '1x', so the start stamp
    // is read before the end.
    const Damage damages[] = {
        {"date that does not exist",
         makeSpanRecord(7, 7, "2023/02/29, 10:00:00 am", "2023/02/29, 10:00:30 am", 0),
         "'2023/02/29' is not a valid date"},
        {"seconds not digits", span("10:00:x0 am", "10:00:40 am", 0, 7, 7),
         "'x0' is not a valid integer value"},
        {"empty end stamp", makeSpanRecord(7, 7, "2024/11/05, 10:00:10 am", "", 0),
         "'' is not a valid integer value"},
        {"month not digits", makeSpanRecord(7, 7, "2024/1x/05, 10:00:10 am", "", 0),
         "'1x' is not a valid integer value"},
        {"negative minutes", span("10:00:10 am", "10:02:40 am", -2, 7, 7),
         "'-2' is not a valid number of minutes"},
    };
    // Each damage sits at record 2 between two good spans; the summary must stop there with only
    // record 1 counted (30 s, 100 bytes) and never reach record 3.
    for (const Damage& d : damages) {
        const SummaryResult result =
            summarize(write({header(), span("10:00:10 am", "10:00:40 am", 0, 100, 200), d.record,
                             span("10:00:10 am", "10:00:40 am", 0, 100, 200)}));
        EXPECT_EQ(result.outcome, SummaryOutcome::ConversionFailed) << d.name;
        EXPECT_EQ(result.failedRecord, 2u) << d.name;
        EXPECT_EQ(result.message, std::string("Record 2 could not be converted: ") + d.why);
        EXPECT_EQ(result.figures.spans, 1u) << d.name;
        EXPECT_EQ(result.figures.total.downloaded, 100u) << d.name;
        EXPECT_EQ(labels(result).usedTime, "00:00:30") << d.name;
        EXPECT_EQ(listing.entries.size(), 1u) << d.name;
    }
}

// An impossible header date (November 31) fails at record 0, leaving the file-created label empty
// after its colon and listing nothing for the span after it.
TEST_F(SummaryOnDisk, DamagedHeaderDateStopsAtRecordZero) {
    const SummaryResult result =
        summarize(write({makeHeaderRecord("2024/11/31", "2024/12/05", 5, 4),
                         span("10:00:10 am", "10:00:40 am", 0)}));
    EXPECT_EQ(result.failedRecord, 0u);
    EXPECT_EQ(labels(result).fileCreated, "File created : ");
    EXPECT_TRUE(listing.entries.empty());
}

// The header is read for its fields whatever its tag, a From of kMaxU32 is shown in full, the 11
// trailing bytes do not make a third record, and the file's bytes stay as they were.
TEST_F(SummaryOnDisk, RecordsAreTakenByNumberWhateverTheirTagDaysOrTrailingBytes) {
    ProfileRecord odd = header();
    odd.tag = "[userprofile]";
    odd.dayOrDownloaded = kMaxU32;
    const std::string path = write({odd, span("10:00:10 am", "10:00:40 am", 0)}, "stray bytes");
    const std::string before = readFile(path);
    const SummaryResult result = summarize(path);
    ASSERT_TRUE(result.completed()) << result.message;
    EXPECT_EQ(result.recordCount, 2u);
    EXPECT_EQ(labels(result).from, "From : 4294967295");
    EXPECT_EQ(readFile(path), before);
}

// A zero-byte file still completes, with no records and no header, and the header labels are
// empty.
TEST_F(SummaryOnDisk, EmptyFileLeavesEveryFigureEmpty) {
    const SummaryResult result = summarize(write({}));
    ASSERT_TRUE(result.completed()) << result.message;
    EXPECT_EQ(result.recordCount, 0u);
    EXPECT_FALSE(result.figures.hasHeader);
    EXPECT_EQ(labels(result).from, "From : ");
}

// The file is made read-only and opened through ReadOnlyMedia, which refuses every non-read open
// and every change; the summary still completes and counts its one span, with no listing attached.
TEST_F(SummaryOnDisk, ReadOnlyBackupIsSummarised) {
    const std::string path = write({header(), span("10:00:10 am", "10:00:40 am", 0, 5, 6)});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ReadOnlyMedia media;
    const SummaryResult result = PeriodSummarizer(media, stored).summarize(path);
    ASSERT_TRUE(result.completed()) << result.message;
    EXPECT_EQ(result.figures.spans, 1u);
}

// A missing file gives FileNotFound with the path in the message, and the listing is never reset,
// so a reset comes only after a successful open.
TEST_F(SummaryOnDisk, MissingFileIsReportedByNameAndChangesNothing) {
    const std::string path = folder.file("gone.kst");
    const SummaryResult result = summarize(path);
    EXPECT_EQ(result.outcome, SummaryOutcome::FileNotFound);
    EXPECT_EQ(result.message, "File not found. Filename : " + path);
    EXPECT_FALSE(result.opened());
    EXPECT_EQ(listing.resets, 0);
}

// A header plus nine spans make ten records; reading three at a time reports progress after
// records 3 and 6, and the stop requested at 6 ends the run before record 6, keeping spans 1 to 5.
TEST_F(SummaryOnDisk, ReadsInBlocksWithProgressAndCanBeStopped) {
    std::vector<ProfileRecord> records{header()};
    // resize fills indexes 1 to 9 with copies of the span, after the header.
    records.resize(10, span("10:00:10 am", "10:00:40 am", 0, 1, 1));
    const std::string path = write(records);
    std::vector<std::uint64_t> done;
    std::stop_source stop;
    const SummaryResult result = summarize(path, {.progress =
                                                      [&](std::uint64_t n, std::uint64_t total) {
                                                          EXPECT_EQ(total, 10u);
                                                          done.push_back(n);
                                                          if (n == 6) {
                                                              stop.request_stop();
                                                          }
                                                      },
                                                  .stop = stop.get_token(),
                                                  .recordsPerRead = 3});
    EXPECT_EQ(done, (std::vector<std::uint64_t>{3, 6}));
    EXPECT_EQ(result.outcome, SummaryOutcome::Stopped);
    EXPECT_EQ(result.failedRecord, 6u);
    EXPECT_EQ(result.figures.spans, 5u);
    EXPECT_EQ(listing.entries.size(), 5u);
}

// The bytes of a file handed over in pieces of one size, as a pipe hands them over.
class PiecesStream final : public RecordStream {
  public:
    PiecesStream(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
    // Each read hands over at most one piece, never more than the buffer holds or the bytes left;
    // once everything is handed over it succeeds with got 0. With failAfter set, any read starting
    // at or past that offset fails, though the read before it may run past the offset.
    FsStatus read(std::span<std::byte> buffer, std::size_t& got) override {
        ++reads;
        if (failAfter && at_ >= *failAfter) {
            return FsStatus::failure(FsErrorKind::Other, "Input/output error");
        }
        got = std::min({piece_, buffer.size(), bytes_.size() - at_});
        std::memcpy(buffer.data(), bytes_.data() + at_, got);
        at_ += got;
        return FsStatus::success();
    }

    // Counts every call to read, failing ones included.
    int reads = 0;
    std::optional<std::size_t> failAfter;  // bytes handed over before every read fails

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// A file for the stream comparison: the records written and the raw bytes after them.
struct StreamedFile {
    const char* name;
    std::vector<ProfileRecord> records;
    std::string tail;
};

// A stream gives what the same bytes give as a file, whatever the pieces they come in and the
// records read at a time: the figures, the listing, the records counted and where it stopped.
TEST_F(SummaryOnDisk, StreamGivesWhatTheSameBytesGiveAsAFile) {
    // Forty spans with 2 to 4 counted minutes and growing downloads; damaged swaps record 25 for
    // one with -1 minutes, so the summary fails there.
    std::vector<ProfileRecord> many{header()};
    for (int i = 0; i < 40; ++i) {
        many.push_back(span("10:00:10 am", "10:02:40 am", 2 + i % 3, 1000u * i, 7));
    }
    std::vector<ProfileRecord> damaged = many;
    damaged[25] = span("10:00:10 am", "10:02:40 am", -1);
    const StreamedFile files[] = {
        {"empty", {}, ""},
        {"shorter than a record", {}, std::string(103, 'x')},
        {"header only", {header()}, ""},
        {"one span", {header(), span("09:59:30 am", "11:15:45 am", 76, 512, 2048)}, ""},
        {"two spans",
         {header(), span("10:00:50 am", "10:03:20 am", 3), span("11:00:20 am", "11:01:05 am", 1)},
         ""},
        {"many spans and a partial record", many, "partial"},
        {"negative minutes in record 25", damaged, ""},
    };
    for (const StreamedFile& f : files) {
        const std::string path = write(f.records, f.tail);
        const SummaryResult asFile = summarize(path);
        // Copied because the stream runs below reuse, and so reset, the same listing.
        const auto listedFromFile = listing.entries;
        // Piece sizes run from one byte at a time up to one piece larger than the whole file, so
        // that a single read delivers all of it.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{103}, std::size_t{105},
                                        std::size_t{4096}, readFile(path).size() + 1}) {
            for (const std::size_t perRead : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
                const std::string at = std::string(f.name) + ", pieces of " +
                                       std::to_string(piece) + ", " + std::to_string(perRead) +
                                       " records a read";
                // A fresh stream for each combination, since a run consumes its stream.
                PiecesStream stream(readFile(path), piece);
                const SummaryResult streamed =
                    PeriodSummarizer(disk, stored)
                        .summarizeStream(path, stream,
                                         {.listing = &listing, .recordsPerRead = perRead});
                EXPECT_EQ(streamed.outcome, asFile.outcome) << at;
                EXPECT_EQ(streamed.message, asFile.message) << at;
                EXPECT_EQ(streamed.failedRecord, asFile.failedRecord) << at;
                EXPECT_EQ(labels(streamed), labels(asFile)) << at;
                EXPECT_EQ(streamed.figures.spans, asFile.figures.spans) << at;
                ASSERT_EQ(listing.entries.size(), listedFromFile.size()) << at;
                for (std::size_t i = 0; i < listedFromFile.size(); ++i) {
                    EXPECT_EQ(listing.entries[i].lines, listedFromFile[i].lines) << at;
                    EXPECT_EQ(listing.entries[i].totalTime, listedFromFile[i].totalTime) << at;
                }
                // Record counts are compared only for completed runs.
                if (asFile.completed()) {
                    EXPECT_EQ(streamed.recordCount, asFile.recordCount) << at;
                }
            }
        }
    }
}

TEST_F(SummaryOnDisk, StreamThatFailsKeepsTheRecordsReadBeforeIt) {
    std::vector<ProfileRecord> records{header()};
    records.resize(10, span("10:00:10 am", "10:00:40 am", 0, 1, 1));
    // Pieces of three records and 50 bytes; with failAfter at six records and 100 bytes, records 0
    // to 5 arrive whole before the reads start failing.
    PiecesStream stream(fileBytes(records), 3 * kRecordSize + 50);
    stream.failAfter = 6 * kRecordSize + 100;  // record 6 only partly received
    const SummaryResult result =
        PeriodSummarizer(disk, stored)
            .summarizeStream("standard input", stream, {.listing = &listing});
    EXPECT_EQ(result.outcome, SummaryOutcome::ReadFailed);
    EXPECT_EQ(result.failedRecord, 6u);
    EXPECT_EQ(result.figures.spans, 5u);
    EXPECT_EQ(listing.entries.size(), 5u);
    EXPECT_FALSE(result.figures.lastRecord.has_value());  // its last record was never read
    EXPECT_EQ(result.message,
              "Error occurred. Failing to read standard input.\r\nError # Input/output error");
}

// Failures a real disk rarely shows.
class SummaryOnFaultyDisk : public ::testing::Test {
  protected:
    // Places ten records, a header and nine one-byte spans, in the memory file system at path
    // before each test.
    SummaryOnFaultyDisk() {
        std::vector<ProfileRecord> records{header()};
        records.resize(10, span("10:00:10 am", "10:00:40 am", 0, 1, 1));
        const std::string bytes = fileBytes(records);
        std::vector<std::byte> content(bytes.size());
        std::memcpy(content.data(), bytes.data(), bytes.size());
        fs.putFile(path, std::move(content));
    }

    MemoryFileSystem fs;
    StoredFormLocale stored;
    const std::string path = "/kestro/home.kst";
};

TEST_F(SummaryOnFaultyDisk, OtherOpenFailureCarriesItsMessage) {
    // openFailures makes the open of path return this status, and its text follows the path in the
    // message.
    fs.openFailures[path] = FsStatus::failure(FsErrorKind::AccessDenied, "Permission denied");
    const SummaryResult result = PeriodSummarizer(fs, stored).summarize(path);
    EXPECT_EQ(result.outcome, SummaryOutcome::OpenFailed);
    EXPECT_EQ(result.message,
              "Error occurred. Failing to open /kestro/home.kst.\r\nError # Permission denied");
}

TEST_F(SummaryOnFaultyDisk, FileCutShortWhileReadingStopsAtTheUnreadBlock) {
    // The progress callback runs after the first block of four records and truncates the file to
    // 400 bytes, so the block from record 4 cannot be read; records 1 to 3 stay counted.
    const SummaryResult result =
        PeriodSummarizer(fs, stored)
            .summarize(path, {.progress = [&](std::uint64_t,
                                              std::uint64_t) { fs.files[path].resize(400); },
                              .recordsPerRead = 4});
    EXPECT_EQ(result.outcome, SummaryOutcome::ReadFailed);
    EXPECT_EQ(result.failedRecord, 4u);
    EXPECT_EQ(result.figures.spans, 3u);
    EXPECT_EQ(result.message,
              "Error occurred. Failing to read /kestro/home.kst.\r\nError # Read beyond end of "
              "file");
}

// Summarizing only reads: no write reaches the memory file system, the bytes stay the same, and
// opens and closes balance.
TEST_F(SummaryOnFaultyDisk, SummaryNeverWrites) {
    const auto before = fs.files[path];
    PeriodSummarizer(fs, stored).summarize(path);
    EXPECT_EQ(fs.writeCount, 0);
    EXPECT_EQ(fs.files[path], before);
    EXPECT_EQ(fs.openCount, fs.closeCount);
}

}  // namespace
}  // namespace kestro::test
