// kestro-report --apps as built, on a real personal file and the SQLite file beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/apps/app_usage_file.h"
#include "core/reports/usage_history.h"
#include "json_check.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "program_run.h"

namespace kestro::test {
namespace {

// The built program under test and the sample personal file, both taken from compile-time macros.
const std::string kReport = KESTRO_REPORT;
const std::string kSampleFile = KESTRO_SAMPLE_FILE;

// Collects, in order, every line of `text` that contains `part` anywhere, so a date also matches
// the totals or other rows that carry it; newlines are dropped.
std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// The sample's 2024/11/05 has one span: 512 bytes down, 2,048 up.
class AppsReport : public ::testing::Test {
  protected:
    // Works on a copy of the sample so that tests can remove it, then writes the usage per
    // application into the SQLite file beside it; each figure group is downloaded, uploaded, local
    // downloaded, local uploaded.
    void SetUp() override {
        std::filesystem::copy_file(kSampleFile, personal_);
        sqlite::SqliteAppUsageStore store(apps_, sqlite::OpenMode::ReadWrite);
        const std::int64_t nov5 = *dayNumber(2024, 11, 5);
        // The name on the next day holds quotes and a comma so the CSV and JSON escaping get
        // exercised.
        ASSERT_TRUE(store.add({{{nov5, "web"}, {300, 1000, 100, 0}},
                               {{nov5, kClosedBeforeSeen}, {12, 48, 0, 0}},
                               {{nov5 + 1, "say \"hi\", ok"}, {5, 5, 0, 0}}},
                              {}))
            << store.failure();
    }

    // Declared before the two paths because members are built in declaration order and both paths
    // need the folder.
    TempFolder folder_;
    std::string personal_ = folder_.file("Ann.kst");
    std::string apps_ = appUsageFileOf(personal_);
};

TEST_F(AppsReport, CsvGivesEachDaysApplicationsThenItsOtherTrafficAndTotals) {
    const ProgramRun run = runProgram({kReport, "--apps", "--csv", personal_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "date,application,downloaded,uploaded,local_downloaded,local_uploaded");
    // Other traffic is the day's span less its applications: 512 − 300 − 12 = 200 down and 2,048 −
    // 1,000 − 48 = 1,000 up.
    EXPECT_EQ(linesWith(run.out, "2024/11/05"),
              (std::vector<std::string>{"2024/11/05,web,300,1000,100,0",
                                        "2024/11/05,(closed before seen),12,48,0,0",
                                        "2024/11/05,Other traffic,200,1000,0,0"}));
    // CSV doubles each inner quote and wraps the field in quotes because it holds a comma.
    EXPECT_EQ(linesWith(run.out, "2024/11/06"),
              (std::vector<std::string>{"2024/11/06,\"say \"\"hi\"\", ok\",5,5,0,0"}))
        << "a day without a span has no Other traffic";
    EXPECT_EQ(linesWith(run.out, "total,web"),
              (std::vector<std::string>{"total,web,300,1000,100,0"}));
    EXPECT_EQ(linesWith(run.out, "total,Other traffic").size(), 1u);
}

// Given the SQLite file, the program locates the personal file itself, so both runs print the
// same.
TEST_F(AppsReport, UsageFileGivenItselfFindsItsPersonalFile) {
    const ProgramRun byPersonal = runProgram({kReport, "--apps", "--csv", personal_});
    const ProgramRun byUsage = runProgram({kReport, "--apps", "--csv", apps_});
    EXPECT_EQ(byUsage.exitCode, 0) << byUsage.err;
    EXPECT_EQ(byUsage.out, byPersonal.out);
}

TEST_F(AppsReport, JsonIsOneValidObjectWithTheNamesEscaped) {
    const ProgramRun run = runProgram({kReport, "--apps", "--json", personal_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(JsonCheck::valid(run.out)) << run.out;
    // JSON escapes the inner quotes with a backslash.
    EXPECT_NE(run.out.find(R"("application": "say \"hi\", ok")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(R"({"date": "2024/11/05", "application": "web", "downloaded": 300)"),
              std::string::npos)
        << run.out;
}

TEST_F(AppsReport, TextAlignsTheBytesInFriendlyUnits) {
    const ProgramRun run = runProgram({kReport, "--apps", personal_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The date column is ten characters plus two spaces; on the totals row "total" is padded to
    // the same twelve, hence seven spaces.
    const std::vector<std::string> web = linesWith(run.out, "2024/11/05  web");
    ASSERT_EQ(web.size(), 1u) << run.out;
    EXPECT_NE(web[0].find("300.00 B"), std::string::npos) << web[0];
    // Bytes below a kilobyte still get two decimals, and 1000 gets the thousands separator.
    EXPECT_NE(web[0].find("1,000.00 B"), std::string::npos) << web[0];
    EXPECT_EQ(linesWith(run.out, "total       web").size(), 1u) << run.out;
}

// With the personal file gone the span is unknown, so Other traffic is left out with a warning,
// yet the run succeeds.
TEST_F(AppsReport, WithoutThePersonalFileTheApplicationsAreShownWithoutOtherTraffic) {
    std::filesystem::remove(personal_);
    const ProgramRun run = runProgram({kReport, "--apps", "--csv", apps_});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("Other traffic is not shown"), std::string::npos) << run.err;
    EXPECT_TRUE(linesWith(run.out, "Other traffic").empty()) << run.out;
    EXPECT_EQ(linesWith(run.out, "2024/11/05,web").size(), 1u);
}

// Reading must not create the SQLite file it could not find.
TEST_F(AppsReport, MissingUsageFileIsAFailureThatMakesNoFile) {
    std::filesystem::remove(apps_);
    const ProgramRun run = runProgram({kReport, "--apps", personal_});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot read the usage per application"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(apps_));
}

// Exit status 2 marks a refused command line; args[1] names the option that clashes with --apps.
TEST(AppsReportUsage, ViewsCannotBeCombinedAndSummaryIsNoForm) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--apps", "--daily", "x.kst"},
          {"--apps", "--summary", "x.kst"}}) {
        std::vector<std::string> argv = {kReport};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(runProgram(argv).exitCode, 2) << args[1];
    }
}

}  // namespace
}  // namespace kestro::test
