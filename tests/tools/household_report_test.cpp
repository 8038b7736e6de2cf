// kestro-report --periods and --daily over a household's folders, as built, on hand-made
// personal files: a row per machine and a total row; a file cut mid-record counted by its whole
// records, a missing folder and a missing file shown as missing, every gap on standard error.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/store/profile_record.h"
#include "json_check.h"
#include "program_run.h"

namespace kestro::test {
namespace {

// The path of the kestro-report binary, taken from the build's KESTRO_REPORT definition; every run
// goes through report() below.
const std::string kReport = KESTRO_REPORT;

// Concatenates each record's encoding in the order given, so a file's bytes are the header
// followed by its spans exactly as listed; an empty list gives an empty string.
std::string recordBytes(const std::vector<ProfileRecord>& records) {
    std::string bytes;
    for (const ProfileRecord& r : records) {
        const RecordBytes encoded = encodeRecord(r);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    return bytes;
}

// Each test gets a fresh household. house/ holds a laptop folder with one personal file and an
// empty tablet folder. desk holds a file that ends in a partial record. gone is never created, so
// it stands as a missing folder.
class HouseholdReport : public ::testing::Test {
  protected:
    HouseholdReport() {
        std::filesystem::create_directories(at("house/laptop"));
        std::filesystem::create_directories(at("house/tablet"));
        std::filesystem::create_directories(at("desk"));
        // The laptop's spans are 600 s (10:00 to 10:10) with 7000/300 bytes, and 60 s across
        // midnight with 1000/0 bytes; together they give the row 660,8000,300 expected below.
        writeFile(at("house/laptop/home.kst"),
                  recordBytes({makeHeaderRecord("2024/03/01", "2024/04/01", 1, 31),
                               makeSpanRecord(7000, 300, "2024/03/02, 10:00:00 am",
                                              "2024/03/02, 10:10:00 am", 10),
                               makeSpanRecord(1000, 0, "2024/03/03, 11:59:30 pm",
                                              "2024/03/04, 12:00:30 am", 1)}));
        // The desktop's own program folder, its last record cut 52 bytes in by a sync.
        writeFile(at("desk/work.kst"),
                  recordBytes({makeHeaderRecord("2024/03/05", "2024/04/05", 5, 4),
                               makeSpanRecord(500, 50, "2024/03/06, 08:00:00 am",
                                              "2024/03/06, 09:00:00 am", 60)}) +
                      std::string(52, '\x01'));
    }
    // Every path a test uses goes through here, so all files live inside the fixture's temporary
    // folder.
    std::string at(const std::string& name) const { return folder.file(name); }
    // Inserts the binary as argv[0]. args is taken by value, so the caller's list is left as it
    // was.
    ProgramRun report(std::vector<std::string> args) const {
        args.insert(args.begin(), kReport);
        return runProgram(args);
    }

    // Lives as long as the test, so each test starts from the files the constructor wrote.
    TempFolder folder;
};

TEST_F(HouseholdReport, PeriodsGiveARowPerMachineAndTheTotal) {
    // house is expanded into one row per machine folder, and desk and gone are rows of their own.
    // The total is 4260 = 660 + 3600 seconds, 8500 = 8000 + 500 downloaded and 350 = 300 + 50
    // uploaded. The missing tablet and gone folders mark it incomplete and make the exit status 1.
    const ProgramRun run = report({"--periods", "--csv", at("house"), at("desk"), at("gone")});
    EXPECT_EQ(run.exitCode, 1) << "the household is not counted in full";
    EXPECT_EQ(run.out,
              "machine,state,created,rollover,seconds,downloaded,uploaded\n"
              "laptop,counted,2024/03/01,2024/04/01,660,8000,300\n"
              "tablet,missing,,,,,\n"
              "desk,half-synced,2024/03/05,2024/04/05,3600,500,50\n"
              "gone,missing,,,,,\n"
              "total,incomplete,,,4260,8500,350\n");
    // Each gap is named on standard error in argument order: tablet's empty folder, desk's cut
    // record, then the missing gone folder.
    EXPECT_EQ(run.err,
              "kestro-report: tablet: no personal file in " + at("house/tablet") +
                  " (not synced yet?)\n"
                  "kestro-report: desk: " +
                  at("desk/work.kst") +
                  " ends 52 bytes into a record (a sync still under way?); its 1 whole span "
                  "record is counted\n"
                  "kestro-report: gone: the folder " +
                  at("gone") + " is missing\n");

    // No folder is missing here, yet the cut desk file alone still makes "complete" false.
    const ProgramRun json = report({"--periods", "--json", at("house/laptop"), at("desk")});
    EXPECT_TRUE(JsonCheck::valid(json.out)) << json.out;
    EXPECT_NE(json.out.find("\"total\": {\"seconds\": 4260, \"downloaded\": 8500, "
                            "\"uploaded\": 350},\n  \"complete\": false"),
              std::string::npos)
        << json.out;
}

TEST_F(HouseholdReport, DailyGivesEachDaysMachinesTheirTotalAndThePeriods) {
    // Each day lists its machines and then a total row. The period rows per machine and their
    // total come after the last day.
    const ProgramRun run = report({"--daily", "--csv", at("house/laptop"), at("desk")});
    EXPECT_EQ(run.exitCode, 1);
    // The span across midnight: 30 s and half its bytes on each side.
    EXPECT_EQ(run.out,
              "date,machine,seconds,downloaded,uploaded\n"
              "2024/03/02,laptop,600,7000,300\n"
              "2024/03/02,total,600,7000,300\n"
              "2024/03/03,laptop,30,500,0\n"
              "2024/03/03,total,30,500,0\n"
              "2024/03/04,laptop,30,500,0\n"
              "2024/03/04,total,30,500,0\n"
              "2024/03/06,desk,3600,500,50\n"
              "2024/03/06,total,3600,500,50\n"
              "period,laptop,660,8000,300\n"
              "period,desk,3600,500,50\n"
              "period,total,4260,8500,350\n");

    // The laptop folder alone has no gap, so the run exits 0 and leaves standard error empty.
    const ProgramRun whole = report({"--daily", at("house/laptop")});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    // The whole house, with tablet's empty folder, must still give JSON that parses.
    const ProgramRun json = report({"--daily", "--json", at("house")});
    EXPECT_TRUE(JsonCheck::valid(json.out)) << json.out;
}

TEST_F(HouseholdReport, AFileAmongTheFoldersIsNoHousehold) {
    // A personal file given where folders are expected is a usage error: status 2 and nothing on
    // standard output.
    const ProgramRun run = report({"--daily", at("house"), at("house/laptop/home.kst")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace kestro::test
