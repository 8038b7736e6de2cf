// One suite for every dial-up service: the scripted service of the demo run and the tests, and
// the network manager backend (against the mock manager), so that they cannot drift apart. Each
// world holds the entries "Home ISP" and "Mobile", both answering a dial.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "platform/linux/nm/nm_ras_service.h"
#include "platform/sim/scripted_ras_service.h"
#include "ras_nm_mock.h"
#include "ras_notices.h"

namespace kestro::test {
namespace {

// Services whose time moves when the test advances it.
template <class Service>
struct SteppedWorld {
    // Steps the service's own clock one second at a time, for at most 10 steps, and checks `done`
    // before each step. The final `done()` call makes a condition that first turns true on the
    // tenth step still count as success.
    bool runUntil(const std::function<bool()>& done) {
        for (int second = 0; second < 10 && !done(); ++second) {
            ras.advanceSeconds(1);
        }
        return done();
    }
    RasService& service() { return ras; }
    // A stepped world never skips, so `SetUp` always lets its tests run.
    std::string skipReason() const { return {}; }

    // The world owns the service by value, and `service()` hands it out as a `RasService&`, so
    // `Service` must derive from `RasService`.
    Service ras;
};

struct ScriptedWorld : SteppedWorld<sim::ScriptedRasService> {
    // Both entries are listed in this order, which `ListsThePhoneBookInItsOrder` checks.
    ScriptedWorld() { ras.phoneBook = {{"Home ISP", {}, {}}, {"Mobile", {}, {}}}; }
    // The connection is added straight into the scripted service without a dial, so no notices
    // come with it.
    void connectElsewhere(const std::string& name) { ras.addConnection(name); }
};

struct NmWorld {
    // When a tool is missing, the constructor leaves `bus`, `mock` and `ras` null, and
    // `skipReason` then makes `SetUp` skip before any of them is used. The bus comes first because
    // the mock connects to its address. The service is made last, and only after both profiles
    // exist on a running mock.
    NmWorld() {
        if (!missingTools().empty()) {
            return;
        }
        bus = std::make_unique<PrivateBus>();
        mock = std::make_unique<NmMock>(*bus);
        if (mock->running()) {
            profiles["Home ISP"] = mock->addProfile("Home ISP", "pppoe");
            profiles["Mobile"] = mock->addProfile("Mobile", "gsm");
            ras = std::make_unique<nm::NmRasService>();
        }
    }
    // There are three cases. A missing tool is reported by name. When tools are present and `ras`
    // was made, the result is empty and the test runs. When tools are present but `ras` is null,
    // the mock failed to start.
    std::string skipReason() const {
        const std::string missing = missingTools();
        if (!missing.empty() || ras) {
            return missing;
        }
        return "the mock network manager did not start";
    }
    void connectElsewhere(const std::string& name) {
        // Creates an active connection on the mock for the profile's object path directly,
        // bypassing the service. The contract test then expects the service to list it as
        // Connected.
        mock->addActiveConnection(profiles[name], "elsewhere", 2);
    }
    // D-Bus replies and signals arrive through the Qt event loop, so this pumps events until
    // `done` or until the default time limit of `processEventsUntil`.
    bool runUntil(const std::function<bool()>& done) { return processEventsUntil(done); }
    RasService& service() { return *ras; }

    // Members are destroyed in reverse order of declaration. So `ras` is torn down first, then the
    // mock, and the private bus last, while the others still rely on it.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<NmMock> mock;
    // Maps each entry name to the settings object path that `addProfile` returned for it.
    std::map<std::string, QString> profiles;
    std::unique_ptr<nm::NmRasService> ras;
};

// Typed fixture: `world_` is a member, so every test gets a fresh world, and for `NmWorld` that
// means a fresh bus and mock.
template <class World>
class RasContract : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip happens before any test body calls `ras()`, which would otherwise dereference a
        // null service in `NmWorld`.
        if (const std::string why = world_.skipReason(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    RasService& ras() { return world_.service(); }

    // True when the current connection list holds this exact handle with this entry name. The
    // result's error is not consulted; only `value` is searched.
    bool listed(RasHandle handle, const std::string& entry) {
        RasResult<std::vector<RasConnection>> all = ras().enumConnections();
        return std::any_of(all.value.begin(), all.value.end(), [&](const RasConnection& c) {
            return c.handle == handle && c.entryName == entry;
        });
    }
    // Dials "Home ISP" with a user name and password, with notices recorded, then waits for a
    // Connected notice. Failures are only recorded with `EXPECT`, and the handle from the dial is
    // returned either way.
    RasHandle dialUntilConnected(RecordedNotices& notices) {
        RasResult<RasHandle> started = ras().dial({"Home ISP", "joe", "pw"}, notices.notifier());
        EXPECT_TRUE(started.ok());
        EXPECT_TRUE(world_.runUntil([&] { return notices.has(ras::Connected); }));
        return started.value;
    }

    World world_;
};

using Worlds = ::testing::Types<ScriptedWorld, NmWorld>;
// Every `TYPED_TEST` below runs once per world, so the scripted service and the network manager
// backend must give the same answers.
TYPED_TEST_SUITE(RasContract, Worlds);

TYPED_TEST(RasContract, ListsThePhoneBookInItsOrder) {
    RasResult<std::vector<std::string>> entries = this->ras().enumEntries();
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries.value, (std::vector<std::string>{"Home ISP", "Mobile"}));
}

TYPED_TEST(RasContract, RemembersTheUserNameAndNoPassword) {
    // The flag is passed as true, yet the contract still expects only the user name to come back,
    // with no saved or returned password.
    ASSERT_EQ(this->ras().setEntryDialParams({"Mobile", "joe", "pw"}, true), ras::Success);
    RasResult<StoredDialParams> stored = this->ras().getEntryDialParams("Mobile");
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value.userName, "joe");
    EXPECT_FALSE(stored.value.passwordSaved);
    EXPECT_EQ(stored.value.password, "");
}

// An unknown entry must fail both for reading dial parameters and for dialling. A failed dial
// yields a handle for which `none()` is true.
TYPED_TEST(RasContract, AnUnknownEntryFails) {
    EXPECT_NE(this->ras().getEntryDialParams("Nowhere").error, ras::Success);
    RasResult<RasHandle> dialled = this->ras().dial({"Nowhere", "joe", "pw"}, nullptr);
    EXPECT_NE(dialled.error, ras::Success);
    EXPECT_TRUE(dialled.value.none());
}

TYPED_TEST(RasContract, ADialOpensThePortAtOnceThenConnectsAndIsListed) {
    RecordedNotices notices;
    const RasHandle handle = this->dialUntilConnected(notices);
    ASSERT_FALSE(notices.seen.empty());
    // The very first notice must be `OpenPort` with code 0, sent before any connected state.
    EXPECT_EQ(notices.seen.front(), (std::pair<RasState, RasCode>{ras::OpenPort, 0}));
    EXPECT_TRUE(this->listed(handle, "Home ISP"));
    RasResult<RasConnectStatus> status = this->ras().getConnectStatus(handle);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value.state, ras::Connected);
    EXPECT_EQ(status.value.error, ras::Success);
}

TYPED_TEST(RasContract, HangingUpEndsTheConnection) {
    RecordedNotices notices;
    const RasHandle handle = this->dialUntilConnected(notices);

    EXPECT_EQ(this->ras().hangUp(handle), ras::Success);

    // Hang-up may finish asynchronously, so the test waits until the handle drops out of the list.
    // After that, the handle's status lookup must fail.
    EXPECT_TRUE(this->world_.runUntil([&] { return !this->listed(handle, "Home ISP"); }));
    EXPECT_FALSE(this->ras().getConnectStatus(handle).ok());
    // Hanging up a live connection must not report a user disconnection as its final notice.
    EXPECT_FALSE(notices.endedWith(ras::UserDisconnection))
        << "a connection that is up ends quietly";
    // 9999 is a handle that no dial produced, so hanging it up must fail.
    EXPECT_NE(this->ras().hangUp(RasHandle{9999}), ras::Success);
}

// A connection started outside the service must still appear, with its entry name and a Connected
// state.
TYPED_TEST(RasContract, AConnectionMadeElsewhereIsListedAsConnected) {
    this->world_.connectElsewhere("Mobile");
    RasResult<std::vector<RasConnection>> all = this->ras().enumConnections();
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value.size(), 1u);
    EXPECT_EQ(all.value[0].entryName, "Mobile");
    EXPECT_EQ(this->ras().getConnectStatus(all.value[0].handle).value.state, ras::Connected);
}

TYPED_TEST(RasContract, DescribesTheCodesTheWindowShowsAndNoCodeAboveItsRange) {
    for (RasCode code : {ras::UserDisconnection, ras::LineBusy, ras::NoAnswer}) {
        RasResult<std::string> text = this->ras().errorText(code);
        EXPECT_TRUE(text.ok()) << code;
        EXPECT_FALSE(text.value.empty()) << code;
    }
    // 800 lies above the range of codes this contract accepts, so no text may be returned for it.
    EXPECT_FALSE(this->ras().errorText(800).ok());
}

}  // namespace
}  // namespace kestro::test
