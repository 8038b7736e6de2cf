// The usage per application recorded into real SQLite files beside real personal files, from a
// scripted look at the connections: writes at most once a minute and when told, the period's
// file carried along when the personal file goes into the backups, and forgetting.

#include "core/apps/app_usage_recorder.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/apps/app_usage_carrier.h"
#include "core/apps/app_usage_file.h"
#include "core/store/backups.h"
#include "fake_clock.h"
#include "platform/native_file_system.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "recording_dialogs.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

using Rows = std::vector<AppDayUsage>;
constexpr std::int64_t kMarch20 = 19802;  // 2024/03/20

class ScriptedSockets final : public SocketUsageSource {
  public:
    bool sample(SocketSample& sample) override {
        sample = next;
        return true;
    }
    // One connection of `application` that has received `received` bytes so far.
    void connection(std::uint64_t cookie, std::uint64_t received, const std::string& application) {
        next.open = {{.cookie = cookie,
                      .received = received,
                      .sent = 0,
                      .scope = PeerScope::Internet,
                      .application = application}};
    }
    SocketSample next;
};

class SilentView final : public StoreView {
  public:
    void setStatusLine(const std::string&) override {}
    void setPeriodLine(const std::string&) override {}
    void setFilePointerText(const std::string&) override {}
    void refreshFileList(const std::string&) override {}
};

Rows rowsIn(const std::string& path) {
    sqlite::SqliteAppUsageStore reader(path, sqlite::OpenMode::ReadOnly);
    return reader.isOpen() ? reader.read() : Rows{};
}

AppDayUsage usage(std::int64_t day, const std::string& application, std::uint64_t down) {
    return {{day, application}, {down, 0, 0, 0}};
}

class AppUsageRecording : public ::testing::Test {
  protected:
    static std::unique_ptr<AppUsageStore> openStore(const std::string& path) {
        auto store =
            std::make_unique<sqlite::SqliteAppUsageStore>(path, sqlite::OpenMode::ReadWrite);
        return store->isOpen() ? std::move(store) : nullptr;
    }

    TempFolder folder_;
    platform::NativeFileSystem disk_;
    FakeClock clock_{{2024, 3, 20, 10, 0, 5}};
    ScriptedSockets sockets_;
    AppUsageRecorder recorder_{sockets_, clock_, openStore};
    // The recorder of the program started again on the same files.
    AppUsageRecorder restarted_{sockets_, clock_, openStore};
    std::string personalFile_ = folder_.file("home.kst");
    std::string usageFile_ = appUsageFileOf(personalFile_);
};

TEST_F(AppUsageRecording, LooksWithinAMinuteAreWrittenOnceTheMinuteHasPassed) {
    sockets_.connection(1, 100, "web");
    recorder_.look(personalFile_);
    clock_.advanceSeconds(50);
    sockets_.connection(1, 300, "web");
    recorder_.look(personalFile_);
    EXPECT_EQ(rowsIn(usageFile_), Rows{}) << "nothing is written within the first minute";
    clock_.advanceSeconds(10);  // 10:01:05
    sockets_.connection(1, 350, "web");
    recorder_.look(personalFile_);
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 350)}));
    clock_.advanceSeconds(30);
    sockets_.connection(1, 400, "web");
    recorder_.look(personalFile_);
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 350)})) << "the same minute";
    recorder_.write(personalFile_);  // the span ended
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 400)}));
}

TEST_F(AppUsageRecording, PeriodsFileGoesWithItsPersonalFileIntoTheBackups) {
    ProfileLocation location =
        ProfileLocation::forPersonalFile(folder_.text() + "/", '/', "home.kst");
    AppUsageCarrier carrier(disk_, &recorder_);
    RecordingDialogs dialogs;
    SilentView view;
    Backups backups(StoreContext{carrier, clock_, dialogs, view, location});
    test::writeFile(location.activeFile(), std::string(104, 'x'));

    sockets_.connection(1, 100, "web");
    recorder_.look(location.activeFile());
    recorder_.write(location.activeFile());
    sockets_.connection(1, 160, "web");
    recorder_.look(location.activeFile());  // counted, not yet written at the rollover

    ASSERT_EQ(backups.moveActiveFileToBackups(true), BackupResult::Moved);
    const std::string backup = appUsageFileOf(location.backupFile(1));
    EXPECT_EQ(rowsIn(backup), (Rows{usage(kMarch20, "web", 160)}));
    EXPECT_FALSE(std::filesystem::exists(usageFile_));
    EXPECT_FALSE(std::filesystem::exists(usageFile_ + "-wal"));

    // The new period starts a file of its own.
    sockets_.connection(1, 170, "web");
    recorder_.look(location.activeFile());
    recorder_.write(location.activeFile());
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 10)}));
    EXPECT_EQ(rowsIn(backup), (Rows{usage(kMarch20, "web", 160)}));
}

TEST_F(AppUsageRecording, ForgetEmptiesThePeriodAndDropsWhatWasCounted) {
    sockets_.connection(1, 100, "web");
    recorder_.look(personalFile_);
    recorder_.write(personalFile_);
    sockets_.connection(1, 150, "web");
    recorder_.look(personalFile_);
    ASSERT_TRUE(recorder_.forget(personalFile_));
    recorder_.write(personalFile_);
    EXPECT_EQ(rowsIn(usageFile_), Rows{});
    sockets_.connection(1, 155, "web");
    recorder_.look(personalFile_);
    recorder_.write(personalFile_);
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 5)}));
}

TEST_F(AppUsageRecording, UnwritableFileKeepsTheCountForTheNextWrite) {
    std::filesystem::create_directory(usageFile_);  // a folder stands where the file goes
    sockets_.connection(1, 100, "web");
    recorder_.look(personalFile_);
    recorder_.write(personalFile_);
    EXPECT_NE(recorder_.failure(), "");
    std::filesystem::remove(usageFile_);
    recorder_.write(personalFile_);
    EXPECT_EQ(recorder_.failure(), "");
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 100)}));
}

// A connection open across a restart of the program: the first run writes at its end, or is
// killed after an unwritten look; the next run's look counts what followed the last write (the
// killed run's unwritten bytes with it), so each byte counts once.
struct RestartCase {
    const char* name;
    std::uint64_t written;                   // received by the first run's last write
    std::optional<std::uint64_t> unwritten;  // received at a look after it, before a kill
    std::uint64_t afterRestart;              // received at the next run's first look
};

class AppUsageRestart : public AppUsageRecording,
                        public ::testing::WithParamInterface<RestartCase> {};

TEST_P(AppUsageRestart, ConnectionCountsEachByteAtMostOnce) {
    const RestartCase& c = GetParam();
    sockets_.connection(1, c.written, "web");
    recorder_.look(personalFile_);
    recorder_.write(personalFile_);
    if (c.unwritten) {
        sockets_.connection(1, *c.unwritten, "web");
        recorder_.look(personalFile_);
    }
    sockets_.connection(1, c.afterRestart, "web");
    restarted_.look(personalFile_);
    restarted_.write(personalFile_);
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", c.afterRestart)}));
}

INSTANTIATE_TEST_SUITE_P(Runs, AppUsageRestart,
                         ::testing::Values(RestartCase{"EndedAndStartedAgain", 100, {}, 130},
                                           RestartCase{"KilledAfterAnUnwrittenLook", 100, 160,
                                                       170}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AppUsageRecording, NewPeriodsFileKeepsTheConnectionsAtTheEndThoughNothingNewWasCounted) {
    const std::string nextPersonalFile = folder_.file("next.kst");
    sockets_.connection(1, 100, "web");
    recorder_.look(personalFile_);
    ASSERT_TRUE(recorder_.release(personalFile_));  // the period rolls over
    recorder_.write(nextPersonalFile);              // the program ends, nothing new counted
    sockets_.connection(1, 100, "web");
    restarted_.look(nextPersonalFile);
    restarted_.write(nextPersonalFile);
    EXPECT_EQ(rowsIn(appUsageFileOf(nextPersonalFile)), Rows{});
    EXPECT_EQ(rowsIn(usageFile_), (Rows{usage(kMarch20, "web", 100)}));
}

}  // namespace
}  // namespace kestro::test
