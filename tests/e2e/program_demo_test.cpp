// The demo run in the user's session: beside a copy the user runs, each with a lock of its own,
// and on a Wayland desktop (sway, headless), whose display it reaches through the session's
// runtime folder.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "wayland_desktop.h"

namespace kestro::test {
namespace {

const QString kProgram = QStringLiteral(KESTRO_PROGRAM);

std::vector<std::string> lockFiles(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".lock") {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Another process holds the file's lock.
bool heldByAnother(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool oneHeldLockIn(const std::string& folder) {
    const std::vector<std::string> locks = lockFiles(folder);
    return locks.size() == 1 && heldByAnother(locks.front());
}

// The demo's folder, from the line it prints at start; empty until then.
std::string demoFolder(Child& demo) {
    static const QString kLine = QStringLiteral("zuraravid: demo run, files in ");
    const QString text = demo.output();
    const qsizetype at = text.indexOf(kLine);
    const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
    if (at < 0 || end < 0) {
        return {};
    }
    return text.mid(at + kLine.size(), end - at - kLine.size()).toStdString();
}

// The demo leaves its folder for the user to look at; the test takes it away.
struct DemoFolderRemoval {
    ~DemoFolderRemoval() {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    std::string folder;
};

TEST(DemoRun, RunsBesideTheUsersCopyEachWithALockOfItsOwn) {
    TempFolder home;
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"run", "config", "data"}) {
        std::filesystem::create_directories(home.file(folder));
        std::filesystem::permissions(home.file(folder), std::filesystem::perms::owner_all);
    }
    session.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(home.file("run")));
    session.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.file("config")));
    session.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.file("data")));
    session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    Child users(kProgram, {}, session);
    ASSERT_TRUE(waitUntil([&] { return oneHeldLockIn(home.file("run")); }, kStartMs))
        << users.output().toStdString();
    Child demo(kProgram, {QStringLiteral("--demo")}, session);
    DemoFolderRemoval removal;
    ASSERT_TRUE(waitUntil([&] { return !demoFolder(demo).empty(); }, kStartMs))
        << demo.output().toStdString();
    removal.folder = demoFolder(demo);

    EXPECT_TRUE(waitUntil([&] { return oneHeldLockIn(removal.folder + "/lock"); }, kStartMs))
        << "the demo holds no lock of its own\n"
        << demo.output().toStdString();
    EXPECT_EQ(lockFiles(home.file("run")).size(), 1u) << "the demo's lock joined the user's";
    EXPECT_FALSE(std::filesystem::exists(removal.folder + "/run"));
    EXPECT_TRUE(users.running()) << users.output().toStdString();
    EXPECT_TRUE(demo.running()) << demo.output().toStdString();
}

// --- On a Wayland desktop ---------------------------------------------------------------

// The demo reaches the desktop's display through the session's runtime folder: its window shows
// on the compositor and it keeps running.
TEST(DemoOnWayland, ShowsItsWindowOnTheDesktop) {
    if (const std::string missing = WaylandDesktop::missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.start(false)) << desktop.compositorOutput().toStdString();

    Child demo(QStringLiteral("setpriv"),
               asUser(desktop.onDisplay() + QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")},
                      kProgram, {QStringLiteral("--demo")}));
    DemoFolderRemoval removal;
    const bool shown = waitUntil(
        [&] { return desktop.windows().contains(QStringLiteral(KESTRO_APP_ID)); }, kStartMs);
    removal.folder = demoFolder(demo);
    EXPECT_TRUE(shown) << "no window of the demo on the compositor\n"
                       << demo.output().toStdString();
    EXPECT_TRUE(demo.running()) << demo.output().toStdString();
}

}  // namespace
}  // namespace kestro::test
