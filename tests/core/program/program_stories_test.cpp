// Whole stories of the program, from start-up through dialling, recording, alerts and the
// end, each one timed script against every model and the real store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/text/stored_texts.h"
#include "program_rig.h"

namespace kestro::test {
namespace {

// Dials "Office" from the dial-up window at 10:00:00 with the password "secret" and plays on
// until `until`.
void dialTheOfficeAtTen(ProgramRig& rig, const char* until) {
    DialModel& dial = rig.program->dialup();
    rig.play({{"2024/03/20 10:00:00",
               [&] {
                   dial.show();
                   dial.passwordEdited("secret");
                   dial.dialPressed();
                   dial.dialChosenEntry();
               }}},
             until);
}

TEST(ProgramStories, BusyLineTwiceThenConnectedForAnHourAndAQuarter) {
    ProgramRig rig("2024/03/20 09:59:00");
    rig.personalFile();
    rig.setting("CheckSixtyMinsToAlert", "1");
    rig.setting("CheckAlertNoSound", "1");
    rig.setting("Check In Tray", "1");
    rig.ras.phoneBook.push_back(
        {"Office", {"anna", "", false}, {.busyTimes = 2, .connectAfter = 3}});
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.program->mainWindow().tickEnabled());

    DialModel& dial = rig.program->dialup();
    dialTheOfficeAtTen(rig, "2024/03/20 10:01:00");
    ASSERT_TRUE(dial.isConnected());
    ASSERT_EQ(rig.ras.dials.size(), 3u) << "two busy lines, then the call that connects";
    EXPECT_EQ(rig.program->trayMenu().captions().back(), "Disconnect Office");
    auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    const std::string opened = records[1].startStamp;

    rig.play({{"2024/03/20 11:15:45", [&] { dial.disconnectFromTray(); }}}, "2024/03/20 11:16:10");
    EXPECT_FALSE(dial.isConnected());
    EXPECT_FALSE(rig.program->trayMenu().hasDisconnectItem());
    records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].startStamp, opened);
    EXPECT_EQ(records[1].endStamp.substr(0, 18), "2024/03/20, 11:15:");
    EXPECT_GE(records[1].minutes, 74);
    EXPECT_EQ(rig.program->tracking().state().spanRecord, 2);
    ASSERT_EQ(rig.alertHost.alerts.size(), 1u) << "one hourly alert in 75 minutes";
    EXPECT_EQ(rig.alertHost.alerts[0]->message().rfind("1 hour\r\n\r\n", 0), 0u);
    EXPECT_TRUE(rig.sound.requested.empty()) << "the sound is switched off";
    for (const auto& box : rig.store.dialogs.boxes) {
        EXPECT_EQ(box.text.find("secret"), std::string::npos);
    }
}

// Starts the program with the phone book's "Office" entry, which connects three seconds after
// its dial, and dials it from the dial-up window at 10:00:00.
bool startAndDialTheOfficeAtTen(ProgramRig& rig) {
    rig.ras.phoneBook.push_back({"Office", {"anna", "", false}, {.connectAfter = 3}});
    if (!rig.start()) {
        return false;
    }
    dialTheOfficeAtTen(rig, "2024/03/20 10:00:00");
    return true;
}

// With "Also show alerts as desktop notifications" ticked, the hourly alert and the warning
// that its sound file is missing each show their window and also reach the desktop's
// notifications, the warning first as it comes first; unticked, the windows alone show.
TEST(ProgramStories, AnHourOnlineWithAndWithoutDesktopNotifications) {
    for (const std::string ticked : {"1", "0"}) {
        SCOPED_TRACE("Check Desktop Notifications = " + ticked);
        ProgramRig rig("2024/03/20 09:59:00");
        rig.personalFile();
        rig.setting("CheckSixtyMinsToAlert", "1");
        rig.setting("Check Desktop Notifications", ticked);
        ASSERT_TRUE(startAndDialTheOfficeAtTen(rig));
        rig.play({}, "2024/03/20 11:01:30");

        ASSERT_EQ(rig.alertHost.alerts.size(), 1u);
        ASSERT_EQ(rig.alertHost.warnings.size(), 1u);
        if (ticked == "0") {
            EXPECT_TRUE(rig.notifier.notices.empty());
            continue;
        }
        ASSERT_EQ(rig.notifier.notices.size(), 2u);
        EXPECT_EQ(rig.notifier.notices[0],
                  "Qor Kestro v3.2 | alertB.wav not found. Play no sound.");
        EXPECT_EQ(rig.notifier.notices[1].rfind(
                      "Qor Kestro v3.2 Alert | 1 hour\n\nDownloaded Bytes: ", 0),
                  0u)
            << rig.notifier.notices[1];
        EXPECT_EQ(rig.notifier.notices[1].find('\r'), std::string::npos);
    }
}

// Without a sound device every sound fails alike: the status line tells it, never a warning
// window or a desktop notice, and the second alert tells nothing new.
TEST(ProgramStories, TwoHoursOnlineWithoutASoundDevice) {
    ProgramRig rig("2024/03/20 09:59:00");
    rig.personalFile();
    std::ofstream(rig.store.disk.root + "alertB.wav") << "RIFF....WAVEfmt ";
    rig.sound.failing = true;
    rig.setting("CheckSixtyMinsToAlert", "1");
    rig.setting("Check Desktop Notifications", "1");
    ASSERT_TRUE(startAndDialTheOfficeAtTen(rig));
    rig.play({}, "2024/03/20 12:01:30");

    ASSERT_EQ(rig.alertHost.alerts.size(), 2u);
    EXPECT_EQ(rig.sound.requested.size(), 2u);
    EXPECT_TRUE(rig.alertHost.warnings.empty());
    ASSERT_EQ(rig.notifier.notices.size(), 2u);
    for (const std::string& notice : rig.notifier.notices) {
        EXPECT_EQ(notice.rfind("Qor Kestro v3.2 Alert | ", 0), 0u) << notice;
    }
    EXPECT_EQ(rig.program->tracking().view().statusLine, "Failing to play sound.");
}

TEST(ProgramStories, AWatchedAdapterThatComesAndGoes) {
    ProgramRig rig("2024/03/20 10:00:00");
    rig.personalFile();
    rig.setting("Check Options Adapters", "2");
    rig.setting("0", "eth0", "Adapters");
    rig.net.params.dnsServers = {"192.0.2.53"};
    rig.net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 5000, 700);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.program->adapters().listMode());

    auto address = [&](const char* ip) {
        return [&rig, ip] { rig.net.adapters[0].addresses = {{ip, "255.255.255.0"}}; };
    };
    auto counters = [&](std::uint64_t in, std::uint64_t out) {
        return [&rig, in, out] {
            rig.net.interfaces[0].inOctets = in;
            rig.net.interfaces[0].outOctets = out;
        };
    };
    rig.play({{"2024/03/20 10:00:50", address("192.0.2.10")},
              {"2024/03/20 10:30:00", counters(905'000, 50'700)},
              {"2024/03/20 11:15:45", address("0.0.0.0")}},
             "2024/03/20 11:16:00");
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1],
              span("2024/03/20, 10:00:50 am", "2024/03/20, 11:15:45 am", 75, 900'000, 50'000));
    EXPECT_EQ(rig.program->tracking().view().adapter, "eth0");
}

TEST(ProgramStories, ASecondCopyShowsItsMessageAndTouchesNothing) {
    ProgramRig rig;
    rig.personalFile();
    rig.lockHeld = true;
    const auto before = rig.store.bytesOf("home.kst");
    EXPECT_FALSE(rig.start());
    EXPECT_TRUE(rig.program->anotherCopyRuns());
    EXPECT_FALSE(rig.program->mainWindow().tickEnabled());
    ASSERT_EQ(rig.store.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.store.dialogs.boxes[0].text,
              "Qor Kestro v3.2 " + texts::decode(texts::AlreadyRunningMessage));
    EXPECT_EQ(rig.settings.writes, 0);
    EXPECT_EQ(rig.store.bytesOf("home.kst"), before);
}

TEST(ProgramStories, StopDownWhileTheConnectionDropsStillClosesTheSpan) {
    ProgramRig rig("2024/03/20 10:00:00");
    rig.personalFile();
    rig.setting("Check In Tray", "1");
    const RasHandle line = rig.ras.addConnection("Office");  // dialled by another program
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 10:10:00");
    ASSERT_TRUE(rig.program->tracking().state().spanOpen);

    rig.program->mainWindow().toggleDisabled();
    ASSERT_FALSE(rig.program->mainWindow().tickEnabled());
    EXPECT_EQ(rig.program->mainWindow().tray().picture, TrayPicture::Disabled);
    rig.play({{"2024/03/20 10:20:07", [&] { rig.ras.dropConnection(line); }}},
             "2024/03/20 10:20:30");
    EXPECT_FALSE(rig.program->tracking().state().spanOpen);
    const auto records = rig.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].endStamp.substr(0, 18), "2024/03/20, 10:20:");
    EXPECT_EQ(rig.program->mainWindow().tray().picture, TrayPicture::Disabled);
}

TEST(ProgramStories, EndingTheProgramSavesTheRunningSpan) {
    ProgramRig rig("2024/03/20 10:00:00");
    rig.personalFile();
    rig.ras.addConnection("Office");
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 10:05:07");
    rig.program->mainWindow().sessionEnding(true);
    ASSERT_TRUE(rig.program->mainWindow().end().requested);
    rig.program->saveBeforeEnd();
    EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:05:07 am");
}

// The session asks to save before a log-off that can still be cancelled: the running span is
// saved there and then, tracking goes on in the same record; while Disabled nothing is written.
TEST(ProgramStories, ASaveRequestOfTheSessionSavesTheSpanAndTrackingGoesOn) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "Disabled" : "tracking");
        ProgramRig rig("2024/03/20 10:00:00");
        rig.personalFile();
        rig.ras.addConnection("Office");
        ASSERT_TRUE(rig.start());
        rig.play({}, "2024/03/20 10:05:07");
        if (disabled) {
            rig.program->mainWindow().toggleDisabled();
        }
        const auto before = rig.store.bytesOf("home.kst");
        const std::string start = rig.records()[1].startStamp;
        rig.program->saveRunningSpanNow();
        EXPECT_FALSE(rig.program->mainWindow().end().requested);
        if (disabled) {
            EXPECT_EQ(rig.store.bytesOf("home.kst"), before);
            continue;
        }
        EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:05:07 am");
        rig.play({}, "2024/03/20 10:06:30");
        ASSERT_EQ(rig.records().size(), 2u);
        EXPECT_EQ(rig.records()[1].endStamp, "2024/03/20, 10:06:30 am");
        EXPECT_EQ(rig.records()[1].startStamp, start);
    }
}

// A tunnel interface that is up (a program of the user's made it) counts only once the user
// ticks its option; until then nothing is recorded and nothing is stored.
TEST(ProgramStories, ATunnelThatIsUpRecordsOnlyWithItsOptionTicked) {
    struct Case {
        const char* name;
        const char* stored;  // "Check Tunnel Interfaces", or null
        bool tickedByTheUser;
        std::size_t records;
    };
    const Case cases[] = {
        {"never ticked", nullptr, false, 1},
        {"stored unticked", "0", false, 1},
        {"stored ticked", "1", false, 2},
        {"ticked by the user", nullptr, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRig rig("2024/03/20 10:00:00");
        rig.personalFile();
        if (c.stored != nullptr) {
            rig.setting("Check Tunnel Interfaces", c.stored);
        }
        rig.tunnel.reading = {true, "tun0", "10.8.0.2/255.255.255.0",
                              Usage{.downloaded = 100, .uploaded = 10}};
        rig.tunnel.up = true;
        ASSERT_TRUE(rig.start());
        const int writesBefore = rig.settings.writes;
        if (c.tickedByTheUser) {
            rig.program->adapters().setCountTunnels(true);
        }
        rig.play({{"2024/03/20 10:01:00", [&] { rig.tunnel.moved(4100, 610); }},
                  {"2024/03/20 10:02:30", [&] { rig.tunnel.up = false; }}},
                 "2024/03/20 10:03:00");
        const auto records = rig.records();
        ASSERT_EQ(records.size(), c.records);
        if (c.records == 2) {
            EXPECT_EQ(records[1],
                      span("2024/03/20, 10:00:01 am", "2024/03/20, 10:02:30 am", 2, 4000, 600));
        }
        EXPECT_EQ(rig.settings.writes - writesBefore, c.tickedByTheUser ? 1 : 0);
        EXPECT_EQ(readSetting(rig.settings, rig.key, "Check Tunnel Interfaces"),
                  c.tickedByTheUser ? "1" : (c.stored ? c.stored : ""));
    }
}

TEST(ProgramStories, FirstStartWithNothingStoredWritesNothing) {
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 09:59:30");
    EXPECT_EQ(rig.settings.writes, 0);
    EXPECT_TRUE(rig.program->adapters().dialupMode());
    EXPECT_TRUE(rig.program->mainWindow().window().visible);
    EXPECT_EQ(rig.program->tracking().view().statusLine, texts::decode(texts::NoFileStatus));
    EXPECT_EQ(rig.program->tracking().view().periodLine, texts::decode(texts::NoFilePeriodLine));
}

// A stored personal file name is checked like a typed one: a name that leads into another
// folder, names a folder, holds control characters or names an account of dots only chooses
// no file, says so in the status
// line, and nothing is written where it points.
TEST(ProgramStories, AStoredNameThatIsNoPlainFileNameChoosesNoFile) {
    struct Row {
        const char* stored;
        const char* lyingAt;  // a valid personal file where the name leads, or nullptr
    };
    const Row rows[] = {
        {"sub/home.kst", "sub/home.kst"},
        {"home\x7f.kst", "home\x7f.kst"},
        {"home\n.kst", "home\n.kst"},
        {"a\\home.kst", "a\\home.kst"},
        {"..", nullptr},
        {".", nullptr},
        // Dots only before the extension: backups would go to the folder above, or to the
        // program folder itself.
        {"...kst", "...kst"},
        {"..kst", "..kst"},
        {".kst", ".kst"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        ProgramRig rig("2024/03/20 10:00:00");
        // Windows keeps control characters out of file names: no file can lie there.
        const bool lies =
            r.lyingAt != nullptr && (rig.store.disk.fs.separator() == '/' ||
                                     std::none_of(r.lyingAt, r.lyingAt + std::strlen(r.lyingAt),
                                                  [](char c) { return c >= 0 && c < 0x20; }));
        if (lies) {
            rig.store.putFile(r.lyingAt, {header("2024/03/01", "2024/04/01", 1, 31)});
        }
        const auto before = lies ? rig.store.bytesOf(r.lyingAt) : std::vector<std::byte>{};
        rig.setting("Personal Account", r.stored);
        rig.ras.addConnection("Office");
        ASSERT_TRUE(rig.start());
        rig.play({}, "2024/03/20 10:01:30");
        EXPECT_FALSE(rig.program->tracking().state().headerValid);
        EXPECT_EQ(rig.program->tracking().view().statusLine,
                  texts::decode(texts::RefusedFileNameStatus));
        if (lies) {
            EXPECT_EQ(rig.store.bytesOf(r.lyingAt), before) << "nothing is written there";
        }
        EXPECT_TRUE(rig.store.dialogs.boxes.empty());
    }
}

}  // namespace
}  // namespace kestro::test
