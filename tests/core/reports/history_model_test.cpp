/*
 * Tests HistoryModel, which reads an account's active personal file with its backups and archived
 * backups, lists them as periods oldest first, and turns the chosen period into day or hour bars.
 * It also gives one bar per period, a figures line for a bar and CSV text. The fixture writes
 * three files into a memory file system and opens the model on the active one. statusText counts
 * the periods read and names any file that failed. byteScale and timeScale pick the chart unit for
 * the highest bar.
 */
#include "core/reports/history_model.h"

#include <gtest/gtest.h>

#include "memory_file_system.h"
#include "report_fixtures.h"
#include "sample_period.h"

namespace kestro::test {
namespace {

// The records go through fileBytes as text, then are copied byte for byte into the form putFile
// stores.
std::vector<std::byte> bytesOf(const std::vector<ProfileRecord>& records) {
    const std::string text = fileBytes(records);
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

// An account with its active file (the sample period), a backup and an archived backup.
class HistoryModelRig : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.putFile("/p/home.kst", bytesOf(sample::samplePeriod()));
        // The one span runs from 11:00 pm to 01:00 am, 120 minutes. It is split at midnight into
        // 3600 s, 50 B down and 10 B up on each of the two days and hours it touches.
        fs.putFile("/p/home/1.kst", bytesOf({makeHeaderRecord("2024/10/05", "2024/11/05", 5, 4),
                                             makeSpanRecord(100, 20, "2024/10/31, 11:00:00 pm",
                                                            "2024/11/01, 01:00:00 am", 120)}));
        fs.putFile("/p/home/1/1.kst",
                   bytesOf({makeHeaderRecord("2024/09/05", "2024/10/05", 5, 4)}));
        model.open(ProfileLocation::forPersonalFile("/p/", '/', "home.kst"));
    }

    MemoryFileSystem fs;
    StoredFormLocale locale;
    // Declared after fs and locale, so the model is built only once both exist.
    HistoryModel model{fs, locale};
};

TEST_F(HistoryModelRig, OpensOnTheActiveFileWithEveryDayOfItsPeriod) {
    // After open, the chosen period is the active file, the newest and so the last.
    EXPECT_EQ(model.periods().size(), 3u);
    EXPECT_EQ(model.periods()[model.chosenPeriod()].label, "home.kst");
    EXPECT_EQ(model.statusText(), "3 periods read.");
    EXPECT_EQ(model.periodChoices(),
              (std::vector<std::string>{"Archive 1, backup 1 (2024/09/05 - 2024/10/05)",
                                        "Backup 1 (2024/10/05 - 2024/11/05)",
                                        "home.kst (2024/11/05 - 2024/12/05)"}));
    const std::vector<HistoryBar> days = model.bars(HistoryView::Days);
    ASSERT_EQ(days.size(), 30u);  // 2024/11/05 to 2024/12/04
    EXPECT_EQ(days[0], (HistoryBar{"2024/11/05", {4575, 512, 2048}}));
    // A day with no spans still gets a bar, with empty figures, so the list always covers the
    // whole period.
    EXPECT_EQ(days[1], (HistoryBar{"2024/11/06", {}}));
    EXPECT_EQ(days[7], (HistoryBar{"2024/11/12", {10, 768, 500}}));
    EXPECT_EQ(days[8], (HistoryBar{"2024/11/13", {10, 768, 500}}));
    EXPECT_EQ(days[29], (HistoryBar{"2024/12/04", {}}));
    EXPECT_EQ(model.figuresText(HistoryView::Days, 7),
              "2024/11/12: online 00:00:10, downloaded 768.00 B, uploaded 500.00 B");
}

TEST_F(HistoryModelRig, ChoosingABackupShowsItsDaysAndHours) {
    // Index 1 is the backup in the oldest-first order. Its period, 2024/10/05 to 2024/11/04, gives
    // 31 days.
    model.choosePeriod(1);
    EXPECT_EQ(model.periods()[1].label, "Backup 1");
    const std::vector<HistoryBar> days = model.bars(HistoryView::Days);
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days[26], (HistoryBar{"2024/10/31", {3600, 50, 10}}));
    EXPECT_EQ(days[27], (HistoryBar{"2024/11/01", {3600, 50, 10}}));
    const std::vector<HistoryBar> hours = model.bars(HistoryView::Hours);
    ASSERT_EQ(hours.size(), 24u);
    // Hour bars are labelled "00" to "23". The midnight span fills both 23 and 00.
    EXPECT_EQ(hours[23], (HistoryBar{"23", {3600, 50, 10}}));
    EXPECT_EQ(hours[0], (HistoryBar{"00", {3600, 50, 10}}));
    EXPECT_EQ(model.figuresText(HistoryView::Hours, 23),
              "23:00 - 24:00: online 01:00:00, downloaded 50.00 B, uploaded 10.00 B");
    model.choosePeriod(7);  // no such period: the choice stays
    EXPECT_EQ(model.chosenPeriod(), 1u);
}

TEST_F(HistoryModelRig, OneBarPerPeriodOldestFirstAndTheirData) {
    // The archived backup holds only a header, so its bar is empty. Each triple is seconds,
    // downloaded, uploaded.
    EXPECT_EQ(model.bars(HistoryView::Periods),
              (std::vector<HistoryBar>{{"2024/09/05", {}},
                                       {"2024/10/05", {7200, 100, 20}},
                                       {"2024/11/05", {26440, 5372906472u, 168299496}}}));
    EXPECT_EQ(model.figuresText(HistoryView::Periods, 1),
              "Backup 1 (2024/10/05 - 2024/11/05): online 02:00:00, downloaded 100.00 B, "
              "uploaded 20.00 B");
    // A label that holds a comma is quoted. The spans column counts span records, 0 for the
    // header-only file.
    EXPECT_EQ(model.csv(HistoryView::Periods),
              "period,file,created,rollover,spans,seconds,downloaded,uploaded\n"
              "\"Archive 1, backup 1\",/p/home/1/1.kst,2024/09/05,2024/10/05,0,0,0,0\n"
              "Backup 1,/p/home/1.kst,2024/10/05,2024/11/05,1,7200,100,20\n"
              "home.kst,/p/home.kst,2024/11/05,2024/12/05,6,26440,5372906472,168299496\n");
}

TEST_F(HistoryModelRig, UnreadableFileIsNamedInTheStatus) {
    // Reopening with the backup unreadable still lists it among the three periods. Its bar is
    // kept, and the status names the label and the path.
    fs.openFailures["/p/home/1.kst"] =
        FsStatus::failure(FsErrorKind::AccessDenied, "Permission denied");
    model.open(ProfileLocation::forPersonalFile("/p/", '/', "home.kst"));
    EXPECT_EQ(model.statusText(),
              "3 periods read. Backup 1: Error occurred. Failing to open /p/home/1.kst.");
    EXPECT_EQ(model.bars(HistoryView::Periods).size(), 3u);
}

TEST(HistoryModel, NoPersonalFileShowsNothing) {
    MemoryFileSystem fs;
    StoredFormLocale locale;
    HistoryModel model(fs, locale);
    // An empty file name gives no bars, empty figures and a status of its own, rather than an
    // error.
    model.open(ProfileLocation::forPersonalFile("/p/", '/', ""));
    EXPECT_TRUE(model.bars(HistoryView::Days).empty());
    EXPECT_TRUE(model.bars(HistoryView::Hours).empty());
    EXPECT_EQ(model.figuresText(HistoryView::Days, 0), "");
    EXPECT_EQ(model.statusText(), "There is no personal file to show.");
}

TEST(ChartScales, LargestUnitTheHighestBarReaches) {
    // Units step by 1024: 1023 stays in B, 1024 becomes KB. UINT64_MAX still stops at TB, the
    // largest unit. Time switches from minutes to hours at exactly 7200 seconds.
    EXPECT_EQ(byteScale(0), (ChartScale{1, "B"}));
    EXPECT_EQ(byteScale(1023), (ChartScale{1, "B"}));
    EXPECT_EQ(byteScale(1024), (ChartScale{1024, "KB"}));
    EXPECT_EQ(byteScale(5372906472u), (ChartScale{1024.0 * 1024 * 1024, "GB"}));
    EXPECT_EQ(byteScale(UINT64_MAX), (ChartScale{1024.0 * 1024 * 1024 * 1024, "TB"}));
    EXPECT_EQ(timeScale(7199), (ChartScale{60, "minutes"}));
    EXPECT_EQ(timeScale(7200), (ChartScale{3600, "hours"}));
}

}  // namespace
}  // namespace kestro::test
