/*
 * Table tests of the dial-up text helpers: state names looked up by number, error texts read
 * through the scripted service (also when its lookup fails), and which error codes hang up and
 * which redial. Each row streams its number on failure, so a broken row names itself.
 */
#include "core/dialup/ras_texts.h"

#include <gtest/gtest.h>

#include "platform/sim/scripted_ras_service.h"

namespace kestro::test {
namespace {

TEST(RasTexts, StateTable) {
    // Gaps such as 22, 23, 4095 and 8194, and the largest 32-bit value, must map to an empty text.
    // The text expected for 13 begins with a space.
    const std::pair<RasState, const char*> rows[] = {
        {0, "Opening port"},
        {2, "Connecting device"},
        {5, "Authenticating"},
        {13, " Reauthenticating"},
        {14, "Authenticated. Logging on network"},
        {19, "Authenticating"},
        {21, "Logging on network"},
        {22, ""},
        {23, ""},
        {4095, ""},
        {4096, "Interactive"},
        {4099, "Password expired"},
        {8192, "Connected"},
        {8193, "Disconnected"},
        {8194, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& [state, text] : rows) {
        EXPECT_EQ(rasStateText(state), text) << state;
    }
}

TEST(RasTexts, ErrorTexts) {
    sim::ScriptedRasService ras;
    // Codes the service doesn't name read as "Error, code = N" with N in decimal. The largest
    // value prints as 4294967295, so the code is formatted unsigned.
    const std::pair<RasCode, const char*> rows[] = {
        {ras::Pending, "An operation is pending."},
        {ras::LineBusy, "The line is busy."},
        {752, "Dial-up error 752."},
        {753, "Error, code = 753"},
        {ras::DeviceNotFound, "Modem or other connecting device not found"},
        {800, "Error, code = 800"},
        {0xFFFFFFFFu, "Error, code = 4294967295"},
    };
    for (const auto& [code, text] : rows) {
        EXPECT_EQ(rasErrorText(ras, code), text) << code;
    }
    // Without the service's text a code still reads as a number.
    ras.fail.errorText = 5;
    // LineBusy now falls back to its number 676. DeviceNotFound keeps its text, so that text does
    // not come from the service.
    EXPECT_EQ(rasErrorText(ras, ras::LineBusy), "Error, code = 676");
    EXPECT_EQ(rasErrorText(ras, ras::DeviceNotFound), "Modem or other connecting device not found");
}

TEST(RasTexts, WhichErrorsHangUpAndRedial) {
    struct Row {
        RasCode code;
        bool hangsUp;
        bool redials;
    };
    // Pending and UserDisconnection neither hang up nor redial. Busy and no answer do both. A
    // missing device and the unlisted 800 hang up without redialling.
    const Row rows[] = {{ras::Pending, false, false},       {ras::UserDisconnection, false, false},
                        {ras::LineBusy, true, true},        {ras::NoAnswer, true, true},
                        {ras::DeviceNotFound, true, false}, {800, true, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(errorHangsUp(r.code), r.hangsUp) << r.code;
        EXPECT_EQ(errorRedials(r.code), r.redials) << r.code;
    }
}

}  // namespace
}  // namespace kestro::test
