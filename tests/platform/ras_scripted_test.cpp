// The scripted dial-up service: each entry's script plays out second by second, calls fail
// with the codes asked for, and what the program asked for is on record.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/scripted_ras_service.h"
#include "ras_notices.h"

namespace kestro::test {
namespace {

using sim::DialScript;
using sim::ScriptedEntry;
using sim::ScriptedRasService;
using Notice = std::pair<RasState, RasCode>;

struct ScriptRow {
    const char* what;
    DialScript script;
    int seconds;  // time advanced after the dial
    std::vector<Notice> expected;
};

class ScriptTest : public ::testing::TestWithParam<ScriptRow> {};

TEST_P(ScriptTest, ADialPlaysTheEntrysScript) {
    const ScriptRow& row = GetParam();
    ScriptedRasService ras({{"Home ISP", {"joe", "", false}, row.script}});
    RecordedNotices notices;

    ASSERT_TRUE(ras.dial({"Home ISP", "joe", "pw"}, notices.notifier()).ok());
    ras.advanceSeconds(row.seconds);

    EXPECT_EQ(notices.seen, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptTest,
    ::testing::Values(
        ScriptRow{"connects",
                  {},
                  10,
                  {{ras::OpenPort, 0},
                   {ras::ConnectDevice, 0},
                   {ras::Authenticate, 0},
                   {ras::Connected, 0}}},
        ScriptRow{
            "busy",
            {.busyTimes = 1},
            10,
            {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::ConnectDevice, ras::LineBusy}}},
        ScriptRow{
            "no answer",
            {.noAnswer = true},
            10,
            {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::ConnectDevice, ras::NoAnswer}}},
        ScriptRow{"not yet answered",
                  {.noAnswer = true},
                  ScriptedRasService::EndingAfterSeconds - 1,
                  {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}}}),
    [](const ::testing::TestParamInfo<ScriptRow>& row) {
        std::string name = row.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ScriptedRasService, TheLineIsBusyTheScriptedNumberOfTimesThenAnswers) {
    ScriptedRasService ras({{"Home ISP", {"joe", "", false}, {.busyTimes = 2}}});
    std::vector<RasCode> endings;
    for (int dial = 0; dial < 3; ++dial) {
        RecordedNotices notices;
        ras.dial({"Home ISP", "joe", "pw"}, notices.notifier());
        ras.advanceSeconds(5);
        endings.push_back(notices.seen.back().second);
        EXPECT_EQ(ras.hangUp(ras.enumConnections().value.back().handle), ras::Success);
    }
    EXPECT_EQ(endings, (std::vector<RasCode>{ras::LineBusy, ras::LineBusy, ras::Success}));
}

TEST(ScriptedRasService, AConnectionDropsAfterItsScriptedTime) {
    ScriptedRasService ras({{"Home ISP", {"joe", "", false}, {.connectAfter = 2, .dropAfter = 3}}});
    const RasHandle handle = ras.dial({"Home ISP", "joe", "pw"}, nullptr).value;

    ras.advanceSeconds(4);
    ASSERT_EQ(ras.enumConnections().value.size(), 1u);
    EXPECT_EQ(ras.getConnectStatus(handle).value.state, ras::Connected);
    ras.advanceSeconds(1);
    EXPECT_TRUE(ras.enumConnections().value.empty());
    EXPECT_EQ(ras.getConnectStatus(handle).error, ScriptedRasService::InvalidHandle);
}

TEST(ScriptedRasService, HangingUpWhileDiallingReportsTheUserDisconnection) {
    ScriptedRasService ras(std::vector<ScriptedEntry>{{"Home ISP", {"joe", "", false}, {}}});
    RecordedNotices notices;
    const RasHandle handle = ras.dial({"Home ISP", "joe", "pw"}, notices.notifier()).value;
    ras.advanceSeconds(1);

    EXPECT_EQ(ras.hangUp(handle), ras::Success);
    ras.advanceSeconds(5);

    EXPECT_EQ(notices.seen.back(), (Notice{ras::ConnectDevice, ras::UserDisconnection}));
    EXPECT_FALSE(notices.has(ras::Connected));
    EXPECT_EQ(ras.hangUp(handle), ScriptedRasService::InvalidHandle);
}

}  // namespace
}  // namespace kestro::test
