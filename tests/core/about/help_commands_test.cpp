/*
 * Tests HelpCommands over a real temporary program folder, a fake shell whose answer each case
 * sets, and a dialogs recorder that counts beeps and keeps message boxes. The first test runs each
 * command against each shell answer and finds a beep and an error box only where no program is set
 * up for the document. The second finds that a missing help file or an empty address stops before
 * the shell with one information box. The third checks the about-box texts.
 */
#include "core/about/help_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_shell.h"
#include "platform/native_file_system.h"
#include "recording_dialogs.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

constexpr const char* kHomePage = "https://kestro.example/";
constexpr const char* kMail = "help@kestro.example";

// Members are built in declaration order, so the folder, file system, shell and dialogs exist
// before commands is built over them.
struct HelpEnv {
    TempFolder folder;
    platform::NativeFileSystem fs;
    FakeShell shell;
    RecordingDialogs dialogs;
    // The program folder is passed with a trailing separator; the help file is looked up there.
    HelpCommands commands{fs, shell, dialogs, folder.text() + fs.separator()};

    std::string helpFile() const { return folder.file("Kestro.htm"); }
};

enum class Command { Help, HomePage, MailLink, HomePageLink };

struct Row {
    const char* name;
    Command command;
    ShellAnswer answer;
    const char* document;  // handed to the shell; the help file when empty
    const char* error;     // the error box after a beep, or none
};

// The mail and home-page links use fixed constants, so the document the shell should receive is
// known in advance.
void run(HelpEnv& env, Command command) {
    switch (command) {
        case Command::Help:
            env.commands.openHelp();
            break;
        case Command::HomePage:
            env.commands.openHomePage();
            break;
        case Command::MailLink:
            env.commands.mailTo(kMail);
            break;
        case Command::HomePageLink:
            env.commands.browseTo(kHomePage);
            break;
    }
}

TEST(HelpCommands, OnlyADocumentWithoutItsProgramIsToldInAnErrorBox) {
    const char* helpFailed =
        "Failing to open the help file, because no program is set up to show files of this "
        "kind.";
    const char* browserFailed = "Failing to open a web browser for the home page.";
    // Opened, Failed and FileNotFound give neither beep nor box; only NoAssociation does, with a
    // text that depends on the command. For example, "home page, no browser" expects the home-page
    // address handed to the shell and browserFailed in the box.
    const Row rows[] = {
        {"help opened", Command::Help, ShellAnswer::Opened, "", nullptr},
        {"help without a viewer", Command::Help, ShellAnswer::NoAssociation, "", helpFailed},
        {"help, opener failed", Command::Help, ShellAnswer::Failed, "", nullptr},
        {"help gone meanwhile", Command::Help, ShellAnswer::FileNotFound, "", nullptr},
        {"home page", Command::HomePage, ShellAnswer::Opened, kHomePage, nullptr},
        {"home page, no browser", Command::HomePage, ShellAnswer::NoAssociation, kHomePage,
         browserFailed},
        {"home page, opener failed", Command::HomePage, ShellAnswer::Failed, kHomePage, nullptr},
        {"mail link", Command::MailLink, ShellAnswer::Opened, "mailto:help@kestro.example",
         nullptr},
        {"mail link, no mail program", Command::MailLink, ShellAnswer::NoAssociation,
         "mailto:help@kestro.example", "Failing to open e-mail client application."},
        {"home-page link", Command::HomePageLink, ShellAnswer::Opened, kHomePage, nullptr},
        {"home-page link, no browser", Command::HomePageLink, ShellAnswer::NoAssociation, kHomePage,
         "Failing to open browser and connect to internet."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh environment for each row, so the beep count and the box list start empty.
        HelpEnv env;
        // The help file is written so that openHelp gets past its existence check and reaches the
        // shell.
        writeFile(env.helpFile(), "<html></html>");
        // Each answer carries the reason "reason"; the exact texts expected below show that it
        // never appears in a box.
        env.shell.result = {row.answer, "reason"};

        run(env, row.command);

        // An empty document stands for the help file's full path, known only once the temporary
        // folder exists.
        const std::string document = *row.document ? row.document : env.helpFile();
        // Exactly one document reaches the shell, whatever the shell answers.
        EXPECT_EQ(env.shell.opened, std::vector<std::string>{document});
        if (row.error == nullptr) {
            EXPECT_EQ(env.dialogs.beeps, 0);
            EXPECT_TRUE(env.dialogs.boxes.empty());
        } else {
            EXPECT_EQ(env.dialogs.beeps, 1);
            ASSERT_EQ(env.dialogs.boxes.size(), 1u);
            EXPECT_TRUE(env.dialogs.boxes[0].error);
            EXPECT_EQ(env.dialogs.boxes[0].text, row.error);
        }
    }
}

TEST(HelpCommands, NothingStartsWithoutAHelpFileOrAnAddress) {
    struct Missing {
        const char* name;
        std::function<void(HelpCommands&)> command;
        const char* information;
    };
    // Each row stops before the shell is asked for anything.
    const Missing rows[] = {
        {"help file deleted", [](HelpCommands& c) { c.openHelp(); }, "Help file not found."},
        {"empty mail address", [](HelpCommands& c) { c.mailTo(""); }, "Invalid e-mail address."},
        {"empty home-page address", [](HelpCommands& c) { c.browseTo(""); }, "Invalid URL."},
    };
    for (const Missing& row : rows) {
        SCOPED_TRACE(row.name);
        HelpEnv env;  // no help file in the program folder

        row.command(env.commands);

        EXPECT_TRUE(env.shell.opened.empty());
        EXPECT_EQ(env.dialogs.beeps, 1);
        ASSERT_EQ(env.dialogs.boxes.size(), 1u);
        // Information box rather than error box, still after a single beep.
        EXPECT_FALSE(env.dialogs.boxes[0].error);
        EXPECT_EQ(env.dialogs.boxes[0].text, row.information);
    }
}

TEST(HelpCommands, TheAboutBoxBeepsAndShowsTheProgramAndTheMaker) {
    HelpEnv env;
    // Asking for the texts beeps once by itself. The caption is the name and version followed by "
    // - About", and nothing is opened.
    const AboutBoxTexts texts = env.commands.aboutBoxTexts();
    EXPECT_EQ(env.dialogs.beeps, 1);
    EXPECT_EQ(texts.caption, texts.programNameVersion + " - About");
    EXPECT_EQ(texts.programNameVersion, "Qor Kestro v3.2.0");
    EXPECT_EQ(texts.email, kMail);
    EXPECT_EQ(texts.homePage, kHomePage);
    EXPECT_TRUE(env.shell.opened.empty());
}

}  // namespace
}  // namespace kestro::test
