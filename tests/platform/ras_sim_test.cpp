// The scripted phone book: each entry's script plays out second by second.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/sim_ras_service.h"
#include "ras_notices.h"

namespace kestro::test {
namespace {

using sim::SimRasService;
using sim::SimScript;
using Notice = std::pair<RasState, RasCode>;

// Same row shape as the scripted service's test, but the SimScript here is given positionally.
struct ScriptRow {
    const char* what;
    SimScript script;
    int seconds;  // time advanced after the dial
    std::vector<Notice> expected;
};

class SimScriptTest : public ::testing::TestWithParam<ScriptRow> {};

// Compares the complete notice list after the clock has advanced, so any extra or missing notice
// fails the row.
TEST_P(SimScriptTest, ADialPlaysTheEntrysScript) {
    const ScriptRow& row = GetParam();
    // A SimEntry holds the entry name, user name and script; unlike the scripted service, it has
    // no stored password or saved flag.
    SimRasService ras({{"Home ISP", "joe", row.script}});
    RecordedNotices notices;

    ASSERT_TRUE(ras.dial({"Home ISP", "joe", "pw"}, notices.notifier()).ok());
    ras.advanceSeconds(row.seconds);

    EXPECT_EQ(notices.seen, row.expected);
}

// The script fields are positional: busy count, no-answer flag, then two timings. A busy count of
// 1 ends at ConnectDevice with LineBusy, and the no-answer flag ends there with NoAnswer. "not yet
// answered" stops one second short of AnswerWaitSeconds, so the NoAnswer notice has not yet been
// sent.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SimScriptTest,
    ::testing::Values(
        ScriptRow{"connects",
                  {0, false, 3, -1},
                  10,
                  {{ras::OpenPort, 0},
                   {ras::ConnectDevice, 0},
                   {ras::Authenticate, 0},
                   {ras::Connected, 0}}},
        ScriptRow{
            "busy",
            {1, false, 3, -1},
            10,
            {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::ConnectDevice, ras::LineBusy}}},
        ScriptRow{
            "no answer",
            {0, true, 3, -1},
            10,
            {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::ConnectDevice, ras::NoAnswer}}},
        ScriptRow{"not yet answered",
                  {0, true, 3, -1},
                  SimRasService::AnswerWaitSeconds - 1,
                  {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}}}),
    [](const ::testing::TestParamInfo<ScriptRow>& row) {
        // gtest parameter names allow only letters, digits and underscores, so spaces become
        // underscores; the descriptions must stay unique.
        std::string name = row.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(SimRasService, TheLineIsBusyTheScriptedNumberOfTimesThenAnswers) {
    // A busy count of 2 carries across dials: two LineBusy endings, then Success on the third.
    SimRasService ras({{"Home ISP", "joe", {2, false, 3, -1}}});
    std::vector<RasCode> endings;
    for (int dial = 0; dial < 3; ++dial) {
        RecordedNotices notices;
        ras.dial({"Home ISP", "joe", "pw"}, notices.notifier());
        ras.advanceSeconds(5);
        endings.push_back(notices.seen.back().second);
        // The busy connection stays listed until it is hung up, so each round frees it before the
        // next dial.
        EXPECT_EQ(ras.hangUp(ras.enumConnections().value.back().handle), ras::Success);
    }
    EXPECT_EQ(endings, (std::vector<RasCode>{ras::LineBusy, ras::LineBusy, ras::Success}));
}

TEST(SimRasService, AConnectionDropsAfterItsScriptedTime) {
    // The timings 2 and 3 give a connection at second 2 that is still there at 4 and gone by 5.
    SimRasService ras({{"Home ISP", "joe", {0, false, 2, 3}}});
    const RasHandle handle = ras.dial({"Home ISP", "joe", "pw"}, nullptr).value;

    ras.advanceSeconds(4);
    ASSERT_EQ(ras.enumConnections().value.size(), 1u);
    EXPECT_EQ(ras.getConnectStatus(handle).value.state, ras::Connected);
    ras.advanceSeconds(1);
    EXPECT_TRUE(ras.enumConnections().value.empty());
    // After the drop the handle is unknown to the service, so its status is refused.
    EXPECT_EQ(ras.getConnectStatus(handle).error, SimRasService::InvalidHandle);
}

TEST(SimRasService, HangingUpWhileDiallingReportsTheUserDisconnection) {
    // The default script, hung up one second in, while the dial is still under way.
    SimRasService ras(std::vector<sim::SimEntry>{{"Home ISP", "joe", {}}});
    RecordedNotices notices;
    const RasHandle handle = ras.dial({"Home ISP", "joe", "pw"}, notices.notifier()).value;
    ras.advanceSeconds(1);

    EXPECT_EQ(ras.hangUp(handle), ras::Success);
    ras.advanceSeconds(5);

    EXPECT_EQ(notices.seen.back(), (Notice{ras::ConnectDevice, ras::UserDisconnection}));
    EXPECT_FALSE(notices.has(ras::Connected));
    // The first hang-up removed the connection, so the same handle is refused the second time.
    EXPECT_EQ(ras.hangUp(handle), SimRasService::InvalidHandle);
}

}  // namespace
}  // namespace kestro::test
