// The program and the report tool answer --help and --version on a machine without any display:
// they print, exit 0 and never reach for a window system. Output that cannot be written is a
// failure, not a success.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace kestro::test {
namespace {

struct InformationCase {
    const char* name;
    std::vector<std::string> argv;
    std::string firstLine;  // what standard output begins with
};

std::ostream& operator<<(std::ostream& out, const InformationCase& c) {
    return out << c.name;
}

class InformationOptions : public testing::TestWithParam<InformationCase> {
  protected:
    // Nothing that would let Qt find a display or pick a headless platform of its own.
    static void SetUpTestSuite() {
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            ::unsetenv(variable);
        }
    }
};

TEST_P(InformationOptions, PrintWithoutADisplayAndExitZero) {
    const ProgramRun run = runProgram(GetParam().argv);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), GetParam().firstLine) << run.out;
    EXPECT_EQ(run.out.back(), '\n');
}

TEST_P(InformationOptions, OutputThatCannotBeWrittenIsAFailure) {
    const ProgramRun run = runProgram(GetParam().argv, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write to standard output"), std::string::npos) << run.err;
}

const std::string kProgram = KESTRO_PROGRAM;
const std::string kReport = KESTRO_REPORT;
const std::string kVersionLine = std::string("(Qor Kestro) ") + KESTRO_VERSION;

INSTANTIATE_TEST_SUITE_P(
    Tools, InformationOptions,
    testing::Values(
        InformationCase{
            "ProgramHelp", {kProgram, "--help"}, "Usage: zuraravid [--demo] [Qt options]"},
        InformationCase{
            "ProgramShortHelp", {kProgram, "-h"}, "Usage: zuraravid [--demo] [Qt options]"},
        InformationCase{"ProgramHelpAfterDemo",
                        {kProgram, "--demo", "--help"},
                        "Usage: zuraravid [--demo] [Qt options]"},
        InformationCase{"ProgramVersion", {kProgram, "--version"}, "zuraravid " + kVersionLine},
        InformationCase{"ProgramShortVersion", {kProgram, "-v"}, "zuraravid " + kVersionLine},
        InformationCase{"ReportHelp",
                        {kReport, "--help"},
                        "Usage: kestro-report [--summary | --csv | --json] FILE"},
        InformationCase{"ReportVersion", {kReport, "--version"}, "kestro-report " + kVersionLine}),
    [](const testing::TestParamInfo<InformationCase>& row) { return row.param.name; });

// The demo run makes a temporary folder before the window system is reached; asking for the
// version must not leave one behind.
TEST(InformationOptionsDemo, VersionMakesNoDemoFolder) {
    TempFolder tmp;
    ProgramRun run;
    {
        ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
        run = runProgram({kProgram, "--demo", "--version"});
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "zuraravid " + kVersionLine + "\n");
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
        EXPECT_NE(entry.path().filename().string().rfind("qor-kestro-demo-", 0), 0u)
            << entry.path();
    }
}

}  // namespace
}  // namespace kestro::test
