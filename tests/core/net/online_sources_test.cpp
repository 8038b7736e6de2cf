/*
 * Checks OnlineSources, which merges registered sources, each paired with a switch function, into
 * one reading. That reading says whether any switched-on source is up, joins the adapter and
 * address texts with commas, and adds up the bytes moved from poll to poll. Sources are scripted
 * doubles whose up flag, reading and counters a test sets before each poll(). The switch lambdas
 * read fixture flags, so a source can be switched on or off between polls. spanIsRecorded combines
 * the CheckBox given at construction with the sources.
 */
#include "core/net/online_sources.h"

#include <gtest/gtest.h>

#include <vector>

#include "scripted_online_source.h"

namespace kestro {
namespace {

using ScriptedSource = test::ScriptedOnlineSource;

class OnlineSourcesTest : public testing::Test {
  protected:
    OnlineSourcesTest() {
        // Registration order is join order: dialup's texts come before ticked's.
        sources.add(dialup, [this] { return dialupOn; });
        sources.add(ticked, [this] { return tickedOn; });
    }

    std::uint64_t downloaded() const { return sources.reading().counters.downloaded; }
    std::uint64_t uploaded() const { return sources.reading().counters.uploaded; }

    CheckBox alwaysRecord{true};
    ScriptedSource dialup;
    ScriptedSource ticked;
    bool dialupOn = true;
    bool tickedOn = false;
    // Built last, after the CheckBox it is given.
    OnlineSources sources{alwaysRecord};
};

TEST_F(OnlineSourcesTest, OnlyASwitchedOnSourceThatIsUpMakesItOnline) {
    struct Case {
        const char* name;
        bool dialupOn, tickedOn, dialupUp, tickedUp;
        bool online;
    };
    const Case cases[] = {
        {"RAS mode ignores the adapters", true, false, false, true, false},
        {"RAS mode with a connection", true, false, true, false, true},
        {"list mode ignores the connection", false, true, true, false, false},
        {"list mode with an adapter up", false, true, false, true, true},
        {"no mode is always offline", false, false, true, true, false},
        {"two sources, one up", true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialupOn = c.dialupOn;
        tickedOn = c.tickedOn;
        dialup.up = c.dialupUp;
        ticked.up = c.tickedUp;
        sources.poll();
        // Online needs a source that is both switched on and up; an up source that is switched off
        // does not count.
        EXPECT_EQ(sources.anyUp(), c.online);
    }
}

TEST_F(OnlineSourcesTest, PollsOnlySwitchedOnSourcesAndJoinsTheirTexts) {
    dialup.reading = {true, "ppp0", "10.64.0.9/255.255.255.255", std::nullopt};
    ticked.reading = {false, "eth0", "192.168.1.5/255.255.255.0", std::nullopt};
    sources.poll();
    // A switched-off source is not polled at all.
    EXPECT_EQ(ticked.polls, 0);
    EXPECT_TRUE(sources.reading().adapterOnline);
    EXPECT_EQ(sources.reading().adapterText, "ppp0");

    tickedOn = true;
    sources.poll();
    EXPECT_EQ(sources.reading().adapterText, "ppp0,eth0");
    EXPECT_EQ(sources.reading().ipText, "10.64.0.9/255.255.255.255,192.168.1.5/255.255.255.0");

    dialupOn = tickedOn = false;
    sources.poll();
    // Two polls, not three: switching dialup off stopped its polling, and the texts were cleared
    // with it.
    EXPECT_EQ(dialup.polls, 2);
    EXPECT_FALSE(sources.reading().adapterOnline);
    EXPECT_EQ(sources.reading().adapterText, "");
    EXPECT_EQ(sources.reading().ipText, "");
}

TEST_F(OnlineSourcesTest, CountsWhatTheUpSourcesMoved) {
    tickedOn = true;
    dialup.up = true;
    dialup.moved(1000, 100);
    ticked.moved(50000, 5000);
    sources.poll();
    ASSERT_EQ(downloaded(), 0U) << "a first reading is where counting starts";

    dialup.moved(1500, 130);
    ticked.moved(60000, 6000);  // down: not counted
    sources.poll();
    // Only dialup counts: 1500 − 1000 = 500 and 130 − 100 = 30; ticked's down reading of 60000
    // still becomes its next starting point.
    EXPECT_EQ(downloaded(), 500U);
    EXPECT_EQ(uploaded(), 30U);

    ticked.up = true;
    ticked.moved(60070, 6007);  // counted from its last reading, not from zero
    dialup.moved(1500, 130);
    sources.poll();
    // Ticked now adds 60070 − 60000 = 70 and 7, and dialup adds nothing, giving 570 and 37.
    EXPECT_EQ(downloaded(), 570U);
    EXPECT_EQ(uploaded(), 37U);
}

// One source polled step by step: what it counts in the end.
TEST_F(OnlineSourcesTest, CountsTheGrowthOfOneSourceWhileItIsUp) {
    // Builds an optional Usage with only the byte figures set.
    const auto counted = [](std::uint64_t downloaded, std::uint64_t uploaded) {
        return std::optional<Usage>{{.downloaded = downloaded, .uploaded = uploaded}};
    };
    struct Poll {
        bool on, up;
        std::optional<Usage> counters;
    };
    struct Case {
        const char* name;
        std::vector<Poll> polls;
        std::uint64_t downloaded, uploaded;
    };
    // Case one adds 1200 − 1000 = 200 and 50 at the poll where the source goes down, then nothing
    // more. Case two takes the drop to 300 as a reset and adds 300 and 40. Case three skips the
    // unread poll and then adds 1200 − 1000. Case four loses its starting point while switched
    // off, so 5100 starts afresh and only 5200 − 5100 = 100 and 530 − 510 = 20 count.
    const Case cases[] = {
        {"the last poll before it goes down still counts",
         {{true, true, counted(1000, 100)},
          {true, false, counted(1200, 150)},
          {true, false, counted(9000, 900)}},
         200,
         50},
        {"a counter that went down counts from zero",
         {{true, true, counted(1000, 100)}, {true, true, counted(300, 40)}},
         300,
         40},
        {"an unread poll adds nothing and the next counts from the last read",
         {{true, true, counted(1000, 100)},
          {true, true, std::nullopt},
          {true, true, counted(1200, 120)}},
         200,
         20},
        {"switched off and on again, it starts counting afresh",
         {{true, true, counted(1000, 100)},
          {false, true, counted(5000, 500)},
          {true, true, counted(5100, 510)},
          {true, true, counted(5200, 530)}},
         100,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source and a fresh OnlineSources for each case, so no starting point carries
        // over from another case.
        ScriptedSource source;
        bool on = true;
        OnlineSources one{alwaysRecord};
        one.add(source, [&on] { return on; });
        for (const Poll& p : c.polls) {
            on = p.on;
            source.up = p.up;
            source.reading.counters = p.counters;
            one.poll();
        }
        EXPECT_EQ(one.reading().counters.downloaded, c.downloaded);
        EXPECT_EQ(one.reading().counters.uploaded, c.uploaded);
    }
}

// A span is recorded when the CheckBox is ticked, or by an up source that records itself; a down
// source records nothing, whatever its flag.
TEST_F(OnlineSourcesTest, ASpanIsRecordedByTheRuleOrByAnUpSourceItself) {
    struct Case {
        const char* name;
        bool always, up, recordsItself;
        bool recorded;
    };
    const Case cases[] = {
        {"always record", true, true, false, true},
        {"the connected entry is ticked", false, true, true, true},
        {"neither", false, true, false, false},
        {"a source that is down records nothing", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // sources sees this change to the fixture's CheckBox, as the first case needs.
        alwaysRecord.setChecked(c.always);
        dialup.up = c.up;
        dialup.recordsItself = c.recordsItself;
        EXPECT_EQ(sources.spanIsRecorded(), c.recorded);
    }
}

}  // namespace
}  // namespace kestro
