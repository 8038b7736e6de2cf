// The main window under a window manager that draws frames: its frame, title bar included, is
// where the window is placed and stored, on the screen, and the place does not creep from one
// start to the next.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "program_rig.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

struct Place {
    int left = 0;
    int top = 0;
    bool operator==(const Place&) const = default;
};

// The top left corner of the main window's frame, once the window is shown: the window's own
// place on the screen less its place inside the frame the window manager put around it.
std::optional<Place> framePlace(const ProgramRig& rig) {
    const auto number = [](const std::string& text, const char* label) -> std::optional<int> {
        std::smatch found;
        if (!std::regex_search(text, found, std::regex(std::string(label) + ": +(-?[0-9]+)"))) {
            return std::nullopt;
        }
        return std::stoi(found[1]);
    };
    for (int tries = 0; tries < 75; ++tries) {
        const CommandResult info = rig.onDisplay("xwininfo -name 'Qor Kestro v3.2'");
        const auto x = number(info.output, "Absolute upper-left X");
        const auto y = number(info.output, "Absolute upper-left Y");
        const auto inFrameX = number(info.output, "Relative upper-left X");
        const auto inFrameY = number(info.output, "Relative upper-left Y");
        if (info.output.find("IsViewable") != std::string::npos && x && y && inFrameX && inFrameY &&
            (*inFrameX != 0 || *inFrameY != 0)) {
            return Place{*x - *inFrameX, *y - *inFrameY};
        }
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

TEST(ProgramUnderAFramingWindowManager, TheTitleBarIsOnTheScreenAndThePlaceStays) {
    ProgramRig rig;
    if (!rig.skipReason().empty()) {
        GTEST_SKIP() << rig.skipReason();
    }
    if (runCommand("command -v openbox").exitCode != 0) {
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    }
    ASSERT_EQ(rig.setupError(), "");
    ASSERT_TRUE(rig.seedSettingsAndPersonalFile(false));  // no tray: the main window shows
    const auto manager = rig.startOnDisplay("openbox >/dev/null 2>&1");
    ASSERT_EQ(rig.onDisplay("sh -c 'for i in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK "
                            "| grep -q window && exit 0; sleep 0.1; done; exit 1'")
                  .exitCode,
              0)
        << "the window manager did not start";

    std::optional<Place> places[2];
    for (std::optional<Place>& place : places) {
        const auto program = rig.startProgram(KESTRO_PROGRAM);
        place = framePlace(rig);
        ASSERT_TRUE(place) << "the main window did not show in a frame\n"
                           << readFile(rig.logFile());
        EXPECT_TRUE(program->stop()) << "the program did not end on SIGTERM";
    }
    EXPECT_EQ(places[0]->left, 0);
    EXPECT_EQ(places[0]->top, 0) << "the frame's title bar lies above the screen";
    EXPECT_TRUE(places[1] == places[0])
        << "the second start put the frame at " << places[1]->left << "," << places[1]->top;
}

}  // namespace
}  // namespace kestro::test
