// The demo run in the user's session: beside a copy the user runs, each with a lock of its own,
// and on a Wayland desktop (sway, headless), whose display it reaches through the session's
// runtime folder.

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kestro::test {
namespace {

const QString kProgram = QStringLiteral(KESTRO_PROGRAM);
constexpr int kStartMs = 30000;  // a cold start on a busy machine

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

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

// A process of the test, ended (SIGTERM, then SIGKILL) when the test ends.
class Child {
  public:
    Child(const QString& program, const QStringList& arguments,
          const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        process_.waitForStarted(10000);
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // No event loop runs here: the wait notices an end that has happened.
    bool running() { return process_.state() == QProcess::Running && !process_.waitForFinished(0); }
    QString output() {
        process_.waitForReadyRead(0);
        output_ += QString::fromLocal8Bit(process_.readAll());
        if (process_.state() == QProcess::NotRunning) {
            return output_ + QStringLiteral("\n(ended: exit code %1, %2)")
                                 .arg(process_.exitCode())
                                 .arg(process_.exitStatus() == QProcess::NormalExit
                                          ? QStringLiteral("normal exit")
                                          : QStringLiteral("crashed"));
        }
        return output_;
    }
    // The demo's folder, from the line it prints at start; empty until then.
    std::string demoFolder() {
        static const QString kLine = QStringLiteral("zuraravid: demo run, files in ");
        const QString text = output();
        const qsizetype at = text.indexOf(kLine);
        const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        if (at < 0 || end < 0) {
            return {};
        }
        return text.mid(at + kLine.size(), end - at - kLine.size()).toStdString();
    }

  private:
    QProcess process_;
    QString output_;
};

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
    ASSERT_TRUE(waitUntil([&] { return !demo.demoFolder().empty(); }, kStartMs))
        << demo.output().toStdString();
    removal.folder = demo.demoFolder();

    EXPECT_TRUE(waitUntil([&] { return oneHeldLockIn(removal.folder + "/lock"); }, kStartMs))
        << "the demo holds no lock of its own\n"
        << demo.output().toStdString();
    EXPECT_EQ(lockFiles(home.file("run")).size(), 1u) << "the demo's lock joined the user's";
    EXPECT_FALSE(std::filesystem::exists(removal.folder + "/run"));
    EXPECT_TRUE(users.running()) << users.output().toStdString();
    EXPECT_TRUE(demo.running()) << demo.output().toStdString();
}

// --- On a Wayland desktop ---------------------------------------------------------------

const char* const kUser = "nobody";  // a desktop is a user's, never root's

QString waylandPlugin() {
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) +
           QStringLiteral("/platforms/libqwayland-generic.so");
}

// The command line that runs `program` as kUser with exactly `variables` set.
QStringList asUser(const QStringList& variables, const QString& program,
                   const QStringList& arguments) {
    QStringList command{QStringLiteral("--reuid=") + kUser, QStringLiteral("--regid=nogroup"),
                        QStringLiteral("--clear-groups"), QStringLiteral("env"),
                        QStringLiteral("-i")};
    return command + variables + QStringList{program} + arguments;
}

class DemoOnWayland : public testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "runs the compositor and the program as the user " << kUser
                         << ", which needs root";
        }
        sway_ = QStandardPaths::findExecutable(QStringLiteral("sway"));
        if (sway_.isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("swaymsg")).isEmpty()) {
            GTEST_SKIP() << "sway is not installed";
        }
        if (!QFile::exists(waylandPlugin())) {
            GTEST_SKIP() << "Qt's Wayland platform (qt6-wayland) is not installed";
        }
        const passwd* user = ::getpwnam(kUser);
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(::chown(runtime_.text().c_str(), user->pw_uid, user->pw_gid), 0);
        std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all);
        writeFile(runtime_.file("sway.conf"), "");
    }

    QStringList session() const {
        const QString runtime = QString::fromStdString(runtime_.text());
        return {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("HOME=") + runtime,
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime};
    }

    // The compositor's display socket, once it listens.
    QString display() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_.path(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock") {
                return QString::fromStdString(name);
            }
        }
        return {};
    }

    QString ipcSocket() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_.path(), error)) {
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
                return QString::fromStdString(entry.path().string());
            }
        }
        return {};
    }

    // The compositor's tree of windows as JSON.
    QString windows() const {
        QProcess query;
        query.start(QStringLiteral("setpriv"),
                    asUser(session(), QStringLiteral("swaymsg"),
                           {QStringLiteral("-s"), ipcSocket(), QStringLiteral("-t"),
                            QStringLiteral("get_tree"), QStringLiteral("-r")}));
        query.waitForFinished(10000);
        return QString::fromUtf8(query.readAllStandardOutput());
    }

    TempFolder runtime_;  // the session's runtime folder, kUser's own
    QString sway_;
};

// The demo reaches the desktop's display through the session's runtime folder: its window shows
// on the compositor and it keeps running.
TEST_F(DemoOnWayland, ShowsItsWindowOnTheDesktop) {
    Child compositor(
        QStringLiteral("setpriv"),
        asUser(session() + QStringList{QStringLiteral("WLR_BACKENDS=headless"),
                                       QStringLiteral("WLR_RENDERER=pixman"),
                                       QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1")},
               sway_, {QStringLiteral("-c"), QString::fromStdString(runtime_.file("sway.conf"))}),
        QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(waitUntil([&] { return !display().isEmpty() && !ipcSocket().isEmpty(); }, kStartMs))
        << compositor.output().toStdString();

    Child demo(QStringLiteral("setpriv"),
               asUser(session() + QStringList{QStringLiteral("WAYLAND_DISPLAY=") + display(),
                                              QStringLiteral("QT_QPA_PLATFORM=wayland")},
                      kProgram, {QStringLiteral("--demo")}),
               QProcessEnvironment::systemEnvironment());
    DemoFolderRemoval removal;
    const bool shown =
        waitUntil([&] { return windows().contains(QStringLiteral(KESTRO_APP_ID)); }, kStartMs);
    removal.folder = demo.demoFolder();
    EXPECT_TRUE(shown) << "no window of the demo on the compositor\n"
                       << demo.output().toStdString();
    EXPECT_TRUE(demo.running()) << demo.output().toStdString();
}

}  // namespace
}  // namespace kestro::test
