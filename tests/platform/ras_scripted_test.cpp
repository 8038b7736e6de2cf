// The scripted dial-up service: each entry's script plays out second by second, calls fail
// with the codes asked for, and what the program asked for is on record.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "platform/sim/scripted_ras_service.h"
#include "ras_notices.h"

namespace kestro::test {
namespace {

using sim::DialScript;
using sim::ScriptedEntry;
using sim::ScriptedRasService;
using Notice = std::pair<RasState, RasCode>;

// One row of the parameterized test, holding the single entry's script and the exact, complete
// list of notices expected once the clock has advanced.
struct ScriptRow {
    const char* what;
    DialScript script;
    int seconds;  // time advanced after the dial
    std::vector<Notice> expected;
};

class ScriptTest : public ::testing::TestWithParam<ScriptRow> {};

// The whole notice list is compared, so an extra, missing or reordered notice fails a row as
// surely as a wrong code does.
TEST_P(ScriptTest, ADialPlaysTheEntrysScript) {
    const ScriptRow& row = GetParam();
    // The entry's stored dial parameters are user name, password and whether the password is
    // saved, as the order in the failure test's entry and its phoneBook checks shows.
    ScriptedRasService ras({{"Home ISP", {"joe", "", false}, row.script}});
    RecordedNotices notices;

    // Asserted, because a refused dial would produce no notices and the comparison below would
    // then mislead.
    ASSERT_TRUE(ras.dial({"Home ISP", "joe", "pw"}, notices.notifier()).ok());
    ras.advanceSeconds(row.seconds);

    EXPECT_EQ(notices.seen, row.expected);
}

// An empty script connects within ten seconds. In "busy before the error" the busy line takes
// precedence: the dial ends LineBusy and 650 is never reported. "not yet answered" advances one
// second short of EndingAfterSeconds, so only the first two notices have arrived.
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
        ScriptRow{"an error",
                  {.failWith = 650},
                  10,
                  {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::ConnectDevice, 650}}},
        ScriptRow{
            "busy before the error",
            {.busyTimes = 1, .failWith = 650},
            10,
            {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::ConnectDevice, ras::LineBusy}}},
        ScriptRow{"not yet answered",
                  {.noAnswer = true},
                  ScriptedRasService::EndingAfterSeconds - 1,
                  {{ras::OpenPort, 0}, {ras::ConnectDevice, 0}}}),
    [](const ::testing::TestParamInfo<ScriptRow>& row) {
        // gtest accepts only letters, digits and underscores in parameter names, so "not yet
        // answered" becomes not_yet_answered; the row descriptions must therefore stay unique.
        std::string name = row.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The busy count belongs to the entry and carries across dials: with busyTimes 2, the first two
// dials end LineBusy and the third connects.
TEST(ScriptedRasService, TheLineIsBusyTheScriptedNumberOfTimesThenAnswers) {
    ScriptedRasService ras({{"Home ISP", {"joe", "", false}, {.busyTimes = 2}}});
    std::vector<RasCode> endings;
    for (int dial = 0; dial < 3; ++dial) {
        RecordedNotices notices;
        ras.dial({"Home ISP", "joe", "pw"}, notices.notifier());
        ras.advanceSeconds(5);
        // back() needs at least one notice within the five seconds; every script here sends
        // OpenPort first.
        endings.push_back(notices.seen.back().second);
        // A dial that ended busy is still enumerated and must be hung up, so each round frees its
        // connection before dialling again.
        EXPECT_EQ(ras.hangUp(ras.enumConnections().value.back().handle), ras::Success);
    }
    EXPECT_EQ(endings, (std::vector<RasCode>{ras::LineBusy, ras::LineBusy, ras::Success}));
}

TEST(ScriptedRasService, AConnectionDropsAfterItsScriptedTime) {
    // Traced: the dial connects at second 2, is still listed and Connected at second 4, and is
    // gone by second 5, three seconds after connecting.
    ScriptedRasService ras({{"Home ISP", {"joe", "", false}, {.connectAfter = 2, .dropAfter = 3}}});
    // A null notifier is accepted; the script plays out with nobody told.
    const RasHandle handle = ras.dial({"Home ISP", "joe", "pw"}, nullptr).value;

    ras.advanceSeconds(4);
    ASSERT_EQ(ras.enumConnections().value.size(), 1u);
    EXPECT_EQ(ras.getConnectStatus(handle).value.state, ras::Connected);
    ras.advanceSeconds(1);
    EXPECT_TRUE(ras.enumConnections().value.empty());
    // Once the connection has dropped, its handle is forgotten, not kept in a disconnected state.
    EXPECT_EQ(ras.getConnectStatus(handle).error, ScriptedRasService::InvalidHandle);
}

TEST(ScriptedRasService, HangingUpWhileDiallingReportsTheUserDisconnection) {
    ScriptedRasService ras(std::vector<ScriptedEntry>{{"Home ISP", {"joe", "", false}, {}}});
    RecordedNotices notices;
    const RasHandle handle = ras.dial({"Home ISP", "joe", "pw"}, notices.notifier()).value;
    // One second in, the dial is still under way, so the hang-up interrupts it before Connected.
    ras.advanceSeconds(1);

    EXPECT_EQ(ras.hangUp(handle), ras::Success);
    ras.advanceSeconds(5);

    // The interrupted dial reports UserDisconnection at ConnectDevice, and the five further
    // seconds bring no Connected notice.
    EXPECT_EQ(notices.seen.back(), (Notice{ras::ConnectDevice, ras::UserDisconnection}));
    EXPECT_FALSE(notices.has(ras::Connected));
    // The first hang-up removed the connection, so a second one on the same handle is refused.
    EXPECT_EQ(ras.hangUp(handle), ScriptedRasService::InvalidHandle);
}

// refuseAtOnce makes dial itself return the error, yet it still hands back a live handle that the
// caller has to hang up.
TEST(ScriptedRasService, ADialRefusedAtOnceLeavesAQuietConnectionToHangUp) {
    ScriptedRasService ras(
        {{"Home ISP", {}, {.failWith = ras::DeviceNotFound, .refuseAtOnce = true}}});
    RecordedNotices notices;

    const RasResult<RasHandle> dialled = ras.dial({"Home ISP", "joe", "pw"}, notices.notifier());
    ASSERT_EQ(dialled.error, ras::DeviceNotFound);
    // A handle is returned despite the error; dropping it unhung would leave the connection
    // counted.
    ASSERT_FALSE(dialled.value.none());
    ras.advanceSeconds(5);

    EXPECT_TRUE(notices.seen.empty()) << "a refused dial reports nothing";
    // The refusal code is kept in the connection's status, although no notice ever carried it.
    EXPECT_EQ(ras.getConnectStatus(dialled.value).value.error, ras::DeviceNotFound);
    EXPECT_EQ(ras.hangUp(dialled.value), ras::Success);
    EXPECT_EQ(ras.connectionCount(), 0u);
    EXPECT_TRUE(notices.seen.empty());
}

// fail.everyCall makes every call answer 5; the calls are still recorded, but none changes the
// service's state.
TEST(ScriptedRasService, EachCallFailsWithItsCodeAndIsStillOnRecord) {
    ScriptedRasService ras({{"Home ISP", {"joe", "saved", true}, {}}});
    // addConnection puts a connection in place without a dial, so it is not counted in dials
    // below.
    const RasHandle other = ras.addConnection("Home ISP");
    ras.fail.everyCall(5);

    EXPECT_EQ(ras.enumEntries().error, 5u);
    EXPECT_EQ(ras.getEntryDialParams("Home ISP").error, 5u);
    EXPECT_EQ(ras.setEntryDialParams({"Home ISP", "anna", "pw"}, true), 5u);
    EXPECT_EQ(ras.dial({"Home ISP", "anna", "pw"}, nullptr).error, 5u);
    EXPECT_EQ(ras.hangUp(other), 5u);
    EXPECT_EQ(ras.enumConnections().error, 5u);
    EXPECT_EQ(ras.getConnectStatus(other).error, 5u);
    EXPECT_EQ(ras.errorText(ras::LineBusy).error, 5u);

    // The failed dial and the failed setEntryDialParams are each recorded once.
    EXPECT_EQ(ras.dials.size(), 1u);
    EXPECT_EQ(ras.setCalls.size(), 1u);
    EXPECT_EQ(ras.hangUps, std::vector<RasHandle>{other});
    EXPECT_EQ(ras.enumConnectionsCalls, 1);
    EXPECT_EQ(ras.connectionCount(), 1u) << "a failed call changes nothing";
    // The failed set left the stored user name and saved flag as they were in the entry.
    EXPECT_EQ(ras.phoneBook[0].stored.userName, "joe");
    EXPECT_TRUE(ras.phoneBook[0].stored.passwordSaved);

    // Clearing fail restores normal answers, and the stored password "saved" comes back.
    ras.fail = {};
    EXPECT_EQ(ras.getEntryDialParams("Home ISP").value.password, "saved");
}

TEST(ScriptedRasService, NoticesFromAnotherThreadComeInOrderOffTheCallersThread) {
    ScriptedRasService ras(std::vector<ScriptedEntry>{{"Home ISP", {}, {}}});
    // Notices are then delivered from another thread; the checks expect all four to have arrived,
    // in order, by the time advanceSeconds returns.
    ras.notifyFromThread = true;
    std::vector<RasState> states;
    std::vector<std::thread::id> threads;
    auto notifier = [&](RasState state, RasCode) {
        states.push_back(state);
        threads.push_back(std::this_thread::get_id());
    };

    ASSERT_TRUE(ras.dial({"Home ISP", "joe", "pw"}, notifier).ok());
    ras.advanceSeconds(3);

    EXPECT_EQ(states, (std::vector<RasState>{ras::OpenPort, ras::ConnectDevice, ras::Authenticate,
                                             ras::Connected}));
    // No notice ran on the test's own thread.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0);
}

// As the dial-up window does on a busy line: hang up and dial again from inside the notice.
TEST(ScriptedRasService, ANotifierThatHangsUpAndDialsAgainGetsTheNextDial) {
    // Home ISP is busy once; the Mobile entry exists only so that an unrelated connection can sit
    // alongside the dial.
    ScriptedRasService ras({{"Home ISP", {}, {.busyTimes = 1}}, {"Mobile", {}, {}}});
    // The Mobile connection shows that the hang-up and redial touch only Home ISP: the final count
    // of 2 is Mobile plus the redial.
    ras.addConnection("Mobile");
    RecordedNotices notices;
    RasHandle current;
    // A std::function rather than auto, because the lambda refers to notifier itself when it
    // redials, and a variable declared with auto cannot be named inside its own initializer.
    std::function<void(RasState, RasCode)> notifier = [&](RasState state, RasCode error) {
        notices.seen.emplace_back(state, error);
        if (error == ras::LineBusy) {
            // Hang-up and redial happen inside the notice, so the service has to accept calls made
            // from within a notification.
            ras.hangUp(current);
            // current is updated so that the final status check looks at the redial, not at the
            // busy first dial.
            current = ras.dial({"Home ISP", "joe", "pw"}, notifier).value;
        }
    };

    current = ras.dial({"Home ISP", "joe", "pw"}, notifier).value;
    ras.advanceSeconds(10);

    EXPECT_TRUE(notices.has(ras::Connected));
    // Two dials: the busy one and the redial; the added Mobile connection counts as none.
    EXPECT_EQ(ras.dials.size(), 2u);
    EXPECT_EQ(ras.connectionCount(), 2u);
    EXPECT_EQ(ras.getConnectStatus(current).value.state, ras::Connected);
}

}  // namespace
}  // namespace kestro::test
