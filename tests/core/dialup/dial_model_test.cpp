/*
 * Drives the dial window's model through DialupRig, against phone book entries whose dials are
 * scripted: they can report a busy line, fail with a code, connect after some seconds or be
 * refused at once. connectWith starts a dial, each rig.second() advances the simulated service and
 * the window's timers by one second, and handleDialNotices or handleNextDialNotice takes the
 * queued progress notices. The tests cover the entry list and stored user names, the redial
 * countdown shown on the Connect button, cancelling, refused dials, service failures, keeping the
 * password out of every visible text and store, and timer ticks that arrive while a message box is
 * open.
 */
#include "core/dialup/dial_model.h"

#include <gtest/gtest.h>

#include "dialup_rig.h"

namespace kestro::test {
namespace {

// The line logged after each hang-up, expected right after the cause of the disconnection.
const std::string kDisconnected = "Disconnection occurred, please wait if no mouse-click response.";

// Every caption the Connect button showed, one entry per change.
std::vector<std::string> connectCaptionsUntilConnected(DialupRig& rig) {
    // Starts from the current caption and adds a caption only when it changes. It stops at
    // "Connected" or after 120 seconds, so a caption held for several seconds is listed once.
    std::vector<std::string> seen{rig.c().dialButton.caption};
    for (int i = 0; i < 120 && rig.c().status != "Connected"; ++i) {
        rig.second();
        if (rig.c().dialButton.caption != seen.back()) {
            seen.push_back(rig.c().dialButton.caption);
        }
    }
    return seen;
}

// The countdown is over when its timer is off, the button reads Connect again, and both the redial
// count and the countdown second are back at 0.
void expectCountdownOver(const DialupRig& rig) {
    EXPECT_FALSE(rig.c().redialTimer.enabled);
    EXPECT_EQ(rig.c().dialButton.caption, "Connect");
    EXPECT_EQ(rig.dial.redialCount(), 0);
    EXPECT_EQ(rig.dial.redialSecond(), 0);
}

TEST(DialWindow, CreationListsEntriesAndLoadsTheFirstEntrysUserName) {
    DialupRig rig;
    rig.addEntry("Office", {}, "anna");
    rig.addEntry("Home", {}, "bert");
    rig.open();

    EXPECT_EQ(rig.c().entries.items, (std::vector<std::string>{"Office", "Home"}));
    EXPECT_EQ(rig.c().entries.itemIndex, 0);
    EXPECT_EQ(rig.c().userName.text, "anna");
    EXPECT_EQ(rig.c().password.text, "");
    EXPECT_EQ(rig.c().exitButton.caption, "E&xit");
    // Opening the window makes one taskbar call with true.
    EXPECT_EQ(rig.host.taskbarCalls, (std::vector<bool>{true}));

    // Choosing another entry loads its user name only once the entry is clicked.
    rig.dial.chooseEntry(1);
    rig.dial.entryClicked();
    EXPECT_EQ(rig.c().userName.text, "bert");
}

TEST(DialWindow, BusyLineTwiceIsRedialledAfterCountdownsThenConnects) {
    DialupRig rig;
    rig.addEntry("Office", {.busyTimes = 2, .connectAfter = 3}, "anna");
    rig.open();
    rig.connectWith("pw");

    // Each busy signal runs a countdown of five one-second captions, "Redial 5" to "Redial 1", and
    // then the button returns to Connect. Two busy signals give 1 + 6 + 6 = 13 captions.
    const std::vector<std::string> countdown{"Redial 5", "Redial 4", "Redial 3",
                                             "Redial 2", "Redial 1", "Connect"};
    std::vector<std::string> expected{"Connect"};
    expected.insert(expected.end(), countdown.begin(), countdown.end());
    expected.insert(expected.end(), countdown.begin(), countdown.end());
    EXPECT_EQ(connectCaptionsUntilConnected(rig), expected);

    ASSERT_EQ(rig.ras.dials.size(), 3u);
    for (const RasDialParams& d : rig.ras.dials) {
        EXPECT_EQ(d.entryName, "Office");
        EXPECT_EQ(d.userName, "anna");
        EXPECT_EQ(d.password, "pw");
    }
    // The log was cleared by the last dial, which then counted its redial.
    EXPECT_EQ(rig.c().log.lines, (std::vector<std::string>{"Times of redialing = 2"}));
    EXPECT_EQ(rig.dial.redialCount(), 0);
    EXPECT_EQ(rig.c().password.text, "");
    EXPECT_EQ(rig.c().exitButton.caption, "Exit");
    EXPECT_TRUE(rig.c().watchTimer.enabled);
    EXPECT_FALSE(rig.c().showing);
    // The user name is stored with the entry, but the password is not.
    EXPECT_FALSE(rig.ras.phoneBook[0].stored.passwordSaved);
    EXPECT_EQ(rig.ras.phoneBook[0].stored.userName, "anna");

    // The watch needs one more tick after "Connected" to count the connection as up and add the
    // Disconnect item.
    rig.second();
    EXPECT_TRUE(rig.dial.isConnected());
    EXPECT_EQ(rig.tray.captions().back(), "Disconnect Office");
}

TEST(DialWindow, BusySignalShowsTextLogsHangsUpAndCountsDown) {
    DialupRig rig;
    rig.addEntry("Office", {.busyTimes = 1});
    rig.open();
    rig.connectWith("pw");
    rig.second();
    EXPECT_EQ(rig.c().status, "Connecting device");
    // While dialling, Connect is disabled, Exit reads Cancel and the watch timer is off; the busy
    // signal turns the watch back on.
    EXPECT_EQ(rig.host.trayPictures, (std::vector<int>{14}));
    EXPECT_FALSE(rig.c().dialButton.enabled);
    EXPECT_EQ(rig.c().exitButton.caption, "Cancel");
    EXPECT_FALSE(rig.c().watchTimer.enabled);

    rig.second();
    EXPECT_EQ(rig.c().status, "The line is busy.");
    EXPECT_EQ(rig.c().log.lines,
              (std::vector<std::string>{"The line is busy.  Error code = 676", kDisconnected}));
    EXPECT_EQ(rig.ras.hangUps.size(), 1u);
    EXPECT_EQ(rig.host.trayPictures.back(), 0);
    EXPECT_TRUE(rig.c().redialTimer.enabled);
    EXPECT_TRUE(rig.c().watchTimer.enabled);

    // Six seconds cover the five-second countdown, so a second dial is made, which clears the log
    // and logs one redial.
    rig.seconds(6);
    EXPECT_EQ(rig.ras.dials.size(), 2u);
    EXPECT_EQ(rig.c().log.lines, (std::vector<std::string>{"Times of redialing = 1"}));
}

// A line that stays busy is dialled six times in all. Then "The line is still busy" is logged and
// the countdown ends, and 20 more seconds make no further dial.
TEST(DialWindow, SixthBusySignalEndsWithLineStillBusy) {
    DialupRig rig;
    rig.addEntry("Office", {.busyTimes = 99});
    rig.open();
    rig.connectWith("pw");
    ASSERT_TRUE(rig.secondsUntil([&] { return rig.logHas("The line is still busy"); }));

    EXPECT_EQ(rig.ras.dials.size(), 6u);
    expectCountdownOver(rig);
    rig.seconds(20);
    EXPECT_EQ(rig.ras.dials.size(), 6u);
}

TEST(DialWindow, ErrorsDuringTheDial) {
    struct Row {
        RasCode code;
        const char* status;
        // The logged line has the form "<status>  Error code = <code>", which is what the check
        // below builds.
        bool logged;  // the service's text is logged with its code
        bool hangsUp;
        bool redials;
    };
    // Only a busy line and no answer start a redial. Every code except Pending hangs up, and the
    // Hang Up button stays enabled exactly when no hang-up happened.
    const Row rows[] = {
        {ras::LineBusy, "The line is busy.", true, true, true},
        {ras::NoAnswer, "There is no answer.", true, true, true},
        {650, "Dial-up error 650.", true, true, false},
        {ras::DeviceNotFound, "Modem or other connecting device not found", false, true, false},
        {800, "Error, code = 800", false, true, false},
        {ras::Pending, "An operation is pending.", true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        DialupRig rig;
        sim::DialScript script;
        script.failWith = r.code;
        // Each row's script is set so that the dial fails with that row's code: no answer for
        // NoAnswer, and one busy signal for LineBusy.
        script.noAnswer = r.code == ras::NoAnswer;
        script.busyTimes = r.code == ras::LineBusy ? 1 : 0;
        rig.addEntry("Office", script);
        rig.open();
        rig.connectWith("pw");
        rig.seconds(2);

        EXPECT_EQ(rig.c().status, r.status);
        EXPECT_EQ(rig.dial.lastDialError(), r.code);
        EXPECT_EQ(rig.logHas(std::string(r.status) + "  Error code = " + std::to_string(r.code)),
                  r.logged);
        EXPECT_EQ(rig.ras.hangUps.size(), r.hangsUp ? 1u : 0u);
        EXPECT_EQ(rig.c().hangUpButton.enabled, !r.hangsUp);
        EXPECT_EQ(rig.c().redialTimer.enabled, r.redials);
    }
}

TEST(DialWindow, CancelMidDialHangsUpOnceAndShowsTheFollowingDisconnection) {
    DialupRig rig;
    rig.addEntry("Office", {.connectAfter = 10});
    rig.open();
    rig.connectWith("pw");
    rig.seconds(2);
    ASSERT_EQ(rig.c().exitButton.caption, "Cancel");

    // Cancelling two seconds into a dial that would connect at 10 seconds logs the cancel and the
    // disconnection, restores the controls and keeps the window shown.
    rig.dial.exitClicked();
    EXPECT_EQ(rig.c().log.lines,
              (std::vector<std::string>{"Received cancel command", kDisconnected}));
    EXPECT_TRUE(rig.c().dialButton.enabled);
    EXPECT_TRUE(rig.c().refreshButton.enabled);
    EXPECT_TRUE(rig.c().password.enabled);
    EXPECT_FALSE(rig.c().hangUpButton.enabled);
    EXPECT_EQ(rig.c().exitButton.caption, "Exit");
    EXPECT_TRUE(rig.c().showing);

    // The disconnection notice that follows the cancel shows code 631's text, but it does not hang
    // up a second time.
    rig.dial.handleDialNotices();
    EXPECT_EQ(rig.c().status, "The port was disconnected by the user.");
    EXPECT_TRUE(rig.logHas("The port was disconnected by the user.  Error code = 631"));
    EXPECT_EQ(rig.ras.hangUps.size(), 1u);

    // After 12 seconds, past the scripted connect at 10, nothing has connected.
    rig.seconds(12);
    EXPECT_FALSE(rig.dial.isConnected());
    EXPECT_EQ(rig.c().status, "Not connected");
}

TEST(DialWindow, CountdownStopsOnEditsSelectionAndPressOnConnect) {
    const std::vector<std::pair<const char*, std::function<void(DialModel&)>>> actions{
        {"user name edited", [](DialModel& d) { d.userNameEdited("other"); }},
        {"password edited", [](DialModel& d) { d.passwordEdited("pw2"); }},
        {"entry changed", [](DialModel& d) { d.chooseEntry(1); }},
        {"mouse down on Connect", [](DialModel& d) { d.dialPressed(); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        DialupRig rig;
        rig.addEntry("Office", {.busyTimes = 99});
        rig.addEntry("Home");
        rig.open();
        rig.connectWith("pw");
        // The busy signal arrives at 2 seconds and the first countdown takes 5, so the redial
        // comes at 7 and its busy signal at 8. That leaves "Redial 4" on the button at 11 seconds.
        rig.seconds(11);  // a busy signal, one redial, its busy signal, a countdown running
        ASSERT_EQ(rig.dial.redialCount(), 1);
        ASSERT_EQ(rig.c().dialButton.caption, "Redial 4");

        act(rig.dial);
        expectCountdownOver(rig);
        // Ten more seconds after the action make no third dial, so each action stops the countdown
        // for good.
        rig.seconds(10);
        EXPECT_EQ(rig.ras.dials.size(), 2u);
    }
}

TEST(DialWindow, ConnectRefusedWithoutEntryOrPassword) {
    struct Row {
        bool withEntry;
        const char* password;
        const char* box;
    };
    // One row has no phone book entry and the other has an empty password. Each should give
    // exactly one error box and one beep, with no dial made.
    const Row rows[] = {{false, "pw", "No phone book entry"}, {true, "", "Please enter password"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.box);
        DialupRig rig;
        if (r.withEntry) {
            rig.addEntry("Office");
        }
        rig.open();
        rig.second();  // the watch enables Connect
        ASSERT_TRUE(rig.c().dialButton.enabled);
        rig.connectWith(r.password);

        ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
        EXPECT_TRUE(rig.dialogs.boxes[0].error);
        EXPECT_EQ(rig.dialogs.boxes[0].text, r.box);
        EXPECT_EQ(rig.dialogs.beeps, 1);
        EXPECT_TRUE(rig.ras.dials.empty());
        // After the refusal both timers are off, so for 5 more seconds the watch lists no
        // connections.
        EXPECT_FALSE(rig.c().watchTimer.enabled);
        EXPECT_FALSE(rig.c().redialTimer.enabled);
        const int listed = rig.ras.enumConnectionsCalls;
        rig.seconds(5);
        EXPECT_EQ(rig.ras.enumConnectionsCalls, listed);  // the watch waits for a dial
    }
}

TEST(DialWindow, EnterInThePasswordBoxDialsOnlyWithAPassword) {
    DialupRig rig;
    rig.addEntry("Office");
    rig.open();
    // Enter with an empty password returns false and dials nothing. Other keys return false, and
    // only Enter with a password dials and returns true, with no box shown.
    EXPECT_FALSE(rig.dial.passwordKeyTyped('\r'));
    rig.dial.passwordEdited("pw");
    EXPECT_FALSE(rig.dial.passwordKeyTyped('x'));
    EXPECT_TRUE(rig.ras.dials.empty());
    EXPECT_TRUE(rig.dial.passwordKeyTyped('\r'));
    EXPECT_EQ(rig.ras.dials.size(), 1u);
    EXPECT_TRUE(rig.dialogs.boxes.empty());
}

TEST(DialWindow, DialRefusedAtOnceReturnsToNotConnected) {
    struct Row {
        const char* name;
        bool withHandle;
    };
    // In both rows the dial fails with DeviceNotFound: in one it is refused before a connection
    // exists, and in the other a connection is made and refused at once. Only the row with a
    // connection needs a hang-up, and both end with no connection listed and one stored-params
    // call.
    for (const Row& r : {Row{"no connection made", false}, Row{"connection made", true}}) {
        SCOPED_TRACE(r.name);
        DialupRig rig;
        sim::ScriptedEntry& e =
            rig.addEntry("Office", {.failWith = ras::DeviceNotFound, .refuseAtOnce = r.withHandle});
        (void)e;
        if (!r.withHandle) {
            rig.ras.fail.dial = ras::DeviceNotFound;
        }
        rig.open();
        rig.connectWith("pw");

        EXPECT_EQ(rig.c().status, "Modem or other connecting device not found");
        EXPECT_TRUE(rig.c().dialButton.enabled);
        EXPECT_FALSE(rig.c().hangUpButton.enabled);
        EXPECT_EQ(rig.c().exitButton.caption, "Exit");
        EXPECT_TRUE(rig.c().watchTimer.enabled);
        EXPECT_EQ(rig.ras.hangUps.size(), r.withHandle ? 1u : 0u);
        EXPECT_EQ(rig.ras.connectionCount(), 0u);
        EXPECT_EQ(rig.ras.setCalls.size(), 1u);
    }
}

TEST(DialWindow, StoredParamsAndTheirFailures) {
    DialupRig rig;
    sim::ScriptedEntry& office = rig.addEntry("Office", {}, "anna");
    office.stored.password = "saved";
    office.stored.passwordSaved = true;
    rig.open();
    EXPECT_EQ(rig.c().userName.text, "anna");
    // A password the entry has saved is loaded into the box along with the user name.
    EXPECT_EQ(rig.c().password.text, "saved");

    rig.ras.fail.getParams = 623;
    rig.dial.userNameEdited("typed");
    rig.dial.loadParams();
    EXPECT_EQ(rig.c().userName.text, "typed");
    EXPECT_EQ(rig.c().log.lines,
              (std::vector<std::string>{"Error : The phone book entry cannot be found."}));
    EXPECT_EQ(rig.c().log.scrolledTo, 0);

    rig.ras.fail.getParams = 0;
    rig.ras.fail.enumEntries = 5;
    // When the entry names cannot be read, the list empties, the adapters are rebuilt once, and
    // the log scrolls to its last line.
    rig.dial.refresh();
    // The reason follows the fixed line, in the window and not only in a log.
    const std::vector<std::string>& lines = rig.c().log.lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Error : Cannot retrieve entry names",
                                        "Error : Dial-up error 5."}));
    EXPECT_EQ(rig.c().log.scrolledTo, static_cast<int>(lines.size()) - 1);
    EXPECT_TRUE(rig.c().entries.items.empty());
    EXPECT_EQ(rig.host.adapterRebuilds, 1);

    rig.ras.fail.enumEntries = 0;
    rig.addEntry("Home", {}, "bert");
    // After a working refresh the list holds both entries, the first entry's user name is loaded
    // again, and a second rebuild is counted.
    rig.dial.refresh();
    EXPECT_EQ(rig.c().entries.items, (std::vector<std::string>{"Office", "Home"}));
    EXPECT_EQ(rig.c().userName.text, "anna");
    EXPECT_EQ(rig.host.adapterRebuilds, 2);
}

TEST(DialWindow, PasswordIsNeverLoggedShownOrStored) {
    const std::string secret = "Secr3t!pw";
    // The scripts cover a busy signal with a redial, two kinds of failure and a dial that
    // connects.
    for (sim::DialScript script :
         {sim::DialScript{.busyTimes = 1}, sim::DialScript{.failWith = 650},
          sim::DialScript{.failWith = 800}, sim::DialScript{}}) {
        DialupRig rig;
        rig.addEntry("Office", script);
        rig.open();
        rig.connectWith(secret);
        std::vector<std::string> shown;
        for (int i = 0; i < 15; ++i) {
            rig.second();
            shown.push_back(rig.c().status);
            shown.push_back(rig.c().dialButton.caption);
            for (const std::string& line : rig.c().log.lines) {
                shown.push_back(line);
            }
            for (const std::string& item : rig.tray.captions()) {
                shown.push_back(item);
            }
        }
        for (const std::string& text : shown) {
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
        // Every stored-params call sends an empty password and asks for the stored one to be
        // removed.
        for (const auto& call : rig.ras.setCalls) {
            EXPECT_EQ(call.params.password, "");
            EXPECT_TRUE(call.removePassword);
        }
        EXPECT_FALSE(rig.ras.phoneBook[0].stored.passwordSaved);
    }
}

TEST(DialWindow, ExitHidesTheWindowAndForgetsThePassword) {
    DialupRig rig;
    rig.addEntry("Office");
    rig.open();
    rig.dial.passwordEdited("pw");
    rig.host.taskbarCalls.clear();
    rig.dial.exitClicked();
    EXPECT_FALSE(rig.c().showing);
    // Exit hides and minimises the window, empties the password and makes one taskbar call with
    // false. When the main window is showing, the second Exit makes no taskbar call.
    EXPECT_TRUE(rig.c().minimized);
    EXPECT_EQ(rig.c().password.text, "");
    EXPECT_EQ(rig.host.taskbarCalls, (std::vector<bool>{false}));

    rig.host.mainShowing = true;
    rig.dial.show();
    rig.host.taskbarCalls.clear();
    rig.dial.exitClicked();
    EXPECT_TRUE(rig.host.taskbarCalls.empty());
}

TEST(DialWindow, LateNoticesOfAReplacedDialAreDropped) {
    DialupRig rig;
    rig.addEntry("Office", {.busyTimes = 1, .connectAfter = 5});
    rig.open();
    rig.connectWith("pw");
    // From here on, notices are queued as if from the service's thread and wait until the window
    // takes them.
    rig.ras.notifyFromThread = true;
    rig.ras.advanceSeconds(2);  // busy, not yet handled
    rig.dial.hangUp();
    rig.dial.chooseEntry(0);
    rig.connectWith("pw");  // a new dial before the window saw the busy signal
    // The busy notice queued for the replaced dial is dropped. It starts no redial and leaves no
    // error, and only the new dial's "Opening port" shows.
    rig.dial.handleDialNotices();

    EXPECT_FALSE(rig.c().redialTimer.enabled);
    EXPECT_EQ(rig.dial.lastDialError(), 0u);
    EXPECT_EQ(rig.c().status, "Opening port");
    ASSERT_TRUE(rig.secondsUntil([&] { return rig.dial.isConnected(); }, 10));
}

TEST(DialWindow, NoticesFromTheServicesThreadWakeTheWindow) {
    DialupRig rig;
    rig.addEntry("Office");
    int wakes = 0;
    // The waker runs once for each notice queued from the service's thread, while the status stays
    // empty until the window takes the notices.
    rig.dial.setNoticeWaker([&] { ++wakes; });
    rig.ras.notifyFromThread = true;
    rig.open();
    rig.connectWith("pw");
    rig.ras.advanceSeconds(3);
    EXPECT_EQ(wakes, 4);  // opening port, connecting device, authenticating, connected
    EXPECT_EQ(rig.c().status, "");
    rig.dial.handleDialNotices();
    EXPECT_EQ(rig.c().status, "Connected");
}

// The window takes one notice for each wake-up: states reported faster than the window runs
// are each shown in turn, none skipped, and a wake-up with nothing queued changes nothing.
TEST(DialWindow, EachWakeUpShowsTheNextStateTheDialReported) {
    DialupRig rig;
    rig.addEntry("Office");
    rig.open();
    rig.connectWith("pw");
    rig.ras.advanceSeconds(3);  // all four notices queue before the window runs

    std::vector<std::string> shown;
    // Five wake-ups for four queued notices: each wake-up shows the next state, and the fifth
    // finds the queue empty and leaves "Connected" as it was.
    for (int wake = 0; wake < 5; ++wake) {
        rig.dial.handleNextDialNotice();
        shown.push_back(rig.c().status);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Opening port", "Connecting device",
                                               "Authenticating", "Connected", "Connected"}));
    EXPECT_FALSE(rig.c().showing) << "the window hides on the connected notice";
}

// The box opens inside the click, before the window has stopped its timers: their ticks
// still arrive and must find them off.
TEST(DialWindow, TimerTicksUnderTheBoxDoNothingWhileTheirTimersAreOff) {
    DialupRig rig;
    rig.addEntry("Office");
    rig.open();
    rig.second();
    ASSERT_TRUE(rig.c().watchTimer.enabled);
    const int listed = rig.ras.enumConnectionsCalls;
    int nested = 0;
    // The box opened by the Connect click runs ten seconds of ticks inside it, and it opens only
    // once.
    rig.dialogs.whileOpen = [&] {
        ++nested;
        rig.seconds(10);
    };
    rig.connectWith("");

    EXPECT_EQ(nested, 1);
    EXPECT_EQ(rig.dialogs.boxes.size(), 1u);
    // During those ticks the watch lists no connections and no dial or countdown starts, so the
    // timers were already off when the ticks arrived.
    EXPECT_EQ(rig.ras.enumConnectionsCalls, listed);
    EXPECT_TRUE(rig.ras.dials.empty());
    EXPECT_EQ(rig.dial.redialSecond(), 0);
    EXPECT_EQ(rig.c().dialButton.caption, "Connect");
}

}  // namespace
}  // namespace kestro::test
