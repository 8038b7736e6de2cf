// The real program on a real interface: it runs on a virtual display with a tray host, inside
// a network namespace of the test's own whose veth end it watches from the adapter list. The
// test gives the interface an address, moves bytes over it, takes the address away, does it
// once more, ends the program, and reads the personal file the program wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "program_rig.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

// Whether the process maps a file whose name contains `part`.
bool maps(pid_t pid, const std::string& part) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(file, line);) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class ProgramOnARealInterface : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!rig_.skipReason().empty()) {
            GTEST_SKIP() << rig_.skipReason();
        }
        ASSERT_EQ(rig_.setupError(), "");
        ASSERT_TRUE(rig_.seedSettingsAndPersonalFile(false));
    }

    // Online from the moment the address is given until it is taken away.
    struct Span {
        std::time_t up = 0;
        std::time_t down = 0;
    };
    Span online(std::chrono::seconds length, bool moveBytes) {
        Span span;
        span.up = now();
        EXPECT_TRUE(rig_.giveAddress());
        if (moveBytes) {
            std::this_thread::sleep_for(2s);  // the span is open: its bytes are counted from here
            const CommandResult ping =
                rig_.inNamespace(std::string("ping -c 5 -i 0.2 -W 2 ") + ProgramRig::kPeerAddress);
            EXPECT_EQ(ping.exitCode, 0) << ping.output;
        }
        std::this_thread::sleep_for(length - std::chrono::seconds(now() - span.up));
        if (moveBytes) {
            rig_.onDisplay("import -window root " KESTRO_ARTEFACTS_DIR "/program-online.png");
        }
        span.down = now();
        EXPECT_TRUE(rig_.takeAddress());
        return span;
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

    ProgramRig rig_;
};

TEST_F(ProgramOnARealInterface, RecordsEachOnlineSpanIntoTheNextRecordOfThePersonalFile) {
    std::filesystem::create_directories(KESTRO_ARTEFACTS_DIR);
    const auto trayHost = rig_.startTrayHost();
    const auto program = rig_.startProgram(KESTRO_PROGRAM);
    std::this_thread::sleep_for(4s);
    ASSERT_TRUE(program->running()) << readFile(rig_.logFile());
    // It has played no sound, so the sound stack is not in it yet.
    ASSERT_TRUE(maps(program->pid(), "libQt6Core.so")) << "no maps of the program read";
    EXPECT_FALSE(maps(program->pid(), "libcanberra.so"));
    EXPECT_FALSE(maps(program->pid(), "kestro-sound.so"));

    const Span first = online(20s, true);
    std::this_thread::sleep_for(4s);
    const Span second = online(6s, false);
    std::this_thread::sleep_for(4s);
    EXPECT_TRUE(program->stop()) << "the program did not end on SIGTERM";

    const std::optional<ProfileRecord> header = rig_.record(0);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->hasProfileTag());
    const std::optional<ProfileRecord> one = rig_.record(1);
    const std::optional<ProfileRecord> two = rig_.record(2);
    ASSERT_TRUE(one && two) << "two span records; the program said:\n" << readFile(rig_.logFile());
    expectRecordOf(*one, first);
    expectRecordOf(*two, second);
    constexpr std::uint32_t kFiveEchoFrames = 5 * 98;
    EXPECT_GE(one->downloaded(), kFiveEchoFrames);
    EXPECT_GE(one->uploaded(), kFiveEchoFrames);
    EXPECT_LT(two->downloaded(), one->downloaded()) << "the second span moved no echoes";
    EXPECT_FALSE(rig_.record(3)) << "nothing is written past the second span";
}

}  // namespace
}  // namespace kestro::test
