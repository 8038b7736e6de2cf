// The personal file dialog: what it shows of the active file, creating a file (the header on
// disk, the backups, the main window's lines, the tick writing into the new file), the days
// it refuses, and loading an earlier file from the program folder.

#include <gtest/gtest.h>

#include "profile_rig.h"

namespace kestro::test {
namespace {

// ---- Opening -------------------------------------------------------------------------------

struct Opening {
    // Each row gives record 0 of home.kst (or none for no file), plus the active-file line, day
    // combo texts and boxes the dialog must show.
    const char* name;
    std::optional<ProfileRecord> header;  // record 0 of home.kst; none: no file
    std::string activeUser;
    std::string startingDay, endingDay;
    std::vector<std::string> boxes;
};

// Builds the message for a stored day out of range, naming which day.
std::string wrongDay(const char* which) {
    return std::string("Unexpected error, wrong ") + which +
           " day was loaded. Please try to close the \"Create Personal File\" screen and open it "
           "again. If the problem is still exist, home.kst is corrupted. You have to create a "
           "new one.";
}

ProfileRecord taggedWrong() {
    // The header is valid in every other field, so the wrong tag alone makes the dialog treat the
    // file as absent, with no box.
    ProfileRecord r = header("2024/03/01", "2024/04/01", 5, 20);
    r.tag = "[UserProfilf]";
    return r;
}

class DialogOpening : public ::testing::TestWithParam<Opening> {};

TEST_P(DialogOpening, ShowsTheActiveFilesPeriodOrWhyNot) {
    const Opening& c = GetParam();
    ProfileRig<PosixRoot> rig;
    if (c.header) {
        rig.store.putFile("home.kst", {*c.header});
    }
    // In these rows a starting day must be 1 to 28 and an ending day 1 to 31. A bad day shows
    // "corrupted file found" on the active line, puts 1 or 31 in its combo, and gets its own box,
    // the starting day's first. The rest of the line follows only while the ending day is good.
    rig.model.start();

    EXPECT_EQ(rig.model.activeFileLine(), c.activeUser);
    EXPECT_EQ(rig.model.startingDay().text, c.startingDay);
    EXPECT_EQ(rig.model.endingDay().text, c.endingDay);
    EXPECT_EQ(rig.boxTexts(), c.boxes);
    // Each box comes with one beep.
    EXPECT_EQ(rig.store.dialogs.beeps, static_cast<int>(c.boxes.size()));
    // The starting combo offers 28 days, and the ending combo ends at 31.
    EXPECT_EQ(rig.model.startingDay().items.size(), 28u);
    EXPECT_EQ(rig.model.endingDay().items.back(), "31");
    EXPECT_FALSE(rig.model.closed());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DialogOpening,
    ::testing::Values(Opening{"NoFile", std::nullopt, "Active User : none", "1", "31", {}},
                      Opening{"WrongTag", taggedWrong(), "Active User : none", "1", "31", {}},
                      Opening{"Valid",
                              header("2024/03/01", "2024/04/05", 5, 20),
                              "Active User : 5 to 20 - home -",
                              "5",
                              "20",
                              {}},
                      Opening{"StartingDayZero",
                              header("2024/03/01", "2024/04/01", 0, 20),
                              "Active User : corrupted file found to 20 - home -",
                              "1",
                              "20",
                              {wrongDay("Starting")}},
                      Opening{"EndingDay32",
                              header("2024/03/01", "2024/04/01", 5, 32),
                              "Active User : corrupted file found",
                              "5",
                              "31",
                              {wrongDay("Ending")}},
                      Opening{"BothWrong",
                              header("2024/03/01", "2024/04/01", 29, 0xFFFFFFFF),
                              "Active User : corrupted file found",
                              "1",
                              "31",
                              {wrongDay("Starting"), wrongDay("Ending")}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DialogOpening, InformationTextIsFiveLines) {
    ProfileRig<PosixRoot> rig;
    rig.model.start();
    EXPECT_EQ(rig.model.information(),
              "Kestro is a program to calculate time you spend on the internet with monthly "
              "record.\r\ne.g : 01 - 31 (current month)\r\n15 - 14 (to next month).\r\n10 - 20 "
              "(only from 10th to 20th in current month).\r\nRecording whole month starts from "
              "01, you need to input 31 on Ending day even if number of days of the month is "
              "28.");
}

// ---- Creating ------------------------------------------------------------------------------

struct Creation {
    // today goes on the rig clock; starting and ending are typed as text; header is the single
    // record expected on disk, and periodLine is the main window's line.
    LocalDateTime today;
    const char* starting;
    const char* ending;
    ProfileRecord header;
    std::string periodLine;
};

class Creating : public ::testing::TestWithParam<Creation> {};

TEST_P(Creating, WritesAFileHoldingOnlyTheHeaderAndShowsItsPeriod) {
    const Creation& c = GetParam();
    ProfileRig<PosixRoot> rig("");
    rig.store.clock.set(c.today);
    rig.model.start();
    // Days are entered before create, which then asks for the name through prompts.
    rig.model.enterDays(c.starting, c.ending);
    rig.prompts.names = {std::string("home")};

    rig.model.create(rig.prompts);

    // The new file holds only its header. Its first date is today and its second is the starting
    // day in the following month, across the year end for December. The period line pads days to
    // two digits.
    EXPECT_EQ(rig.store.recordsOf("home.kst"), std::vector<ProfileRecord>{c.header});
    EXPECT_TRUE(rig.model.closed());
    EXPECT_EQ(rig.storedName(), "home.kst");
    EXPECT_EQ(rig.engine.view().periodLine, c.periodLine);
    EXPECT_EQ(rig.engine.view().statusLine, "Created a new personal file.");
    EXPECT_TRUE(rig.engine.state().headerValid);
    // The next span goes to record 1, right after the header.
    EXPECT_EQ(rig.engine.state().spanRecord, 1);
    EXPECT_TRUE(rig.store.dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Periods, Creating,
                         ::testing::Values(Creation{{2024, 3, 20, 10, 0, 0},
                                                    "15",
                                                    "14",
                                                    header("2024/03/20", "2024/04/15", 15, 14),
                                                    "Active user : 15 to 14 - home - "},
                                           Creation{{2024, 12, 20, 10, 0, 0},
                                                    "5",
                                                    "4",
                                                    header("2024/12/20", "2025/01/05", 5, 4),
                                                    "Active user : 05 to 04 - home - "},
                                           Creation{{2024, 3, 31, 10, 0, 0},
                                                    "28",
                                                    "31",
                                                    header("2024/03/31", "2024/04/28", 28, 31),
                                                    "Active user : 28 to 31 - home - "},
                                           Creation{{2024, 3, 20, 10, 0, 0},
                                                    "07",
                                                    "8",
                                                    header("2024/03/20", "2024/04/07", 7, 8),
                                                    "Active user : 07 to 08 - home - "}));

// A pair of typed days and the one box it must produce.
struct Refusal {
    const char* starting;
    const char* ending;
    std::string message;
};

class RefusedDays : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedDays, AreToldBeforeTheNameIsAskedAndNothingChanges) {
    ProfileRig<PosixRoot> rig;
    rig.store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31)});
    const auto before = rig.store.bytesOf("home.kst");
    rig.model.start();
    rig.model.enterDays(GetParam().starting, GetParam().ending);
    rig.prompts.names = {std::string("home")};

    rig.model.create(rig.prompts);

    // Days are checked before the name prompt, so a refusal asks for no name, changes no file and
    // makes no backup folder.
    EXPECT_EQ(rig.boxTexts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(rig.store.dialogs.beeps, 1);
    EXPECT_TRUE(rig.prompts.queries.empty());
    EXPECT_FALSE(rig.model.closed());
    EXPECT_EQ(rig.store.bytesOf("home.kst"), before);
    EXPECT_FALSE(rig.store.disk.fs.folderExists(rig.store.path("home")));
}

// Days are compared as numbers, so "7" and "07" are the same day.
const std::string kSame = "Starting day and Ending day cannot be the same";
// The rows refuse starting days that are zero, above 28, not a number, negative or far too large.
const std::string kStartRange = "Starting day must be a whole number from 1 to 28.";
// Ending days beyond 31 are refused, and so are digits with a space before or after them: typed
// text is not trimmed.
const std::string kEndRange = "Ending day must be a whole number from 1 to 31.";

INSTANTIATE_TEST_SUITE_P(
    Days, RefusedDays,
    ::testing::Values(Refusal{"", "31", "Starting day or Ending day is empty"},
                      Refusal{"5", "", "Starting day or Ending day is empty"},
                      Refusal{"7", "7", kSame}, Refusal{"7", "07", kSame},
                      Refusal{"0", "20", kStartRange}, Refusal{"29", "30", kStartRange},
                      Refusal{"x", "3", kStartRange}, Refusal{"-5", "3", kStartRange},
                      Refusal{"4294967301", "3", kStartRange}, Refusal{"5", "32", kEndRange},
                      Refusal{"5", " 6", kEndRange}, Refusal{"5", "6 ", kEndRange}));

TEST(Creating, CancelledNameLeavesTheDialogOpenAndTheFileAsItWas) {
    ProfileRig<PosixRoot> rig;
    rig.store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31)});
    const auto before = rig.store.bytesOf("home.kst");
    rig.model.start();
    rig.model.enterDays("15", "14");

    rig.model.create(rig.prompts);  // no name typed: Cancel

    // The name was asked once; cancelling stops before any file is touched.
    EXPECT_EQ(rig.prompts.queries.size(), 1u);
    EXPECT_FALSE(rig.model.closed());
    EXPECT_EQ(rig.store.bytesOf("home.kst"), before);
    EXPECT_EQ(rig.storedName(), "home.kst");
}

TEST(Creating, AnExistingFileOfThatNameMovesIntoItsBackupsWithItsSpans) {
    ProfileRig<PosixRoot> rig;
    // The active file before creation: its header and one span.
    const std::vector<ProfileRecord> old{
        header("2024/03/01", "2024/04/01", 1, 31),
        span("2024/03/02, 10:00:00 am", "2024/03/02, 11:00:00 am", 60, 100, 200)};
    rig.store.putFile("home.kst", old);
    // home/1.kst already exists, so the moved file must take the next number.
    rig.store.putFile("home/1.kst", {header("2024/02/01", "2024/03/01", 1, 31)});
    rig.model.start();
    rig.model.enterDays("10", "20");
    rig.prompts.names = {std::string("home")};

    rig.model.create(rig.prompts);

    // The old file, span included, becomes home/2.kst. The new home.kst holds only a header dated
    // on the rig clock's day, with starting day 10 in the next month.
    EXPECT_EQ(rig.store.recordsOf("home/2.kst"), old);
    EXPECT_EQ(rig.store.recordsOf("home.kst"),
              std::vector<ProfileRecord>{header("2024/03/20", "2024/04/10", 10, 20)});
    EXPECT_TRUE(rig.store.dialogs.boxes.empty());
}

TEST(Creating, TheNextTickRecordsIntoTheNewFileWhileTheOldSpanKeepsItsLastSave) {
    ProfileRig<PosixRoot> rig;
    rig.store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31)});
    rig.startUp();
    rig.online();
    rig.tickOnce();  // the span opens in home.kst
    ASSERT_EQ(rig.store.recordsOf("home.kst").size(), 2u);
    // home.kst's bytes after the span opened; the tick after creation must leave them as they are.
    const auto homeBefore = rig.store.bytesOf("home.kst");

    rig.model.start();
    rig.model.enterDays("15", "14");
    rig.prompts.names = {std::string("work")};
    rig.model.create(rig.prompts);
    // After creation, the next tick opens its span in work.kst, right after the new header.
    rig.tickOnce();

    EXPECT_EQ(rig.store.bytesOf("home.kst"), homeBefore);
    const auto work = rig.store.recordsOf("work.kst");
    ASSERT_EQ(work.size(), 2u);
    EXPECT_EQ(work[0], header("2024/03/20", "2024/04/15", 15, 14));
    EXPECT_EQ(work[1].startStamp, "2024/03/20, 10:00:02 am");
}

TEST(Creating, ABackupThatFailsLeavesTheOldSpansUntouchedAndNothingIsSavedMeanwhile) {
    ProfileRig<MemoryRoot> rig;
    // More spans than home.kst holds: a span saved at home's next record would land on one.
    std::vector<ProfileRecord> work{header("2024/03/01", "2024/04/01", 1, 31)};
    // work.kst gets four spans behind its header, more than home.kst holds.
    for (int n = 0; n < 4; ++n) {
        work.push_back(span("2024/03/02, 10:00:00 am", "2024/03/02, 11:00:00 am", 60, 100, 200));
    }
    rig.store.putFile("work.kst", work);
    // home.kst has two zero-length spans, so the tick below opens a span at record 3.
    rig.store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31),
                                   span("2024/03/20, 09:00:00 am", "2024/03/20, 09:00:00 am", 0),
                                   span("2024/03/20, 09:30:00 am", "2024/03/20, 09:30:00 am", 0)});
    rig.startUp();
    rig.online();
    rig.tickOnce();  // a span open at record 3 of home.kst
    const auto homeBefore = rig.store.bytesOf("home.kst");
    // Returns true, refusing the rename, for any rename from a path ending in /work.kst, which is
    // the move of work.kst into its backups; other renames go through.
    rig.store.disk.fs.refuseRename = [](const std::string& from, const std::string&) {
        return from.ends_with("/work.kst");
    };
    // The backup's error box is open while the timers go on.
    rig.store.dialogs.whileOpen = [&] { rig.tickOnce(); };
    rig.model.start();
    rig.model.enterDays("15", "14");
    rig.prompts.names = {std::string("work")};

    rig.model.create(rig.prompts);

    // The failed backup leaves work.kst whole, and the ticks that ran while the box was open wrote
    // nothing into either file.
    EXPECT_EQ(rig.store.recordsOf("work.kst"), work);
    EXPECT_EQ(rig.store.bytesOf("home.kst"), homeBefore);
    ASSERT_EQ(rig.store.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(rig.store.dialogs.boxes[0].text.starts_with("Failing to move the personal file"));
    // The window reports the failure and no longer shows an active user; meanwhile the stored name
    // already points to work.kst and the dialog closes.
    EXPECT_EQ(rig.engine.view().statusLine, "Failing to create a new personal file.");
    EXPECT_EQ(rig.engine.view().periodLine.find("Active user"), std::string::npos);
    EXPECT_EQ(rig.storedName(), "work.kst");
    EXPECT_TRUE(rig.model.closed());
}

// ---- Loading -------------------------------------------------------------------------------

TEST(Loading, IsRefusedBeforeTheFileDialogWhileTheActiveFileExists) {
    ProfileRig<PosixRoot> rig;
    rig.store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31)});
    rig.store.putFile("old.kst", {header("2024/02/01", "2024/03/01", 1, 31)});
    rig.prompts.chosenFile = rig.store.path("old.kst");

    // With home.kst on disk, load refuses before the file dialog opens.
    rig.model.load(rig.prompts);

    EXPECT_EQ(rig.boxTexts(),
              std::vector<std::string>{"Personal file is using. Changing name is not allowed."});
    EXPECT_TRUE(rig.prompts.openedIn.empty());
    EXPECT_FALSE(rig.model.closed());
    EXPECT_EQ(rig.storedName(), "home.kst");
}

struct BadChoice {
    const char* name;
    std::string chosen;   // relative to the program folder, or absolute when it starts with "/"
    std::string message;  // "{path}": the program folder + chosen
};

class RefusedLoad : public ::testing::TestWithParam<BadChoice> {};

TEST_P(RefusedLoad, TellsWhyAndKeepsTheNames) {
    ProfileRig<PosixRoot> rig;  // home.kst named in the settings, but missing
    rig.store.putFile("notes.txt", {header("2024/02/01", "2024/03/01", 1, 31)});
    rig.store.putFile("sub/old.kst", {header("2024/02/01", "2024/03/01", 1, 31)});
    rig.store.putFile(".kst", {header("2024/02/01", "2024/03/01", 1, 31)});
    const BadChoice& c = GetParam();
    const std::string path = c.chosen.starts_with("/") ? c.chosen : rig.store.path(c.chosen);
    rig.prompts.chosenFile = path;
    std::string message = c.message;
    // Puts the full path in place of the six characters of "{path}".
    if (const auto at = message.find("{path}"); at != std::string::npos) {
        message.replace(at, 6, path);
    }

    rig.model.load(rig.prompts);

    // The file dialog opens in the program folder; its argument joins the folder, the filter text
    // and the pattern with "|".
    EXPECT_EQ(rig.prompts.openedIn,
              std::vector<std::string>{rig.store.disk.root + "|Personal File(*.kst)|*.kst"});
    EXPECT_EQ(rig.boxTexts(), std::vector<std::string>{message});
    EXPECT_EQ(rig.store.dialogs.beeps, 1);
    EXPECT_FALSE(rig.model.closed());
    EXPECT_EQ(rig.store.location.personalFileName, "home.kst");
    EXPECT_EQ(rig.storedName(), "home.kst");
}

// In these rows, a file in a subfolder or outside the program folder breaks the path rule. A file
// not ending in .kst is the wrong type, a missing one is named in full, and ".kst" leaves an empty
// account name.
const std::string kInvalidPath = "Invalid path found. Only accept file in application directory.";

INSTANTIATE_TEST_SUITE_P(
    Choices, RefusedLoad,
    ::testing::Values(BadChoice{"OtherFolder", "sub/old.kst", kInvalidPath},
                      BadChoice{"ParentFolder", "/tmp/old.kst", kInvalidPath},
                      BadChoice{"WrongExtension", "notes.txt", "Invalid file type found."},
                      BadChoice{"Missing", "gone.kst", "File not found. Filename : {path}"},
                      BadChoice{"NoAccountName", ".kst", "Empty string found."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Loading, AnOpenFailureOtherThanMissingShowsItsReason) {
    ProfileRig<MemoryRoot> rig("");
    rig.store.putFile("old.kst", {header("2024/02/01", "2024/03/01", 1, 31)});
    // Opening old.kst fails with an access-denied status, and the box quotes that status's text
    // after "Error # ".
    rig.store.disk.fs.openFailures[rig.store.path("old.kst")] =
        FsStatus::failure(FsErrorKind::AccessDenied, "Access denied");
    rig.prompts.chosenFile = rig.store.path("old.kst");

    rig.model.load(rig.prompts);

    EXPECT_EQ(rig.boxTexts(),
              std::vector<std::string>{"Error occurred. Failing to open " +
                                       rig.store.path("old.kst") + ".\r\nError # Access denied"});
    EXPECT_FALSE(rig.model.closed());
}

TEST(Loading, CancelledFileDialogChangesNothingSilently) {
    ProfileRig<PosixRoot> rig("");
    rig.model.load(rig.prompts);
    // The file dialog opened once; cancelling it shows no box and stores no name.
    EXPECT_EQ(rig.prompts.openedIn.size(), 1u);
    EXPECT_TRUE(rig.store.dialogs.boxes.empty());
    EXPECT_FALSE(rig.model.closed());
    EXPECT_EQ(rig.storedName(), "");
}

TEST(Loading, AFileOfTheProgramFolderBecomesTheActiveOneAndTheTickWritesIntoIt) {
    // home.kst named but missing; the chosen file differs by more than letter case, so the
    // test holds on a disk that does not tell letter case apart.
    ProfileRig<PosixRoot> rig;
    rig.store.putFile("WORK.KST", {header("2024/03/01", "2024/04/01", 1, 31),
                                   span("2024/03/02, 10:00:00 am", "2024/03/02, 10:10:00 am", 10)});
    rig.startUp();
    rig.prompts.chosenFile = rig.store.path("WORK.KST");

    rig.model.load(rig.prompts);

    EXPECT_TRUE(rig.model.closed());
    // The names come from the chosen file: the account name is the file name without its
    // extension, and the backup folder follows from the account name.
    EXPECT_EQ(rig.store.location.personalFileName, "WORK.KST");
    EXPECT_EQ(rig.store.location.accountName, "WORK");
    EXPECT_EQ(rig.store.location.backupFolderName, "WORK/");
    EXPECT_EQ(rig.storedName(), "WORK.KST");
    EXPECT_EQ(rig.engine.view().statusLine, "Used previous personal file.");
    // A loaded file shows "Period : from" with padded days, not the "Active user" line that a
    // created file shows.
    EXPECT_EQ(rig.engine.view().periodLine, "Period : from 01 to 31 - WORK -");
    ASSERT_EQ(rig.store.dialogs.boxes.size(), 1u);
    // The success box is not an error and makes no beep.
    EXPECT_FALSE(rig.store.dialogs.boxes[0].error);
    EXPECT_EQ(rig.store.dialogs.boxes[0].text, "Completed to load previous personal file.");
    EXPECT_EQ(rig.store.dialogs.beeps, 0);

    rig.online();
    rig.tickOnce();
    const auto records = rig.store.recordsOf("WORK.KST");
    ASSERT_EQ(records.size(), 3u);
    // The next tick appends a span after the file's existing one, as record 2.
    EXPECT_EQ(records[2].startStamp, "2024/03/20, 10:00:01 am");
}

}  // namespace
}  // namespace kestro::test
