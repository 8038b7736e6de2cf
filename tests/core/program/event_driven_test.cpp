// The program that wakes only when something is due beside the program that ticks every
// second: the same scripted network (links, addresses, name servers, dial-up connections,
// traffic that fills a record, a new billing period, an hour online) played through both gives
// the same files byte for byte, the same alerts at the same seconds and the same tray picture
// at every second.
//
// The ticking program runs every timer every second. The waking one runs the main tick only
// at the moment ProgramModel::secondsUntilNextTick named after the last event, and at once
// when the network told of a change; the connection watch only when told; every second only
// while a window that shows a running clock is open, as the windows do.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "program_rig.h"

namespace kestro::test {
namespace {

// One change of the scripted world at a second. A notice is a change the machine tells of
// (links, addresses, name servers, connections); traffic is not told.
struct Change {
    std::string at;
    std::function<void(ProgramRig&)> apply;
    bool notice = true;
};

struct Story {
    const char* name;
    const char* start;
    const char* until;
    std::function<void(ProgramRig&)> setUp;
    std::vector<Change> changes;
    // Bytes a second on the first adapter while the story runs.
    std::uint64_t downloadRate = 0;
    std::uint64_t uploadRate = 0;
};

// What the user and the disk see of one run.
struct Outcome {
    std::map<std::string, std::vector<std::byte>> files;
    std::vector<std::string> alerts;        // "<moment> <message>"
    std::vector<std::string> trayPictures;  // "<moment> <picture>" at every change
    int mainTicks = 0;
};

std::string stamp(const LocalDateTime& t) {
    return formatStamp(t);
}

class StoryRun {
  public:
    // The program starts as at logon: hidden, with its tray icon.
    StoryRun(const Story& story, bool waking) : story_(story), waking_(waking), rig_(story.start) {
        rig_.personalFile();
        rig_.setting("CheckRunWhenWinStarts", "1");
        rig_.setting("Check In Tray", "1");
        story.setUp(rig_);
    }

    Outcome play() {
        if (!rig_.start()) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        nextTick_ = rig_.program->secondsUntilNextTick();
        const LocalDateTime end = at(story_.until);
        std::size_t next = 0;
        while (before(rig_.store.clock.now(), end)) {
            rig_.store.clock.advanceSeconds(1);
            flowTraffic();
            bool told = false;
            while (next < story_.changes.size() &&
                   !before(rig_.store.clock.now(), at(story_.changes[next].at))) {
                story_.changes[next].apply(rig_);
                told = told || story_.changes[next].notice;
                ++next;
            }
            waking_ ? wakeAsNeeded(told) : tickEverySecond();
            observe();
        }
        collectFiles();
        return outcome_;
    }

  private:
    void flowTraffic() {
        if (rig_.net.interfaces.empty()) {
            return;
        }
        rig_.net.interfaces[0].inOctets += story_.downloadRate;
        rig_.net.interfaces[0].outOctets += story_.uploadRate;
    }

    void tickEverySecond() {
        rig_.ras.advanceSeconds(1);
        DialModel& dial = rig_.program->dialup();
        dial.handleDialNotices();
        dial.redialTick();
        dial.watchTick();
        mainTick();
    }

    // The events of a second of the waking program: the dial-up service's own notices, the
    // redial count-down while it runs, and the ticks that are due or told.
    void wakeAsNeeded(bool told) {
        const std::vector<std::string> connections = connectionStates();
        rig_.ras.advanceSeconds(1);
        told = told || connectionStates() != connections;
        DialModel& dial = rig_.program->dialup();
        dial.handleDialNotices();
        if (dial.controls().redialTimer.enabled) {
            dial.redialTick();
        }
        const bool everySecond =
            rig_.program->mainWindow().window().visible || dial.controls().showing;
        if ((told || everySecond) && dial.controls().watchTimer.enabled) {
            dial.watchTick();
        }
        --nextTick_;
        if (told || everySecond || nextTick_ <= 0) {
            mainTick();
        }
        nextTick_ = rig_.program->secondsUntilNextTick();
    }

    // The dial-up connections and their states, as the service tells of their changes.
    std::vector<std::string> connectionStates() {
        std::vector<std::string> states;
        for (const RasConnection& connection : rig_.ras.enumConnections().value) {
            const RasConnectStatus status = rig_.ras.getConnectStatus(connection.handle).value;
            states.push_back(connection.entryName + " " + std::to_string(status.state) + " " +
                             std::to_string(status.error));
        }
        return states;
    }

    void mainTick() {
        if (rig_.program->mainWindow().tickEnabled()) {
            rig_.program->tick();
            ++outcome_.mainTicks;
        }
    }

    void observe() {
        const std::string now = stamp(rig_.store.clock.now());
        for (std::size_t i = alertsSeen_; i < rig_.alertHost.alerts.size(); ++i) {
            outcome_.alerts.push_back(now + " " + rig_.alertHost.alerts[i]->message());
        }
        alertsSeen_ = rig_.alertHost.alerts.size();
        for (std::size_t i = warningsSeen_; i < rig_.alertHost.warnings.size(); ++i) {
            outcome_.alerts.push_back(now + " warning");
        }
        warningsSeen_ = rig_.alertHost.warnings.size();
        const std::string picture = std::to_string(rig_.program->mainWindow().tray().picture);
        if (outcome_.trayPictures.empty() ||
            outcome_.trayPictures.back().substr(now.size() + 1) != picture) {
            outcome_.trayPictures.push_back(now + " " + picture);
        }
    }

    // Every file in the program folder and below, by its path there.
    void collectFiles() {
        const std::filesystem::path root = rig_.store.disk.root;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                outcome_.files[entry.path().lexically_relative(root).string()] =
                    rig_.store.bytesOf(entry.path().lexically_relative(root).string());
            }
        }
    }

    const Story& story_;
    bool waking_;
    ProgramRig rig_;
    Outcome outcome_;
    std::size_t alertsSeen_ = 0;
    std::size_t warningsSeen_ = 0;
    int nextTick_ = 1;
};

// eth0 from the adapter list, with a name server: online while it has an address.
void watchEth0(ProgramRig& rig) {
    rig.setting("Check Options Adapters", "2");
    rig.setting("0", "eth0", "Adapters");
    rig.setting("CheckSixtyMinsToAlert", "1");
    rig.setting("CheckAlertNoSound", "1");
    rig.net.params.dnsServers = {"192.0.2.53"};
    rig.net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 5000, 700);
}

std::function<void(ProgramRig&)> address(const char* ip) {
    return [ip](ProgramRig& rig) { rig.net.adapters[0].addresses = {{ip, "255.255.255.0"}}; };
}

std::function<void(ProgramRig&)> nameServers(std::vector<std::string> servers) {
    return [servers](ProgramRig& rig) { rig.net.params.dnsServers = servers; };
}

const std::vector<Story>& stories() {
    static const std::vector<Story> all{
        {"AnAdapterThroughAFullRecordAnHourAndANewPeriod",
         "2024/03/31 22:30:00",
         "2024/04/01 00:12:00",
         watchEth0,
         {{"2024/03/31 22:30:37", address("192.0.2.10")},
          {"2024/03/31 22:45:00", nameServers({"192.0.2.54"})},
          {"2024/03/31 23:40:05", nameServers({})},
          {"2024/03/31 23:41:10", nameServers({"192.0.2.53"})},
          {"2024/04/01 00:10:07", address("0.0.0.0")}},
         5'000'000,
         1'000'000},
        {"DialUpConnectionsMadeElsewhereAndFromTheWindow",
         "2024/03/20 09:59:00",
         "2024/03/20 10:45:00",
         [](ProgramRig& rig) {
             rig.ras.phoneBook.push_back(
                 {"Office", {"anna", "", false}, {.connectAfter = 3, .dropAfter = 600}});
         },
         {{"2024/03/20 10:00:13", [](ProgramRig& rig) { rig.ras.addConnection("Office"); }},
          {"2024/03/20 10:25:07", [](ProgramRig& rig) { rig.ras.dropConnection(RasHandle{1}); }},
          {"2024/03/20 10:30:00",
           [](ProgramRig& rig) {
               DialModel& dial = rig.program->dialup();
               dial.show();
               dial.passwordEdited("secret");
               dial.dialPressed();
               dial.dialChosenEntry();
           },
           false}}},
    };
    return all;
}

void PrintTo(const Story& story, std::ostream* out) {
    *out << story.name;
}

class EventDriven : public ::testing::TestWithParam<Story> {};

TEST_P(EventDriven, WakingOnlyWhenDueRecordsAlertsAndShowsWhatTickingEverySecondDoes) {
    const Outcome ticking = StoryRun(GetParam(), false).play();
    const Outcome waking = StoryRun(GetParam(), true).play();

    ASSERT_FALSE(ticking.files.empty());
    EXPECT_EQ(waking.files, ticking.files);
    EXPECT_EQ(waking.alerts, ticking.alerts);
    EXPECT_EQ(waking.trayPictures, ticking.trayPictures);
    EXPECT_LT(waking.mainTicks * 5, ticking.mainTicks)
        << "the waking program ticked " << waking.mainTicks << " times, the ticking one "
        << ticking.mainTicks;
}

INSTANTIATE_TEST_SUITE_P(Stories, EventDriven, ::testing::ValuesIn(stories()),
                         [](const auto& row) { return std::string(row.param.name); });

// Every record of every file the program wrote.
std::vector<ProfileRecord> allRecords(const Outcome& outcome) {
    std::vector<ProfileRecord> records;
    for (const auto& [name, bytes] : outcome.files) {
        for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
            records.push_back(decodeRecord(
                std::span<const std::byte, kRecordSize>(bytes.data() + at, kRecordSize)));
        }
    }
    return records;
}

// The stories hold what they are meant to show, so that the comparison above compares them:
// a record filled to its limit, an hourly alert, a new period's file beside the old one, spans
// of dial-up connections.
TEST(EventDrivenStories, TheStoriesFillARecordAlertStartANewPeriodAndDial) {
    const Outcome adapter = StoryRun(stories()[0], false).play();
    EXPECT_GE(adapter.files.size(), 2u) << "a new period's file beside the old one's backup";
    ASSERT_EQ(adapter.alerts.size(), 1u);
    EXPECT_NE(adapter.alerts[0].find("1 hour"), std::string::npos) << adapter.alerts[0];
    const auto adapterRecords = allRecords(adapter);
    EXPECT_TRUE(std::any_of(adapterRecords.begin(), adapterRecords.end(), [](const auto& r) {
        return r.downloaded() == SpanBytes::kFieldMax;
    })) << "a record filled to its limit";

    const Outcome dialled = StoryRun(stories()[1], false).play();
    const auto dialledRecords = allRecords(dialled);
    EXPECT_EQ(dialledRecords.size(), 3u) << "the header and two spans";
}

}  // namespace
}  // namespace kestro::test
