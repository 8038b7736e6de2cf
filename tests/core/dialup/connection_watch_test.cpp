/*
 * Checks how the dial window's connection watch follows connections it finds on the simulated
 * remote-access service: ones made by other programs, ones that drop or change state, ones with
 * errors, and failing service calls. Each rig.second() advances the rig by one second and runs the
 * window's timers. The tests change the service through rig.ras, then read the window's controls
 * through rig.c(), the tray menu's captions and what the host recorded, such as taskbar calls and
 * main ticks. A Disconnect item in the tray menu is expected exactly while a watched connection is
 * up, and it is removed when that connection ends.
 */
#include <gtest/gtest.h>

#include "dialup_rig.h"

namespace kestro::test {
namespace {

using Items = std::vector<std::string>;

// rfind from position 0 only matches at the start of the caption, so this counts the items whose
// caption begins with "Disconnect ".
int disconnectItems(const TrayMenu& tray) {
    int n = 0;
    for (const std::string& caption : tray.captions()) {
        n += caption.rfind("Disconnect ", 0) == 0 ? 1 : 0;
    }
    return n;
}

TEST(ConnectionWatch, ConnectionMadeByAnotherProgramIsPickedUpWithinASecond) {
    struct Row {
        const char* name;
        bool tray;
        std::vector<PhoneBookCheck> checks;
        bool checkedOn;
    };
    // Rows that differ in the phone book's spelling or check give different recorded states. A
    // differently cased name does not match, and with two "Office" items the checked later one
    // still gives a recorded entry. The tray flag alone decides whether a Disconnect item and a
    // taskbar call appear.
    const Row rows[] = {
        {"checked entry", true, {{"Home", true}, {"Office", true}}, true},
        {"entry not checked", true, {{"Office", false}}, false},
        {"name differs in case", true, {{"office", true}}, false},
        {"tray off, later item checked", false, {{"Office", false}, {"Office", true}}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialupRig rig;
        rig.addEntry("Office");
        rig.host.trayInUse = r.tray;
        rig.host.phoneBook = r.checks;
        rig.open();
        rig.second();
        ASSERT_EQ(rig.c().status, "Not connected");
        // Cleared so the comparison below sees only the taskbar calls caused by picking up the
        // connection.
        rig.host.taskbarCalls.clear();

        const RasHandle handle = rig.ras.addConnection("Office");
        rig.second();
        EXPECT_TRUE(rig.dial.isConnected());
        EXPECT_EQ(rig.dial.connectedEntry(), "Office");
        EXPECT_EQ(rig.dial.connection().handle, handle);
        EXPECT_EQ(rig.dial.connectedEntryIsRecorded(), r.checkedOn);
        EXPECT_EQ(rig.c().status, "Connected");
        EXPECT_FALSE(rig.c().dialButton.enabled);
        EXPECT_FALSE(rig.c().refreshButton.enabled);
        EXPECT_TRUE(rig.c().hangUpButton.enabled);
        EXPECT_FALSE(rig.c().showing);
        // A picked-up connection leads to one taskbar call with false when the tray is in use, and
        // to none when it is not.
        EXPECT_EQ(rig.host.taskbarCalls, r.tray ? std::vector<bool>{false} : std::vector<bool>{});
        Items expected = kTrayItems;
        if (r.tray) {
            expected.push_back("Disconnect Office");
        }
        EXPECT_EQ(rig.tray.captions(), expected);

        // Later ticks change nothing; the check is taken only when the connection comes up.
        rig.host.phoneBook = {{"Office", !r.checkedOn}};
        // After the window is shown again, three more ticks leave it showing and do not add a
        // second Disconnect item.
        rig.dial.show();
        rig.seconds(3);
        EXPECT_EQ(rig.tray.captions(), expected);
        EXPECT_EQ(rig.dial.connectedEntryIsRecorded(), r.checkedOn);
        EXPECT_TRUE(rig.c().showing);
    }
}

TEST(ConnectionWatch, ConnectionThatDropsResetsTheWindowAndTheMenu) {
    DialupRig rig;
    // The scripted entry connects 2 seconds after the dial and drops 4 seconds after that, so the
    // waits of 5 and 10 seconds cover both.
    rig.addEntry("Office", {.connectAfter = 2, .dropAfter = 4});
    rig.host.phoneBook = {{"Office", true}};
    rig.open();
    rig.connectWith("pw");
    ASSERT_TRUE(rig.secondsUntil([&] { return rig.dial.isConnected(); }, 5));
    EXPECT_EQ(disconnectItems(rig.tray), 1);
    EXPECT_TRUE(rig.dial.connectedEntryIsRecorded());

    ASSERT_TRUE(rig.secondsUntil([&] { return !rig.dial.isConnected(); }, 10));
    EXPECT_EQ(rig.tray.captions(), kTrayItems);
    EXPECT_EQ(rig.c().status, "Not connected");
    EXPECT_EQ(rig.dial.connectedEntry(), "");
    EXPECT_TRUE(rig.c().dialButton.enabled);
    EXPECT_TRUE(rig.c().refreshButton.enabled);
    EXPECT_TRUE(rig.c().entries.enabled);
    EXPECT_FALSE(rig.c().hangUpButton.enabled);
    EXPECT_EQ(rig.c().exitButton.caption, "Exit");
    // Contrast this with the test below: a connection that disappears keeps the recorded flag, but
    // one that leaves Connected while still listed clears it.
    EXPECT_TRUE(rig.dial.connectedEntryIsRecorded());  // kept when the connection just vanishes
    // The host was not stopped here, so the drop runs no main tick.
    EXPECT_EQ(rig.host.mainTicks, 0);
}

TEST(ConnectionWatch, ListedConnectionLeavingConnectedEndsIt) {
    DialupRig rig;
    rig.host.phoneBook = {{"Office", true}};
    rig.open();
    const RasHandle handle = rig.ras.addConnection("Office");
    rig.second();
    ASSERT_TRUE(rig.dial.connectedEntryIsRecorded());

    // The connection is still listed but no longer Connected. It stops counting as up, its
    // Disconnect item goes, and its state text shows with Hang Up enabled.
    rig.ras.setStatus(handle, ras::ConnectDevice);
    rig.second();
    EXPECT_FALSE(rig.dial.isConnected());
    EXPECT_FALSE(rig.dial.connectedEntryIsRecorded());
    EXPECT_EQ(rig.tray.captions(), kTrayItems);
    EXPECT_EQ(rig.c().status, "Connecting device");
    EXPECT_FALSE(rig.c().dialButton.enabled);
    EXPECT_TRUE(rig.c().hangUpButton.enabled);

    // Returning to Connected brings back exactly one Disconnect item.
    rig.ras.setStatus(handle, ras::Connected);
    rig.second();
    EXPECT_TRUE(rig.dial.isConnected());
    EXPECT_EQ(disconnectItems(rig.tray), 1);
}

// The main tick run for a connection that ended while stopped may open a box, in which the
// watch ticks again: the end is handled once.
TEST(ConnectionWatch, WhileStoppedTheEndRunsOneMainTickEvenUnderItsOwnBox) {
    // With the host stopped, the end of the connection should run one main tick. That tick opens
    // an error box, and each nested box level runs two more watch ticks, up to three levels deep.
    // The test expects the end to be handled only once, with the connection already seen as down
    // during that single tick.
    DialupRig rig;
    rig.host.stopDown = true;
    rig.open();
    const RasHandle handle = rig.ras.addConnection("Office");
    rig.second();
    ASSERT_TRUE(rig.dial.isConnected());

    std::vector<bool> connectedAtTick;
    int depth = 0;
    rig.host.onMainTick = [&] {
        connectedAtTick.push_back(rig.dial.isConnected());
        rig.dialogs.showError("save failed");
    };
    rig.dialogs.whileOpen = [&] {
        if (++depth < 4) {
            rig.dial.watchTick();
            rig.dial.watchTick();
        }
        --depth;
    };
    rig.ras.dropConnection(handle);
    rig.dial.watchTick();

    EXPECT_EQ(rig.host.mainTicks, 1);
    EXPECT_EQ(connectedAtTick, (std::vector<bool>{false}));
    EXPECT_EQ(rig.c().status, "Not connected");
    EXPECT_EQ(rig.tray.captions(), kTrayItems);
}

TEST(ConnectionWatch, DisconnectItemShowsOnceWhileTheTrayIsToggled) {
    DialupRig rig;
    // The main window's "Show icon in tray" handler: switching on while connected adds the
    // item; switching off leaves the menu alone.
    auto setTray = [&](bool on) {
        if (on && !rig.host.trayInUse && rig.dial.isConnected()) {
            rig.tray.addDisconnectItem(disconnectCaption(rig.dial.connectedEntry()));
        }
        rig.host.trayInUse = on;
    };
    rig.host.trayInUse = false;
    rig.open();
    const RasHandle handle = rig.ras.addConnection("Office");
    rig.second();
    ASSERT_TRUE(rig.dial.isConnected());
    EXPECT_EQ(disconnectItems(rig.tray), 0);

    // Each toggle of the tray switch, including turning it on while the item is already there,
    // leaves exactly one Disconnect item, and it stays the last item.
    for (bool on : {true, false, true, false, true}) {
        setTray(on);
        rig.seconds(2);
        EXPECT_EQ(disconnectItems(rig.tray), 1);
        EXPECT_EQ(rig.tray.captions().back(), "Disconnect Office");
    }

    // It goes with the connection, also when the tray was switched off meanwhile.
    setTray(false);
    // Dropping the connection with the tray switched off still removes the item. Switching the
    // tray back on afterward adds nothing, because nothing is connected.
    rig.ras.dropConnection(handle);
    rig.second();
    EXPECT_EQ(rig.tray.captions(), kTrayItems);
    setTray(true);
    rig.seconds(2);
    EXPECT_EQ(disconnectItems(rig.tray), 0);
}

TEST(ConnectionWatch, ClickOnTheDisconnectItemHangsUp) {
    // An "Extra" item after the Disconnect item decides the expected count after the click: 1 when
    // another item follows it, 0 when it is last. Either way the connection is hung up at once and
    // the tray picture goes back to 0.
    for (bool otherItemAfter : {false, true}) {
        SCOPED_TRACE(otherItemAfter);
        DialupRig rig;
        rig.open();
        const RasHandle handle = rig.ras.addConnection("Office");
        rig.second();
        if (otherItemAfter) {
            rig.tray.append("Extra");
        }
        rig.dial.disconnectFromTray();
        EXPECT_EQ(rig.ras.hangUps, (std::vector<RasHandle>{handle}));
        EXPECT_EQ(disconnectItems(rig.tray), otherItemAfter ? 1 : 0);
        EXPECT_EQ(rig.host.trayPictures.back(), 0);

        rig.second();
        EXPECT_FALSE(rig.dial.isConnected());
        EXPECT_EQ(rig.c().status, "Not connected");
        EXPECT_TRUE(rig.c().dialButton.enabled);
    }
}

TEST(ConnectionWatch, StatusCarryingAnErrorOrAnUnknownState) {
    struct Row {
        RasState state;
        RasCode error;
        const char* status;
        bool hangsUp;
    };
    // The error codes NoAnswer, DeviceNotFound and 800 hang the connection up, while Pending and
    // UserDisconnection only show their text. The unknown states 9999 and 23 show an empty status.
    // No row counts as connected.
    const Row rows[] = {
        {ras::ConnectDevice, ras::NoAnswer, "There is no answer.", true},
        {ras::Connected, ras::Pending, "An operation is pending.", false},
        {ras::Connected, ras::UserDisconnection, "The port was disconnected by the user.", false},
        {ras::Connected, 800, "Error, code = 800", true},
        {ras::Connected, ras::DeviceNotFound, "Modem or other connecting device not found", true},
        {9999, ras::Success, "", false},
        {23, ras::Success, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        DialupRig rig;
        rig.open();
        const RasHandle handle = rig.ras.addConnection("Office", r.state, r.error);
        rig.second();
        EXPECT_FALSE(rig.dial.isConnected());
        EXPECT_EQ(rig.c().status, r.status);
        EXPECT_EQ(rig.ras.hangUps,
                  r.hangsUp ? std::vector<RasHandle>{handle} : std::vector<RasHandle>{});
        EXPECT_EQ(disconnectItems(rig.tray), 0);
    }
}

TEST(ConnectionWatch, FailingCallsLeaveTheConnectionStateAsItWas) {
    DialupRig rig;
    rig.open();
    rig.ras.addConnection("Office");
    rig.second();
    ASSERT_TRUE(rig.dial.isConnected());

    // While listing connections fails, the status shows the error, but the connection and its
    // Disconnect item are kept.
    rig.ras.fail.enumConnections = 5;
    rig.seconds(2);
    EXPECT_EQ(rig.c().status, "Error : Cannot retrieve connection details");
    EXPECT_TRUE(rig.dial.isConnected());
    EXPECT_EQ(disconnectItems(rig.tray), 1);

    rig.ras.fail.enumConnections = 0;
    // A failing status call also keeps the connection and its item, and the host runs no main
    // tick, so a failed call is not treated as a connection that ended.
    rig.ras.fail.status = 5;
    rig.seconds(2);
    EXPECT_TRUE(rig.dial.isConnected());
    EXPECT_EQ(disconnectItems(rig.tray), 1);
    EXPECT_EQ(rig.host.mainTicks, 0);
}

TEST(ConnectionWatch, TwoConnectionsEndOnTheSecond) {
    DialupRig rig;
    rig.open();
    rig.ras.addConnection("Office");
    // With two connections listed, the second one, Home, is the one followed. Home is still
    // connecting, so the window is not connected even though Office is up.
    const RasHandle second = rig.ras.addConnection("Home", ras::ConnectDevice);
    rig.second();
    EXPECT_EQ(rig.dial.connectedEntry(), "Home");
    EXPECT_EQ(rig.dial.connection().handle, second);
    EXPECT_EQ(rig.c().status, "Connecting device");
    EXPECT_FALSE(rig.dial.isConnected());

    rig.ras.setStatus(second, ras::Connected);
    rig.second();
    EXPECT_TRUE(rig.dial.isConnected());
    EXPECT_EQ(rig.dial.connectedEntry(), "Home");
    EXPECT_EQ(disconnectItems(rig.tray), 1);
}

TEST(ConnectionWatch, ServiceFailingEveryCall) {
    DialupRig rig;
    rig.addEntry("Office");
    // Every service call fails with code 5. Opening logs the failure to read entry names, and the
    // watch then reports its own failure on each tick.
    rig.ras.fail.everyCall(5);
    rig.open();
    EXPECT_TRUE(rig.logHas("Error : Cannot retrieve entry names"));
    rig.seconds(3);
    EXPECT_EQ(rig.c().status, "Error : Cannot retrieve connection details");
    EXPECT_FALSE(rig.dial.isConnected());

    rig.ras.fail.everyCall(0);
    // One refresh with working calls fills the entry list so that Connect can reach the dial,
    // whose failure shows as "Error, code = 5" and leaves the watch timer running.
    rig.dial.refresh();
    rig.ras.fail.everyCall(5);
    rig.connectWith("pw");
    EXPECT_EQ(rig.c().status, "Error, code = 5");
    EXPECT_TRUE(rig.c().watchTimer.enabled);
    // Exit, the tray's Disconnect and Refresh all run while every call fails, and none of them
    // changes the disconnected state or the tray menu.
    rig.dial.exitClicked();
    rig.dial.disconnectFromTray();
    rig.dial.refresh();
    rig.seconds(3);
    EXPECT_EQ(rig.c().status, "Error : Cannot retrieve connection details");
    EXPECT_FALSE(rig.dial.isConnected());
    EXPECT_EQ(rig.tray.captions(), kTrayItems);
}

}  // namespace
}  // namespace kestro::test
