// The real program on a real interface: it runs on a virtual display with a tray host, inside
// a network namespace of the test's own whose veth end it watches from the adapter list. The
// test gives the interface an address, moves bytes over it, takes the address away, does it
// once more, ends the program, and reads the personal file the program wrote.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/settings/setting_values.h"
#include "core/settings/settings_access.h"
#include "core/store/record_writer.h"
#include "core/store/stamp.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "temp_folder.h"
#include "veth_namespaces.h"
#include "virtual_display.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWatched = "ke0";
constexpr const char* kPeerAddress = "10.55.0.1";
constexpr const char* kPersonalFile = "e2e.kst";

std::time_t now() {
    return std::time(nullptr);
}

// "2026/12/13, 02:10:05 am" as the moment it names, in local time.
std::optional<std::time_t> stampTime(const std::string& stamp) {
    std::tm t{};
    char half[3] = {};
    if (std::sscanf(stamp.c_str(), "%d/%d/%d, %d:%d:%d %2s", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, half) != 7) {
        return std::nullopt;
    }
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_hour = t.tm_hour % 12 + (std::string(half) == "pm" ? 12 : 0);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

LocalDateTime today() {
    const std::time_t t = now();
    std::tm local{};
    ::localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
}

// A process started in the background, ended with SIGTERM and waited for.
class BackgroundProcess {
  public:
    explicit BackgroundProcess(const std::string& command) {
        const CommandResult started = runCommand("setsid " + command + " & echo $!");
        pid_ = std::atoi(started.output.c_str());
    }
    ~BackgroundProcess() { stop(); }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

    // Answers whether it ended within ten seconds of being asked to.
    bool stop() {
        if (pid_ <= 0) {
            return true;
        }
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && running(); ++i) {
            std::this_thread::sleep_for(100ms);
        }
        const bool ended = !running();
        if (!ended) {
            ::kill(pid_, SIGKILL);
        }
        pid_ = -1;
        return ended;
    }

  private:
    pid_t pid_ = -1;
};

class ProgramOnARealInterface : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pair_.skipReason().empty()) {
            GTEST_SKIP() << pair_.skipReason();
        }
        ASSERT_EQ(pair_.setupError(), "");
        ASSERT_EQ(display_.state(), VirtualDisplay::State::Ready) << "Xvfb did not start";
        for (const char* folder : {"config", "data", "run"}) {
            std::filesystem::create_directories(home_.file(folder));
            ::chmod(home_.file(folder).c_str(), 0700);
        }
        pair_.useResolverFile("nameserver 10.55.0.53\n");
        ASSERT_EQ(inNamespace(std::string("ip link set ") + kWatched + " up").exitCode, 0);
        seedSettingsAndPersonalFile();
    }

    CommandResult inNamespace(const std::string& command) {
        return runCommand(pair_.inNear(command));
    }

    std::string programFolder() const { return home_.file("data") + "/qor-kestro/"; }

    // Watches the veth end from the adapter list, records into a personal file whose period
    // holds today, and keeps the window on the screen (no tray use).
    void seedSettingsAndPersonalFile() {
        linux_backend::IniSettingsStore store(home_.file("config") + "/qor-kestro/settings.ini");
        Settings settings(store, SettingsKeys::decode());
        settings.write(Setting::PersonalAccount, kPersonalFile);
        settings.writeNumber(Setting::CheckOptionsAdapters, kWatchModeFromList);
        WriteIniToReg(store, settings.keys().AdaptersKey, "0", kWatched);

        std::filesystem::create_directories(programFolder());
        const LocalDateTime day = today();
        const LocalDateTime periodStart{day.year, day.month, 1, 0, 0, 0};
        const LocalDateTime nextPeriod{
            day.month == 12 ? day.year + 1 : day.year, day.month % 12 + 1, 1, 0, 0, 0};
        posix::PosixFileSystem fs;
        FsStatus status;
        auto file = fs.open(programFolder() + kPersonalFile, OpenMode::CreateReadWrite, status);
        ASSERT_TRUE(file);
        writeRecordDurably(
            *file, 0, makeHeaderRecord(formatDate(periodStart), formatDate(nextPeriod), 1, 31));
    }

    std::unique_ptr<BackgroundProcess> startProgram() {
        const std::string environment =
            "env DISPLAY=" + display_.name() + " XDG_CONFIG_HOME=" + home_.file("config") +
            " XDG_DATA_HOME=" + home_.file("data") + " XDG_RUNTIME_DIR=" + home_.file("run") +
            " QT_QPA_PLATFORM=xcb";
        return std::make_unique<BackgroundProcess>(environment + " " +
                                                   pair_.inNear(KESTRO_PROGRAM) + " >" +
                                                   home_.file("program.log") + " 2>&1");
    }

    // Online from the moment the address is given until it is taken away.
    struct Span {
        std::time_t up = 0;
        std::time_t down = 0;
    };
    Span online(std::chrono::seconds length, bool moveBytes) {
        Span span;
        span.up = now();
        EXPECT_EQ(inNamespace(std::string("ip address add 10.55.0.2/24 dev ") + kWatched).exitCode,
                  0);
        if (moveBytes) {
            std::this_thread::sleep_for(2s);  // the span is open: its bytes are counted from here
            const CommandResult ping =
                inNamespace(std::string("ping -c 5 -i 0.2 -W 2 ") + kPeerAddress);
            EXPECT_EQ(ping.exitCode, 0) << ping.output;
        }
        std::this_thread::sleep_for(length - std::chrono::seconds(now() - span.up));
        if (moveBytes) {
            runCommand("import -window root " KESTRO_ARTEFACTS_DIR "/program-online.png");
        }
        span.down = now();
        EXPECT_EQ(
            inNamespace(std::string("ip address delete 10.55.0.2/24 dev ") + kWatched).exitCode, 0);
        return span;
    }

    std::optional<ProfileRecord> record(std::uint64_t number) {
        posix::PosixFileSystem fs;
        FsStatus status;
        auto file = fs.open(programFolder() + kPersonalFile, OpenMode::Read, status);
        ProfileRecord read;
        if (!file || !readRecord(*file, number, read)) {
            return std::nullopt;
        }
        return read;
    }

    // The span record matches the span within the tick's second on either side, and its
    // minutes are the minute changes between its own stamps.
    void expectRecordOf(const ProfileRecord& written, const Span& span) {
        EXPECT_EQ(written.tag, "[UserProfile]");
        const std::optional<std::time_t> start = stampTime(written.startStamp);
        const std::optional<std::time_t> end = stampTime(written.endStamp);
        ASSERT_TRUE(start && end) << written.startStamp << " / " << written.endStamp;
        EXPECT_GE(*start, span.up - 1) << written.startStamp;
        EXPECT_LE(*start, span.up + 3) << written.startStamp;
        EXPECT_GE(*end, span.down - 1) << written.endStamp;
        EXPECT_LE(*end, span.down + 3) << written.endStamp;
        EXPECT_EQ(written.minutes, *end / 60 - *start / 60);
    }

    VethNamespaces pair_{"kestro-e2e", kWatched, "ke1", std::string(kPeerAddress) + "/24"};
    VirtualDisplay display_{1024, 768};
    TempFolder home_;
};

TEST_F(ProgramOnARealInterface, RecordsEachOnlineSpanIntoTheNextRecordOfThePersonalFile) {
    std::filesystem::create_directories(KESTRO_ARTEFACTS_DIR);
    BackgroundProcess trayHost(
        "trayer --edge top --align right --widthtype request --height 32 "
        "--SetDockType true --transparent false >/dev/null 2>&1");
    auto program = startProgram();
    std::this_thread::sleep_for(4s);
    ASSERT_TRUE(program->running()) << readFile(home_.file("program.log"));

    const Span first = online(20s, true);
    std::this_thread::sleep_for(4s);
    const Span second = online(6s, false);
    std::this_thread::sleep_for(4s);
    EXPECT_TRUE(program->stop()) << "the program did not end on SIGTERM";

    const std::optional<ProfileRecord> header = record(0);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->hasProfileTag());
    const std::optional<ProfileRecord> one = record(1);
    const std::optional<ProfileRecord> two = record(2);
    ASSERT_TRUE(one && two) << "two span records; the program said:\n"
                            << readFile(home_.file("program.log"));
    expectRecordOf(*one, first);
    expectRecordOf(*two, second);
    constexpr std::uint32_t kFiveEchoFrames = 5 * 98;
    EXPECT_GE(one->downloaded(), kFiveEchoFrames);
    EXPECT_GE(one->uploaded(), kFiveEchoFrames);
    EXPECT_LT(two->downloaded(), one->downloaded()) << "the second span moved no echoes";
    EXPECT_FALSE(record(3)) << "nothing is written past the second span";
}

}  // namespace
}  // namespace kestro::test
