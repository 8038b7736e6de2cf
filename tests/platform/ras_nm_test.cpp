// The network manager backend against the mock manager of python3-dbusmock on a private bus:
// the phone book, stored user names, dials with their progress and endings, hang-up,
// connections made elsewhere, the password agent, a missing manager or bus, and the active
// connections as the manager's signals tell them.

#include <gtest/gtest.h>

#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/nm/nm_ras_service.h"
#include "platform/linux/nm/nm_secret_agent.h"
#include "platform/linux/nm/nm_state_table.h"
#include "ras_nm_mock.h"
#include "ras_notices.h"

namespace kestro::test {
namespace {

using nm::NmRasService;

// NetworkManager's own numbering of active-connection states (2 activated, 4 deactivated) and
// device states (40 prepare, 50 config, 120 failed), which the mock carries in its signals as the
// manager would.
constexpr uint kActivated = 2;
constexpr uint kDeactivated = 4;
constexpr uint kDevicePrepare = 40;
constexpr uint kDeviceConfig = 50;
constexpr uint kDeviceFailed = 120;

// Each test gets a fresh private bus, a mock manager with the Home ISP profile on it, and a new
// service. They must be made in that order: the bus points the system bus variable at itself, so
// the mock and then the service find it there.
class NmServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A machine without the tools skips the test; GTEST_SKIP returns from SetUp and the test
        // body does not run.
        if (const std::string why = missingTools(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        bus_ = std::make_unique<PrivateBus>();
        // A fatal failure in SetUp stops the test before its body, so no test runs against a bus
        // or mock that did not start.
        ASSERT_TRUE(bus_->running()) << "the private bus did not start";
        mock_ = std::make_unique<NmMock>(*bus_);
        ASSERT_TRUE(mock_->running()) << "the mock network manager did not start";
        // The stored user name "old" lets tests see it replaced. homeIsp_ keeps the profile's
        // object path for tests that attach active connections to it or ask the agent about it.
        homeIsp_ = mock_->addProfile("Home ISP", "pppoe", {{"pppoe", {{"username", "old"}}}});
        // Made last, once the system bus variable names the private bus, so the service talks to
        // the mock.
        ras_ = std::make_unique<NmRasService>();
    }

    // Dials Home ISP and waits until the manager has taken the dial up.
    RasHandle dialHomeIsp(RecordedNotices& notices) {
        // The dial parameters are entry, user name and password; the notifier records each state
        // and code the dial reports.
        RasResult<RasHandle> started =
            ras_->dial({"Home ISP", "joe", "s3cret"}, notices.notifier());
        // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_TRUE(started.ok());
        EXPECT_FALSE(started.value.none());
        return started.value;
    }

    // Members are destroyed in reverse order: the service goes first, then the mock stops, then
    // the bus stops and puts the old address back.
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<NmMock> mock_;
    std::unique_ptr<NmRasService> ras_;
    QString homeIsp_;
};

// Home ISP, added in SetUp, comes first; the wired and wireless profiles are left out. The rest
// keep the order in which they were added, not sorted by name.
TEST_F(NmServiceTest, PhoneBookHoldsDialUpProfilesByIdInTheManagersOrder) {
    mock_->addProfile("Office LAN", "802-3-ethernet");
    mock_->addProfile("Mobile", "gsm");
    mock_->addProfile("Cafe", "802-11-wireless");
    mock_->addProfile("Work VPN", "vpn");
    mock_->addProfile("Tunnel", "wireguard");

    RasResult<std::vector<std::string>> entries = ras_->enumEntries();

    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries.value,
              (std::vector<std::string>{"Home ISP", "Mobile", "Work VPN", "Tunnel"}));
}

// One row per profile type: the setting and key that hold the user name, and whether the password
// flags live inside the setting's "data" string map (VPNs) or as a field of the setting. The value
// 2 is NetworkManager's "not saved" secret flag.
TEST_F(NmServiceTest, KeepsTheUserNameInTheTypesFieldAndMarksThePasswordNotSaved) {
    struct Row {
        const char* what;
        const char* type;
        const char* setting;
        const char* userKey;
        bool flagsInData;
        const char* service = "";      // a VPN's plug-in
        const char* dataUserKey = "";  // where that plug-in reads the user name first
    };
    const Row rows[] = {
        {"pppoe", "pppoe", "pppoe", "username", false},
        {"gsm", "gsm", "gsm", "username", false},
        {"cdma", "cdma", "cdma", "username", false},
        {"vpn", "vpn", "vpn", "user-name", true},
        {"openvpn", "vpn", "vpn", "user-name", true, "org.freedesktop.NetworkManager.openvpn",
         "username"},
        {"pptp", "vpn", "vpn", "user-name", true, "org.freedesktop.NetworkManager.pptp", "user"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string name = std::string("Entry ") + row.what;
        // Each profile starts with the user name "old" under the type's own key, so the test can
        // see it replaced.
        nm::NmSettings extra{{row.setting, {{row.userKey, "old"}}}};
        if (row.flagsInData) {
            // "service-kept" is a key the service has no reason to touch; it checks that the data
            // map is merged, not replaced.
            nm::NmStringMap data{{"service-kept", "yes"}};
            // The plain "vpn" row has no data user key and no service type, so only the profile's
            // own user name is written for it.
            if (*row.dataUserKey != '\0') {
                data.insert(row.dataUserKey, "old");
                extra[row.setting].insert("service-type", row.service);
            }
            extra[row.setting].insert("data", QVariant::fromValue(data));
        }
        // Each row gets its own profile, "Entry pppoe", "Entry gsm" and so on, so earlier rows
        // cannot affect later ones.
        const QString profile = mock_->addProfile(QString::fromStdString(name), row.type, extra);

        // Even with a password given and the last argument true, the password is not stored, as
        // the checks that follow require.
        ASSERT_EQ(ras_->setEntryDialParams({name, "joe", "typed"}, true), ras::Success);

        RasResult<StoredDialParams> stored = ras_->getEntryDialParams(name);
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(stored.value.userName, "joe");
        EXPECT_FALSE(stored.value.passwordSaved);
        EXPECT_EQ(stored.value.password, "");
        // The profile is read back from the mock, not through the service, so the checks see what
        // the manager holds.
        const QVariantMap setting = mock_->profileSettings(profile).value(row.setting);
        EXPECT_EQ(setting.value(row.userKey).toString(), "joe");
        if (row.flagsInData) {
            const nm::NmStringMap data = nm::stringMapOf(setting.value("data"));
            // Inside a VPN's data map the flags are the string "2"; for the other types the field
            // is an unsigned number, checked below.
            EXPECT_EQ(data.value("password-flags"), "2");
            EXPECT_EQ(data.value("service-kept"), "yes") << "the plug-in's other data stays";
            if (*row.dataUserKey != '\0') {
                EXPECT_EQ(data.value(row.dataUserKey), "joe")
                    << "the plug-in reads this user name before the profile's";
            }
        } else {
            EXPECT_EQ(setting.value("password-flags").toUInt(), 2u);
        }
    }
}

// "Office LAN" exists but is wired, so a profile that is not dial-up is refused exactly like a
// name the manager does not know.
TEST_F(NmServiceTest, AnEntryNotInThePhoneBookIsNotFound) {
    mock_->addProfile("Office LAN", "802-3-ethernet");
    for (const std::string name : {"Nowhere", "Office LAN"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ras_->getEntryDialParams(name).error, nm::EntryNotFound);
        EXPECT_EQ(ras_->setEntryDialParams({name, "joe", ""}, true), nm::EntryNotFound);
        // A null notifier is enough here, since the dial fails before it reports anything.
        RasResult<RasHandle> dialled = ras_->dial({name, "joe", "pw"}, nullptr);
        EXPECT_EQ(dialled.error, nm::EntryNotFound);
        EXPECT_TRUE(dialled.value.none());
    }
}

// With the mock's default activation, Connected arrives without the test sending any signal.
TEST_F(NmServiceTest, ADialThatTheManagerActivatesReportsConnectedAndIsListedUntilHungUp) {
    RecordedNotices notices;
    const RasHandle handle = dialHomeIsp(notices);
    // OpenPort is reported inside dial() itself, before any event is processed.
    ASSERT_FALSE(notices.seen.empty()) << "the dial reports opening the port at once";
    EXPECT_EQ(notices.seen.front(), (std::pair<RasState, RasCode>{ras::OpenPort, 0}));

    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::Connected); }));
    RasResult<std::vector<RasConnection>> listed = ras_->enumConnections();
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value.size(), 1u);
    EXPECT_EQ(listed.value[0].handle, handle);
    EXPECT_EQ(listed.value[0].entryName, "Home ISP");
    EXPECT_EQ(ras_->getConnectStatus(handle).value.state, ras::Connected);

    // Hang-up completes before it returns: the mock's active connection is already gone on the
    // next line.
    EXPECT_EQ(ras_->hangUp(handle), ras::Success);
    EXPECT_TRUE(mock_->activePathOf("Home ISP").isEmpty());
    EXPECT_TRUE(ras_->enumConnections().value.empty());
    EXPECT_EQ(ras_->getConnectStatus(handle).error, nm::InvalidHandle);
    // Ending a connection that is up adds no notice with an error; the last notice stays Connected
    // with code 0.
    EXPECT_EQ(notices.seen.back(), (std::pair<RasState, RasCode>{ras::Connected, 0}))
        << "a connection that is up ends without a dial error";
}

// The mock leaves the activation activating, so the test drives device progress and the final
// state by its own signals.
TEST_F(NmServiceTest, DeviceProgressIsReportedAndTheActivationThenConnects) {
    mock_->activateStaysActivating();
    RecordedNotices notices;
    const RasHandle handle = dialHomeIsp(notices);
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::ConnectDevice); }));
    const QString active = mock_->activePathOf("Home ISP");

    // A move from prepare to config is reported as state 3, which getConnectStatus then answers as
    // well.
    mock_->emitDeviceState(NmMock::ModemDevice, kDeviceConfig, kDevicePrepare, 0);
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(3); }));
    EXPECT_EQ(ras_->getConnectStatus(handle).value.state, 3u);
    mock_->emitActiveState(active, kActivated, 1);
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::Connected); }));
    // The count is taken after Connected; the device failure sent next (reason 23) must add
    // nothing to it.
    const std::size_t count = notices.seen.size();
    mock_->emitDeviceState(NmMock::ModemDevice, kDeviceFailed, 100, 23);
    // A predicate that never holds just processes events for 200 ms, so that a late notice would
    // have time to arrive; the result is ignored.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(notices.seen.size(), count) << "nothing is reported once the dial has ended";
}

// How the manager ends a dial, and the error the dial reports for it.
TEST_F(NmServiceTest, EndingsOfADialReadAsTheServicesErrorCodes) {
    // Each row ends the dial either by a device state with a device reason or by an
    // active-connection state with its reason, and gives the error the dial must report.
    struct Row {
        const char* what;
        bool fromDevice;  // else from the active connection
        uint state;
        uint reason;
        RasCode expected;
    };
    const Row rows[] = {
        {"busy line", true, kDeviceFailed, 23, ras::LineBusy},
        {"no dial tone", true, kDeviceFailed, 24, nm::NoDialTone},
        {"no carrier", true, kDeviceFailed, 25, nm::NoCarrier},
        {"no answer", true, kDeviceFailed, 26, ras::NoAnswer},
        {"modem not found", true, kDeviceFailed, 43, ras::DeviceNotFound},
        {"cancelled at the device", true, kDeviceFailed, 39, ras::UserDisconnection},
        {"connect timeout", false, kDeactivated, 6, ras::NoAnswer},
        {"missing secrets", false, kDeactivated, 9, nm::AuthenticationFailed},
        {"login refused", false, kDeactivated, 10, nm::AuthenticationFailed},
    };
    // The mock keeps this activation mode for every row, since each row dials again.
    mock_->activateStaysActivating();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordedNotices notices;
        const RasHandle handle = dialHomeIsp(notices);
        ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::ConnectDevice); }));
        const QString active = mock_->activePathOf("Home ISP");

        if (row.fromDevice) {
            mock_->emitDeviceState(NmMock::ModemDevice, row.state, kDevicePrepare, row.reason);
        } else {
            mock_->emitActiveState(active, row.state, row.reason);
        }
        ASSERT_TRUE(processEventsUntil([&] { return notices.endedWith(row.expected); }));
        // The ending carries its error on the last state reached, ConnectDevice, rather than
        // adding a new state.
        EXPECT_EQ(notices.seen.back().first, ras::ConnectDevice);
        RasResult<RasConnectStatus> status = ras_->getConnectStatus(handle);
        EXPECT_EQ(status.value.error, row.expected);
        // Hanging up an ended dial still succeeds and removes the manager's active connection, so
        // the next row starts with none.
        EXPECT_EQ(ras_->hangUp(handle), ras::Success);
        EXPECT_TRUE(mock_->activePathOf("Home ISP").isEmpty());
    }
}

// The mock refuses ActivateConnection with this error name; the dial reports it through the
// notices rather than as dial()'s result.
TEST_F(NmServiceTest, AnActivationRefusedForWantOfADeviceReportsTheDeviceNotFound) {
    mock_->activateFails("org.freedesktop.NetworkManager.UnknownDevice");
    RecordedNotices notices;
    const RasHandle handle = dialHomeIsp(notices);

    ASSERT_TRUE(processEventsUntil([&] { return notices.endedWith(ras::DeviceNotFound); }));
    EXPECT_EQ(ras_->getConnectStatus(handle).value.error, ras::DeviceNotFound);
    EXPECT_EQ(ras_->hangUp(handle), ras::Success);
}

// Hang-up happens while the activation is still activating.
TEST_F(NmServiceTest, HangingUpWhileDiallingReportsTheUserDisconnectionAndDeactivates) {
    mock_->activateStaysActivating();
    RecordedNotices notices;
    const RasHandle handle = dialHomeIsp(notices);
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::ConnectDevice); }));

    EXPECT_EQ(ras_->hangUp(handle), ras::Success);

    // The user disconnection is reported during hangUp() itself; no events are processed before
    // this check.
    EXPECT_EQ(notices.seen.back(),
              (std::pair<RasState, RasCode>{ras::ConnectDevice, ras::UserDisconnection}));
    EXPECT_TRUE(mock_->activePathOf("Home ISP").isEmpty());
    // A second hang-up finds the handle already released.
    EXPECT_EQ(ras_->hangUp(handle), nm::InvalidHandle);
}

// No events are processed between dial and hang-up, so the service has not yet handled the
// manager's reply to the activation. The activation is undone once that reply comes, which the
// test waits for, and Connected is never reported.
TEST_F(NmServiceTest, HangingUpBeforeTheManagerAnswersUndoesTheActivation) {
    RecordedNotices notices;
    const RasHandle handle = dialHomeIsp(notices);

    EXPECT_EQ(ras_->hangUp(handle), ras::Success);
    EXPECT_TRUE(notices.endedWith(ras::UserDisconnection));

    EXPECT_TRUE(processEventsUntil([&] { return mock_->activePathOf("Home ISP").isEmpty(); }));
    EXPECT_FALSE(notices.has(ras::Connected));
}

// The wired connection is dropped. The two dial-up ones are listed in the order they were added,
// and their states are read from the manager: activated gives Connected, activating (1) gives
// ConnectDevice.
TEST_F(NmServiceTest, ConnectionsMadeByAnotherProgramAreListedWithTheirState) {
    const QString mobile = mock_->addProfile("Mobile", "gsm");
    const QString lan = mock_->addProfile("Office LAN", "802-3-ethernet");
    mock_->addActiveConnection(lan, "lan", kActivated);
    mock_->addActiveConnection(homeIsp_, "other", kActivated);
    mock_->addActiveConnection(mobile, "mobile", 1);

    RasResult<std::vector<RasConnection>> listed = ras_->enumConnections();

    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value.size(), 2u) << "a wired connection is no dial-up connection";
    EXPECT_EQ(listed.value[0].entryName, "Home ISP");
    EXPECT_EQ(listed.value[1].entryName, "Mobile");
    EXPECT_EQ(ras_->getConnectStatus(listed.value[0].handle).value.state, ras::Connected);
    EXPECT_EQ(ras_->getConnectStatus(listed.value[1].handle).value.state, ras::ConnectDevice);
    // Handles stay stable between listings, so a handle from one listing can be used after the
    // next.
    EXPECT_EQ(ras_->enumConnections().value[0].handle, listed.value[0].handle)
        << "a connection keeps its handle from one listing to the next";

    // Hang-up also ends a connection that another program made, not just the service's own dials.
    EXPECT_EQ(ras_->hangUp(listed.value[0].handle), ras::Success);
    EXPECT_TRUE(mock_->activePathOf("Home ISP").isEmpty());
}

AdapterInfo adapterRow(const std::string& name, const std::string& address) {
    return {name, name, {}, 7, {{address, "255.255.255.0"}}};
}

TEST_F(NmServiceTest, TheAdapterOfAnActiveDialUpConnectionIsNamedByItsEntry) {
    const QString lan = mock_->addProfile("Office LAN", "802-3-ethernet");
    mock_->addActiveConnection(lan, "lan", kActivated);
    EXPECT_TRUE(ras_->enumConnections().value.empty());
    // While only a wired connection is active, even ppp0 is not claimed by any entry.
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("ppp0", "10.0.0.2")), std::nullopt)
        << "a wired connection on the device names nothing";

    mock_->addActiveConnection(homeIsp_, "isp", kActivated);
    RasResult<std::vector<RasConnection>> listed = ras_->enumConnections();
    ASSERT_EQ(listed.value.size(), 1u);
    // Once Home ISP is active, the adapter of its device is named after the entry; an adapter with
    // another name and address names nothing.
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("ppp0", "10.0.0.2")), "Home ISP");
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("eth0", "10.0.0.3")), std::nullopt);

    EXPECT_EQ(ras_->hangUp(listed.value[0].handle), ras::Success);
    // Called only so that the service reads the list again; the entry's name is dropped from
    // connectionCarriedBy with this listing.
    ras_->enumConnections();
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("ppp0", "10.0.0.2")), std::nullopt)
        << "the name goes with the connection";
}

// What the manager shows of a plug-in VPN that is up: the VPN's active connection lists the
// carrier device underneath (which a wired connection of its own keeps up), and the tunnel
// appears as one more connection, "tun0", of type "tun", activated outside any profile. Only the
// VPN is a dial-up connection; its tunnel is the adapter that holds the VPN's address.
TEST_F(NmServiceTest, AnActiveVpnIsOneConnectionAndItsTunnelTheAdapterHoldingItsAddress) {
    // Both devices are in state 100, NetworkManager's activated device state.
    const QString carrier = mock_->addEthernetDevice("carrier", "eth0", 100);
    mock_->addEthernetDevice("tunnel", "tun0", 100);
    const QString wired = mock_->addProfile("Wired", "802-3-ethernet");
    mock_->addActiveConnection(wired, "wired", kActivated);
    const QString vpn = mock_->addProfile("Office VPN", "vpn");
    const QString tun = mock_->addProfile("tun0", "tun");
    const QString active = mock_->addActiveConnection(vpn, "vpn", kActivated);
    mock_->attachIp4Config(active, "/org/freedesktop/NetworkManager/IP4Config/7", "10.8.0.6");
    mock_->addActiveConnection(tun, "tun0", kActivated);
    // the VPN on its carrier, as the manager lists it
    const QDBusMessage set = mock_->call(active, "org.freedesktop.DBus.Properties", "Set",
                                         {nm::kActiveIface, "Devices",
                                          QVariant::fromValue(QDBusVariant(QVariant::fromValue(
                                              QList<QDBusObjectPath>{QDBusObjectPath(carrier)})))});
    ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();

    RasResult<std::vector<RasConnection>> listed = ras_->enumConnections();
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value.size(), 1u) << "the tunnel's own connection is no dial-up connection";
    EXPECT_EQ(listed.value[0].entryName, "Office VPN");
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("tun0", "10.8.0.6")), "Office VPN");
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("eth0", "192.168.1.20")), std::nullopt)
        << "the carrier device underneath keeps its own name";
}

// A plug-in VPN dialled as the manager does it: the activation lists the carrier underneath,
// already up; the VPN goes from asking for secrets to connecting and taking its addresses,
// without preparing, and is then activated. The dial reports the VPN's states, and the
// carrier's say nothing of the dial.
TEST_F(NmServiceTest, AVpnDialReportsTheVpnsOwnStatesAndNotTheCarriers) {
    // The carrier device is up and a wired connection of its own is active on it, as when a VPN is
    // started over a LAN.
    const QString carrier = mock_->addEthernetDevice("carrier", "eth0", 100);
    mock_->addActiveConnection(mock_->addProfile("Wired", "802-3-ethernet"), "wired", kActivated);
    const QString vpn = mock_->addProfile("Office VPN", "vpn");
    // The activation mode is set before the dial, so the dial's activation takes the
    // VPN-on-carrier path.
    mock_->activateVpnOnCarrier(carrier);
    RecordedNotices notices;
    ASSERT_TRUE(ras_->dial({"Office VPN", "anna", "s3cret"}, notices.notifier()).ok());
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::ConnectDevice); }));
    const QString active = mock_->activePathOf("Office VPN");
    EXPECT_EQ(mock_->userNameAtActivation(), "anna")
        << "the typed user name is in the profile when the manager activates it";

    // Carrier device changes, including a failure with reason 36, must produce no notice, as the
    // exact list checked below shows.
    mock_->emitDeviceState(carrier, kDeviceConfig, 100, 0);
    mock_->emitDeviceState(carrier, kDeviceFailed, kDeviceConfig, 36);
    // NetworkManager's VPN connection states: 2 need-auth, 3 connect, 4 IP config get.
    constexpr uint kNeedAuth = 2, kConnect = 3, kIpConfigGet = 4;
    for (const uint state : {kNeedAuth, kConnect, kIpConfigGet}) {
        mock_->emitVpnState(active, state, 1);
    }
    // 21 is the notice the last of these VPN states produces; once it is seen, all three have been
    // handled.
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(21); }));
    mock_->emitActiveState(active, kActivated, 1);
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::Connected); }));

    // One notice for each VPN state, in the order sent, between ConnectDevice and Connected, with
    // no preparing step and nothing from the carrier.
    const std::vector<std::pair<RasState, RasCode>> expected{
        {ras::OpenPort, 0}, {ras::ConnectDevice, 0}, {ras::Authenticate, 0}, {14, 0}, {21, 0},
        {ras::Connected, 0}};
    EXPECT_EQ(notices.seen, expected);
    // The single update is the dial writing the typed user name into the profile before activating
    // it.
    EXPECT_EQ(mock_->profileUpdates(vpn), 1);
    // Storing the same user name again while the VPN activates must not rewrite the profile.
    EXPECT_EQ(ras_->setEntryDialParams({"Office VPN", "anna", ""}, true), ras::Success);
    EXPECT_EQ(mock_->profileUpdates(vpn), 1)
        << "storing what the profile keeps does not change it while it activates";
}

// How a plug-in VPN's dial ends by the VPN's own reason: the manager times a silent server out
// (reason 6) after the profile's vpn.timeout; a login the server refused it ends with no reason
// (0), after the plug-in's failure signal says so.
TEST_F(NmServiceTest, AVpnsOwnFailureReasonsReadAsTheServicesErrorCodes) {
    // Each row ends the VPN with a VPN failed state and a reason, optionally preceded by the
    // plug-in's login-failed signal, and gives the error expected.
    struct Row {
        const char* what;
        bool loginFailedSignal;
        uint reason;
        RasCode expected;
    };
    const Row rows[] = {
        {"server never answers", false, 6, ras::NoAnswer},
        {"no secrets", false, 9, nm::AuthenticationFailed},
        {"plug-in stopped", false, 4, nm::DeviceError},
        {"login refused by the server", true, 0, nm::AuthenticationFailed},
        {"ended without a reason", false, 0, nm::ConnectionDropped},
    };
    // NetworkManager's VPN failed connection state.
    constexpr uint kVpnFailed = 6;
    const QString carrier = mock_->addEthernetDevice("carrier", "eth0", 100);
    mock_->addProfile("Office VPN", "vpn");
    // Set once for all rows; each row dials again and hangs up.
    mock_->activateVpnOnCarrier(carrier);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordedNotices notices;
        const RasHandle handle =
            ras_->dial({"Office VPN", "anna", "s3cret"}, notices.notifier()).value;
        ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::ConnectDevice); }));
        const QString active = mock_->activePathOf("Office VPN");
        // Need-auth (2) is reported as Authenticate, the state the endings below are reported
        // against.
        mock_->emitVpnState(active, 2, 1);
        ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::Authenticate); }));

        if (row.loginFailedSignal) {
            // The failure signal comes before the failed state, so that a reason of 0 can be read
            // as a refused login rather than as a dropped connection.
            mock_->emitVpnPluginFailure(0);
        }
        mock_->emitVpnState(active, kVpnFailed, row.reason);
        ASSERT_TRUE(processEventsUntil([&] { return notices.endedWith(row.expected); }));
        EXPECT_EQ(notices.seen.back().first, ras::Authenticate);
        EXPECT_EQ(ras_->getConnectStatus(handle).value.error, row.expected);
        EXPECT_EQ(ras_->hangUp(handle), ras::Success);
        EXPECT_TRUE(mock_->activePathOf("Office VPN").isEmpty());
    }
}

// Two dials, one agent registration: the second dial reuses the registration made by the first.
TEST_F(NmServiceTest, ADialRegistersThePasswordAgentWithTheManager) {
    mock_->addAgentManager();
    RecordedNotices notices;
    dialHomeIsp(notices);
    EXPECT_EQ(mock_->agentRegistrations(), 1);
    dialHomeIsp(notices);
    EXPECT_EQ(mock_->agentRegistrations(), 1) << "the agent registers once";
}

// Two more connections to the private bus: one for the agent and one for an unrelated program.
// Named connections stay open until disconnected by name, which happens at the end, once the scope
// has destroyed the agent.
TEST_F(NmServiceTest, ThePasswordAgentAnswersTheManagerOnceForTheDialledProfileOnly) {
    QDBusConnection agentBus = QDBusConnection::connectToBus(bus_->address(), "agent-side");
    QDBusConnection stranger = QDBusConnection::connectToBus(bus_->address(), "stranger");
    {
        nm::NmSecretAgent agent(agentBus);
        agent.registerWithManager();
        // The password is offered for this one profile and held by the agent until it is handed
        // out.
        agent.offer(homeIsp_, "s3cret");
        // The agent connection's unique name, the address the calls below are sent to.
        const QString at = agentBus.baseService();
        auto secretsIn = [](const QDBusMessage& reply) {
            return qdbus_cast<nm::NmSettings>(reply.arguments().value(0));
        };

        // GetSecrets called directly, as a program other than the manager might: empty connection
        // settings, the profile's path, the setting name, no hints, flags 1.
        QDBusMessage msg = QDBusMessage::createMethodCall(
            at, nm::NmSecretAgent::ObjectPath, "org.freedesktop.NetworkManager.SecretAgent",
            "GetSecrets");
        msg.setArguments({QVariant::fromValue(nm::NmSettings{}),
                          QVariant::fromValue(QDBusObjectPath(homeIsp_)), "pppoe", QStringList{},
                          1u});
        // The agent answers from this same thread, so the call is asynchronous and events are
        // processed until the reply arrives; a blocking call would not let the agent run.
        QDBusPendingCall asked = stranger.asyncCall(msg, 5000);
        processEventsUntil([&] { return asked.isFinished(); });
        EXPECT_EQ(asked.reply().errorName(), "org.freedesktop.DBus.Error.AccessDenied")
            << "another program on the bus gets no password";
        // The refused caller did not use up the password.
        EXPECT_TRUE(agent.holdsPassword());

        // Settings/99 is not the offered profile, so the agent has nothing for it, and it keeps
        // the password.
        const QDBusMessage other =
            mock_->askAgent(at, "/org/freedesktop/NetworkManager/Settings/99", "pppoe");
        EXPECT_EQ(other.errorName(), "org.freedesktop.NetworkManager.SecretAgent.NoSecrets");
        const QDBusMessage answered = mock_->askAgent(at, homeIsp_, "pppoe");
        ASSERT_EQ(answered.type(), QDBusMessage::ReplyMessage)
            << answered.errorMessage().toStdString();
        EXPECT_EQ(secretsIn(answered).value("pppoe").value("password").toString(), "s3cret");
        EXPECT_FALSE(agent.holdsPassword());
        EXPECT_EQ(mock_->askAgent(at, homeIsp_, "pppoe").errorName(),
                  "org.freedesktop.NetworkManager.SecretAgent.NoSecrets");

        // For a VPN setting the password goes into the nested "secrets" string map, not a plain
        // "password" field.
        agent.offer(homeIsp_, "vpn-pass");
        const QDBusMessage vpn = mock_->askAgent(at, homeIsp_, "vpn");
        ASSERT_EQ(vpn.type(), QDBusMessage::ReplyMessage) << vpn.errorMessage().toStdString();
        const QVariant vpnSecrets = secretsIn(vpn).value("vpn").value("secrets");
        EXPECT_EQ(nm::stringMapOf(vpnSecrets).value("password"), "vpn-pass");
    }
    QDBusConnection::disconnectFromBus("agent-side");
    QDBusConnection::disconnectFromBus("stranger");
}

// The mock's activation fetches the PPPoE password from the service's own agent by its bus name,
// then connects. The password reaches the manager that way while the stored profile never holds
// it.
TEST_F(NmServiceTest, TheTypedPasswordReachesTheManagerThroughTheAgentDuringTheDial) {
    mock_->addAgentManager();
    mock_->activateAsksAgent(ras_->agentBusName());
    RecordedNotices notices;
    const RasHandle handle = dialHomeIsp(notices);
    ASSERT_TRUE(processEventsUntil([&] { return notices.has(ras::Connected); }))
        << "the dial did not connect";
    EXPECT_EQ(mock_->receivedPassword().toStdString(), "s3cret");
    const nm::NmSettings stored = mock_->profileSettings(homeIsp_);
    EXPECT_FALSE(stored.value("pppoe").contains("password")) << "the profile keeps no password";
    EXPECT_EQ(ras_->hangUp(handle), ras::Success);
}

// The backend where no manager answers: on a private system bus that has none, and at an
// address where there is no bus at all. The bus puts the old address back when it ends.
class NmServiceWithoutManager : public testing::Test {
  protected:
    // Only a bus is started here, with no mock on it. Each test then sets DBUS_SYSTEM_BUS_ADDRESS
    // itself, and the bus puts the saved address back when the fixture ends.
    void SetUp() override {
        if (const std::string why = missingTools(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        bus_.emplace();
        ASSERT_TRUE(bus_->running());
    }
    std::vector<QByteArray> addresses() const {
        // The private bus with no manager on it, and a socket path where no bus can be listening.
        return {bus_->address().toUtf8(), "unix:path=/nonexistent/kestro-test/system_bus_socket"};
    }

  private:
    // Optional so that the bus is started only once the tools are known to be present.
    std::optional<PrivateBus> bus_;
};

// Without the manager, or without any bus, every call fails at once.
TEST_F(NmServiceWithoutManager, EveryCallFailsAtOnce) {
    for (const QByteArray& address : addresses()) {
        SCOPED_TRACE(address.toStdString());
        // Set before the service is made, so that the service looks at this address.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        QElapsedTimer timer;
        timer.start();
        NmRasService ras;
        RecordedNotices notices;

        EXPECT_EQ(ras.enumEntries().error, nm::ServiceUnavailable);
        EXPECT_EQ(ras.getEntryDialParams("Home ISP").error, nm::ServiceUnavailable);
        EXPECT_EQ(ras.setEntryDialParams({"Home ISP", "joe", ""}, true), nm::ServiceUnavailable);
        RasResult<RasHandle> dialled = ras.dial({"Home ISP", "joe", "pw"}, notices.notifier());
        EXPECT_EQ(dialled.error, nm::ServiceUnavailable);
        EXPECT_TRUE(dialled.value.none());
        EXPECT_EQ(ras.enumConnections().error, nm::ServiceUnavailable);
        // Handle 1 was never issued; the checks only require that these calls do not succeed.
        EXPECT_NE(ras.hangUp(RasHandle{1}), ras::Success);
        EXPECT_NE(ras.getConnectStatus(RasHandle{1}).error, ras::Success);
        EXPECT_TRUE(notices.seen.empty());
        EXPECT_EQ(ras.errorText(nm::ServiceUnavailable).value,
                  "The network connection service is not running.");
        // Far below the bus's own reply timeout of 25 s: nothing waited for an answer.
        EXPECT_LT(timer.elapsed(), 2000);
    }
}

// The program's log as the backend writes it: the warnings of the "kestro.nm" category.
class NmLog {
  public:
    // The Qt message handler is a plain function with no context, so the live log is reached
    // through a static pointer.
    NmLog() {
        current() = this;
        previous_ = qInstallMessageHandler(&NmLog::record);
    }
    ~NmLog() {
        // Puts back the handler that was replaced and clears the pointer, so that later messages
        // are not recorded into a destroyed log.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    NmLog(const NmLog&) = delete;
    NmLog& operator=(const NmLog&) = delete;

    QStringList warnings;

  private:
    static NmLog*& current() {
        static NmLog* log = nullptr;
        return log;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Only warnings of the "kestro.nm" category are recorded; other messages are neither
        // recorded nor passed on to the previous handler.
        if (current() && type == QtWarningMsg && context.category &&
            QByteArray(context.category) == "kestro.nm") {
            current()->warnings << text;
        }
    }

    QtMessageHandler previous_ = nullptr;
};

// Where no manager answers, the log says so once however often the program asks, and names the
// bus it asked on; the calls still fail with the service's error.
TEST_F(NmServiceWithoutManager, TheLogSaysOnceThatNoManagerAnswered) {
    for (const QByteArray& address : addresses()) {
        SCOPED_TRACE(address.toStdString());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // Installed before the service is made, so that warnings raised while the service is
        // constructed are caught too.
        NmLog log;
        NmRasService ras;
        // Six failing calls over three polls, and the log must still hold a single warning.
        for (int poll = 0; poll < 3; ++poll) {
            EXPECT_EQ(ras.enumEntries().error, nm::ServiceUnavailable);
            EXPECT_EQ(ras.enumConnections().error, nm::ServiceUnavailable);
        }
        ASSERT_EQ(log.warnings.size(), 1) << log.warnings.join("\n").toStdString();
        // The warning names the address that was tried, followed by " (" and further text the test
        // does not check.
        EXPECT_TRUE(log.warnings[0].startsWith("no network manager answered on the system bus " +
                                               QString::fromUtf8(address) + " ("))
            << log.warnings[0].toStdString();
    }
}

// A manager that answers leaves nothing in the log.
TEST_F(NmServiceTest, AManagerThatAnswersLeavesNoWordInTheLog) {
    // A second service on the fixture's mock; the log is installed before it is made, so that its
    // whole start-up is covered.
    NmLog log;
    nm::NmRasService ras;
    EXPECT_EQ(ras.enumEntries().error, ras::Success);
    EXPECT_EQ(ras.enumConnections().error, ras::Success);
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join("\n").toStdString();
}

// NetworkManager's activating active-connection state.
constexpr uint kActivating = 1;

// The connection watch: once the backend has read the manager's active connections, their list,
// their states and the interfaces they carry follow the manager's signals, and listing them asks
// the manager nothing.
class NmSignalsTest : public NmServiceTest {
  protected:
    // The base SetUp can skip or fail without leaving this function, so the additions below are
    // made only when it succeeded.
    void SetUp() override {
        NmServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The wired connection gives the backend's first read something to report; the slot is
        // connected before the wait so that this first change is counted.
        mock_->addActiveConnection(mock_->addProfile("Office LAN", "802-3-ethernet"), "lan",
                                   kActivated);
        QObject::connect(ras_.get(), &NmRasService::connectionsChanged, [this] { ++changes_; });
        ASSERT_TRUE(processEventsUntil([this] { return changes_ > 0; }))
            << "the backend never read the manager's active connections";
    }

    // The dial-up entries listed once the backend has heard that they are as expected.
    std::vector<std::string> listedOnceHeard(const std::vector<std::string>& expected) {
        // Lists again on each pass. The names from the last pass are returned even on timeout, so
        // a failing comparison shows what was listed.
        std::vector<std::string> names;
        processEventsUntil([&] {
            names.clear();
            for (const RasConnection& connection : ras_->enumConnections().value) {
                names.push_back(connection.entryName);
            }
            return ras_->followsSignals() && names == expected;
        });
        return names;
    }
    // `holds` holds of what the backend heard from the manager.
    bool heard(const std::function<bool()>& holds) {
        // Requiring followsSignals keeps a direct read from satisfying the check before the
        // backend has switched to following the signals.
        return processEventsUntil([&] { return ras_->followsSignals() && holds(); });
    }

    int changes_ = 0;
};

TEST_F(NmSignalsTest, ListingAndStatesFollowTheSignalsAndAskTheManagerNothing) {
    ASSERT_TRUE(ras_->enumConnections().value.empty()) << "a wired connection is no dial-up";

    // Activating (1) is reported as ConnectDevice once the backend hears of the new connection.
    const QString active = mock_->addActiveConnection(homeIsp_, "isp", kActivating);
    ASSERT_EQ(listedOnceHeard({"Home ISP"}), std::vector<std::string>{"Home ISP"});
    const RasHandle handle = ras_->enumConnections().value.at(0).handle;
    EXPECT_EQ(ras_->getConnectStatus(handle).value.state, ras::ConnectDevice);
    EXPECT_TRUE(processEventsUntil([&] {
        return ras_->connectionCarriedBy(adapterRow("ppp0", "10.0.0.2")) == "Home ISP";
    })) << "the interface of the connection's device is read when the connection is new";

    const int changesBefore = changes_;
    mock_->emitActiveState(active, kActivated, 0);
    ASSERT_TRUE(
        heard([&] { return ras_->getConnectStatus(handle).value.state == ras::Connected; }));
    EXPECT_GT(changes_, changesBefore) << "a new state is told to the program";

    // The steady state: a watch tick a second for a minute asks the manager nothing.
    const int readsBefore = mock_->propertyReads();
    for (int tick = 0; tick < 60; ++tick) {
        const RasResult<std::vector<RasConnection>> listed = ras_->enumConnections();
        ASSERT_TRUE(listed.ok());
        ASSERT_EQ(listed.value.size(), 1u);
        ASSERT_EQ(ras_->getConnectStatus(listed.value[0].handle).value.state, ras::Connected);
    }
    EXPECT_EQ(mock_->propertyReads(), readsBefore);

    // Removal from the manager's list is enough: no hang-up is involved, and the handle and the
    // interface name both go with the connection.
    mock_->removeActiveConnection(active);
    EXPECT_TRUE(listedOnceHeard({}).empty());
    EXPECT_EQ(ras_->getConnectStatus(handle).error, nm::InvalidHandle)
        << "a connection gone from the manager's list has no state";
    EXPECT_EQ(ras_->connectionCarriedBy(adapterRow("ppp0", "10.0.0.2")), std::nullopt)
        << "the interface's name goes with the connection";
}

TEST_F(NmSignalsTest, AManagerThatGoesAwayAndComesBackIsFollowed) {
    mock_->addActiveConnection(homeIsp_, "isp", kActivated);
    ASSERT_EQ(listedOnceHeard({"Home ISP"}), std::vector<std::string>{"Home ISP"});

    // Destroying the mock stops its process, so the manager leaves the bus while the service goes
    // on running.
    mock_.reset();
    EXPECT_TRUE(processEventsUntil([&] {
        return ras_->enumConnections().error == nm::ServiceUnavailable;
    })) << "a manager that left the bus is heard as gone";

    // A new mock on the same bus, without Home ISP; only its own Mobile connection must be listed.
    mock_ = std::make_unique<NmMock>(*bus_);
    ASSERT_TRUE(mock_->running());
    const QString mobile = mock_->addProfile("Mobile", "gsm");
    mock_->addActiveConnection(mobile, "mobile", kActivated);
    EXPECT_EQ(listedOnceHeard({"Mobile"}), std::vector<std::string>{"Mobile"})
        << "the new manager's connections are read when it appears";
}

TEST(NmStateTable, EveryCodeTheBackendReportsHasAText) {
    // For every reason from 0 to 69, each error code either mapping yields, up to the last code
    // the table has texts for, must have a text.
    for (uint reason = 0; reason < 70; ++reason) {
        for (auto code : {nm::rasCodeOfDeviceReason(reason), nm::rasCodeOfActiveReason(reason)}) {
            if (code && *code <= ras::LastCodeWithText) {
                EXPECT_TRUE(nm::rasCodeText(*code).has_value()) << *code;
            }
        }
    }
    // Device reason 0 maps to no error code.
    EXPECT_FALSE(nm::rasCodeOfDeviceReason(0).has_value()) << "no reason ends nothing";
    EXPECT_EQ(nm::rasStateOfActive(2), ras::Connected);
    EXPECT_EQ(nm::rasStateOfActive(4), ras::Disconnected);
}

}  // namespace
}  // namespace kestro::test
