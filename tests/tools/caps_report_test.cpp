// kestro-report --caps on the sample period (created 2024/11/05, rolled over 2024/12/05, 30
// days): 5 GB + 4 MB + 3,048 bytes down, 160.5 MB + 3,048 bytes up, 07:20:40 online, counted on
// 2024/12/03, day 29 with 2 days left. Its exit status is what a script acts on.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

const std::string kReport = KESTRO_REPORT;
const std::string kSample = KESTRO_SAMPLE_FILE;
constexpr const char* kPeriodLine = "Period: day 29 of 30, 2 days left (last day 2024/12/04)\n";

struct CapsRow {
    const char* name;
    std::vector<std::string> options;
    int exitCode;
    const char* lines;  // after the period's line

    friend void PrintTo(const CapsRow& r, std::ostream* os) { *os << r.name; }
};

// A settings folder without a settings file: the caps are the options' alone.
struct EmptyConfigHome {
    TempFolder config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().c_str()};
};

class CapsReport : public ::testing::TestWithParam<CapsRow>, protected EmptyConfigHome {};

TEST_P(CapsReport, PrintsEachCapAndExitsWithHowFarItsUseHasGone) {
    const CapsRow& row = GetParam();
    std::vector<std::string> argv{kReport, "--caps", "--date", "2024/12/03"};
    argv.insert(argv.end(), row.options.begin(), row.options.end());
    argv.push_back(kSample);
    const ProgramRun run = runProgram(argv);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_EQ(run.out, std::string(kPeriodLine) + row.lines);
    EXPECT_EQ(run.err, "");
}

// Total use 5 GB + 164.5 MB + 6,096 bytes; what is left of a byte cap is shared over 2 days.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CapsReport, ::testing::Values(
    // 51 %: 4 GB + 859.5 MB left, 2 GB + 429.75 MB a day.
    CapsRow{"BelowTheFirst",        {"--cap", "total=10GB"}, 0,
            "Total: 5.16 GB / 10.00 GB / 51%, left today: 2.42 GB\n"},
    // 86 %: 859.5 MB less 6,096 bytes left.
    CapsRow{"PastTheFirst",         {"--cap=total=6 GB"}, 1,
            "Total: 5.16 GB / 6.00 GB / 86%, left today: 429.75 MB\n"},
    // 100.07 %: nothing left.
    CapsRow{"PastTheSecond",        {"--cap", "down=5GB"}, 2,
            "Downloaded: 5.00 GB / 5.00 GB / 100%, left today: 0.00 B\n"},
    // 26,440 of 28,800 seconds: 91 %; no allowance for time.
    CapsRow{"HoursPastTheFirst",    {"--cap", "hours=8"}, 1,
            "Online time: 07:20:40 / 08:00:00 / 91%\n"},
    // The highest level of any cap; the caps in the windows' order.
    CapsRow{"TheMostUsedCapCounts", {"--cap", "hours=100", "--cap", "up=1GB", "--cap", "down=5GB"}, 2,
            "Downloaded: 5.00 GB / 5.00 GB / 100%, left today: 0.00 B\n"
            "Uploaded: 160.50 MB / 1.00 GB / 15%, left today: 431.75 MB\n"
            "Online time: 07:20:40 / 100:00:00 / 7%\n"},
    CapsRow{"FirstThresholdRaised", {"--cap", "total=6GB", "--warn", "90,100"}, 0,
            "Total: 5.16 GB / 6.00 GB / 86%, left today: 429.75 MB\n"},
    CapsRow{"FirstThresholdOff",    {"--cap", "hours=8", "--warn=0,95"}, 0,
            "Online time: 07:20:40 / 08:00:00 / 91%\n"},
    CapsRow{"SecondThresholdLower", {"--cap", "total=6GB", "--warn", "50,85"}, 2,
            "Total: 5.16 GB / 6.00 GB / 86%, left today: 429.75 MB\n"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

struct RefusedRow {
    const char* name;
    std::vector<std::string> arguments;  // after --caps
    int exitCode;
    const char* error;  // a part of standard error

    friend void PrintTo(const RefusedRow& r, std::ostream* os) { *os << r.name; }
};

class CapsReportRefuses : public ::testing::TestWithParam<RefusedRow>, protected EmptyConfigHome {};

TEST_P(CapsReportRefuses, WithAnExitStatusNoThresholdGives) {
    const RefusedRow& row = GetParam();
    std::vector<std::string> argv{kReport, "--caps"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    const ProgramRun run = runProgram(argv);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(row.error), std::string::npos) << run.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CapsReportRefuses, ::testing::Values(
    RefusedRow{"NoCapAnywhere",  {kSample}, 4, "no cap is set"},
    RefusedRow{"NoUnit",         {"--cap", "total=50", kSample}, 4, "is no cap"},
    RefusedRow{"UnknownKind",    {"--cap", "size=5GB", kSample}, 4, "down=, up=, total= or hours="},
    RefusedRow{"BadThresholds",  {"--cap", "total=5GB", "--warn", "80", kSample}, 4, "80,100"},
    RefusedRow{"NoDate",         {"--cap", "total=5GB", "--date", "2024/13/01", kSample}, 4, "no yyyy/mm/dd"},
    RefusedRow{"NoFile",         {"--cap", "total=5GB"}, 4, "no file given"},
    RefusedRow{"UnknownOption",  {"--cap", "total=5GB", "--json", kSample}, 4, "'--json'"},
    RefusedRow{"MissingFile",    {"--cap", "total=5GB", "/nonexistent/home.kst"}, 3, "home.kst"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Without --cap the caps and thresholds are the program's settings, read in their stored form;
// a stored cap that does not read is named and left out.
TEST(CapsReportSettings, TakesTheCapsAndThresholdsOfTheSettingsFile) {
    const EmptyConfigHome home;
    const TempFolder& config = home.config;
    std::filesystem::create_directories(config.path() / "qor-kestro");
    std::ofstream(config.file("qor-kestro/settings.ini"))
        << "[Software\\Qor\\Kestro v3.2]\nCap Total=6 GB\nCap Uploaded=lots\n"
           "Cap Warning First=90\nCap Warning Second=120\n";
    const ProgramRun run = runProgram({kReport, "--caps", "--date", "2024/12/03", kSample});
    EXPECT_EQ(run.exitCode, 0) << "86 % is below 90 %";
    EXPECT_EQ(run.out,
              std::string(kPeriodLine) + "Total: 5.16 GB / 6.00 GB / 86%, left today: 429.75 MB\n");
    EXPECT_NE(run.err.find("Uploaded: the stored cap \"lots\" cannot be read"), std::string::npos)
        << run.err;

    // Another settings file given by name, and --cap in place of the settings' caps.
    std::ofstream(config.file("other.ini")) << "[Software\\Qor\\Kestro v3.2]\nCap Total=5 GB\n";
    const ProgramRun other = runProgram({kReport, "--caps", "--date", "2024/12/03", "--settings",
                                         config.file("other.ini"), kSample});
    EXPECT_EQ(other.exitCode, 2) << other.err;
    const ProgramRun given =
        runProgram({kReport, "--caps", "--date", "2024/12/03", "--cap", "total=10GB", kSample});
    EXPECT_EQ(given.exitCode, 0) << given.err;
}

// On the period's first and last day, and once it is over.
TEST(CapsReportDays, CountsTheDaysOfThePeriod) {
    const EmptyConfigHome home;
    const auto periodLine = [](const char* day) {
        return runProgram({kReport, "--caps", "--date", day, "--cap", "total=35GB", kSample});
    };
    const ProgramRun first = periodLine("2024/11/05");
    // 35 GB less 5 GB + 164.5 MB + 6,096 bytes over 30 days: 1 GB less 5.48 MB.
    EXPECT_EQ(first.out,
              "Period: day 1 of 30, 30 days left (last day 2024/12/04)\n"
              "Total: 5.16 GB / 35.00 GB / 14%, left today: 1,018.52 MB\n");
    const ProgramRun last = periodLine("2024/12/04");
    EXPECT_EQ(last.out,
              "Period: day 30 of 30, 1 day left (last day 2024/12/04)\n"
              "Total: 5.16 GB / 35.00 GB / 14%, left today: 29.84 GB\n");
    const ProgramRun over = periodLine("2024/12/09");
    EXPECT_EQ(over.out,
              "Period: day 30 of 30, 0 days left (last day 2024/12/04)\n"
              "Total: 5.16 GB / 35.00 GB / 14%\n");
    EXPECT_EQ(over.exitCode, 0);
}

}  // namespace
}  // namespace kestro::test
