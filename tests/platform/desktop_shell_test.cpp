// The shell on a private desktop: an XDG tree in a temporary folder with one desktop entry
// whose program writes what it was given into a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "desktop_wait.h"
#include "fake_shell.h"
#include "platform/linux/desktop/qt_shell.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

// XDG folders, display and desktop chosen so that the freedesktop.org tools see only the
// associations written here.
class PrivateDesktop {
  public:
    // The handler writes its first argument to received.part and then renames it to received, so a
    // waiter never sees a half-written file. owner_all makes it executable, and the entry passes
    // the document as %u for both a file type and a URL scheme.
    PrivateDesktop() {
        for (const char* sub : {"/config", "/data/applications", "/system"}) {
            std::filesystem::create_directories(root_.path().string() + sub);
        }
        const std::string handler = root_.path().string() + "/handler.sh";
        writeFile(handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + received() + ".part'\nmv '" +
                               received() + ".part' '" + received() + "'\n");
        std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
        writeFile(root_.path().string() + "/data/applications/kestro-handler.desktop",
                  "[Desktop Entry]\nType=Application\nName=Kestro test handler\nExec=" + handler +
                      " %u\nMimeType=text/plain;x-scheme-handler/kestro-test;\n");
    }

    // Rewrites mimeapps.list with a default only for the known types found in `types`;
    // "text/plain" alone leaves the kestro-test scheme with no handler.
    void associate(const std::string& types) {
        std::string list = "[Default Applications]\n";
        for (const std::string& type :
             {std::string("text/plain"), std::string("x-scheme-handler/kestro-test")}) {
            if (types.find(type) != std::string::npos) {
                list += type + "=kestro-handler.desktop\n";
            }
        }
        writeFile(root_.path().string() + "/config/mimeapps.list", list);
    }

    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = root_.path().string() + "/" + name;
        writeFile(path, content);
        return path;
    }

    std::string received() const { return root_.path().string() + "/received"; }
    std::string root() const { return root_.path().string(); }

  private:
    // Members initialize in declaration order: root_ first, then the paths built from it, then the
    // ScopedEnv members that take those paths' c_str.
    TempFolder root_;
    const std::string config_ = root_.path().string() + "/config";
    const std::string data_ = root_.path().string() + "/data";
    const std::string system_ = root_.path().string() + "/system";
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.c_str()};
    ScopedEnv configDirs_{"XDG_CONFIG_DIRS", system_.c_str()};
    ScopedEnv dataHome_{"XDG_DATA_HOME", data_.c_str()};
    ScopedEnv dataDirs_{"XDG_DATA_DIRS", system_.c_str()};
    ScopedEnv display_{"DISPLAY", ":kestro-test"};  // xdg-open uses desktop entries only then
    ScopedEnv desktop_{"XDG_CURRENT_DESKTOP", nullptr};
    ScopedEnv session_{"DESKTOP_SESSION", nullptr};
    ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestro-bus"};
    ScopedEnv browser_{"BROWSER", nullptr};
};

// desktop_ is built before shell_, so the environment is already set when shell_ is constructed.
class QtShellOnPrivateDesktop : public testing::Test {
  protected:
    PrivateDesktop desktop_;
    QtShell shell_;
};

// received is removed before each document so that the wait sees only the handler's answer to this
// open, which must be the document string exactly.
TEST_F(QtShellOnPrivateDesktop, HandsDocumentsToTheirAssociatedProgram) {
    desktop_.associate("text/plain x-scheme-handler/kestro-test");
    const std::string help = desktop_.file("help.txt", "Help text.\n");
    for (const std::string& document : {help, std::string("kestro-test:hello")}) {
        SCOPED_TRACE(document);
        std::filesystem::remove(desktop_.received());
        const ShellResult result = shell_.open(document);
        EXPECT_EQ(result.answer, ShellAnswer::Opened) << result.error;
        EXPECT_EQ(result.error, "");
        EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(desktop_.received()); }, 10000));
        EXPECT_EQ(readFile(desktop_.received()), document);
    }
}

// The name serves as the test name and is what PrintTo shows.
struct Unopened {
    const char* name;
    std::string document;  // $ROOT stands for the private desktop's folder
    ShellAnswer answer;
};

// Lets gtest print a row by its name alone in failure messages.
void PrintTo(const Unopened& row, std::ostream* out) {
    *out << row.name;
}

class QtShellAnswers : public QtShellOnPrivateDesktop,
                       public testing::WithParamInterface<Unopened> {};

TEST_P(QtShellAnswers, WithoutStartingAnything) {
    desktop_.associate("text/plain");
    desktop_.file("notes.txt", "Notes.\n");
    desktop_.file("picture.png", "\x89PNG\r\n\x1a\n");
    std::string document = GetParam().document;
    // 5 is the length of "$ROOT", which is replaced by the private folder's path.
    if (document.starts_with("$ROOT")) {
        document.replace(0, 5, desktop_.root());
    }
    const ShellResult result = shell_.open(document);
    EXPECT_EQ(result.answer, GetParam().answer);
    EXPECT_NE(result.error, "");
    // Events run for 300 ms so that a wrongly started handler would have time to write received.
    runEventsFor(300);
    EXPECT_FALSE(std::filesystem::exists(desktop_.received())) << "the handler was started";
}

INSTANTIATE_TEST_SUITE_P(
    Documents, QtShellAnswers,
    testing::Values(
        Unopened{"MissingFile", "$ROOT/missing.txt", ShellAnswer::FileNotFound},
        Unopened{"MissingFileUrl", "file://$ROOT/missing.txt", ShellAnswer::FileNotFound},
        Unopened{"FileOfAnUnassociatedType", "$ROOT/picture.png", ShellAnswer::NoAssociation},
        Unopened{"SchemeWithoutHandler", "kestro-nothing:abc", ShellAnswer::NoAssociation},
        Unopened{"MailWithoutMailProgram", "mailto:someone@example.org",
                 ShellAnswer::NoAssociation}),
    [](const auto& row) { return std::string(row.param.name); });

// PATH holds only the empty system folder, so no desktop tools are found: the associated, existing
// notes file gives NoAssociation, while a missing file still gives FileNotFound.
TEST_F(QtShellOnPrivateDesktop, AnswersNoAssociationWithoutTheDesktopTools) {
    desktop_.associate("text/plain");
    const std::string notes = desktop_.file("notes.txt", "Notes.\n");
    const std::string emptyPath = desktop_.root() + "/system";
    ScopedEnv path("PATH", emptyPath.c_str());
    EXPECT_EQ(shell_.open(notes).answer, ShellAnswer::NoAssociation);
    EXPECT_EQ(shell_.open(desktop_.root() + "/missing.txt").answer, ShellAnswer::FileNotFound);
}

// The fake keeps the documents asked for and gives the answer set for it.
TEST(FakeShell, RecordsDocumentsAndGivesTheSetAnswer) {
    // With no result set, the fake answers Opened, and it keeps the documents in the order they
    // were asked for.
    FakeShell shell;
    EXPECT_EQ(shell.open("help.txt").answer, ShellAnswer::Opened);
    shell.result = {ShellAnswer::NoAssociation, "No program."};
    EXPECT_EQ(shell.open("mailto:a@b").answer, ShellAnswer::NoAssociation);
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"help.txt", "mailto:a@b"}));
}

}  // namespace
}  // namespace kestro::test
