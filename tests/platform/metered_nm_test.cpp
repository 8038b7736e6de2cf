// The metered state over the network manager backend, against the mock manager of
// python3-dbusmock on a private bus: each of the manager's numbers read from the device of the
// interface, a guessed "yes" among them, and a mark that the manager cannot take refused with
// its reason; with no bus at all every answer still comes.

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <memory>
#include <optional>

#include "platform/linux/nm/nm_metered.h"
#include "ras_nm_mock.h"

namespace kestro::test {
namespace {

using nm::NmMeteredConnections;

// The device state handed to the mock manager for every device these tests add.
constexpr uint kDeviceActivated = 100;

// The mock manager on its bus, and the backend over it.
class NmMeteredTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureCoreApplication();
        // A non-empty text names what the test needs and lacks, and the test is then skipped
        // instead of failed.
        const std::string missing = missingTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        bus_ = std::make_unique<PrivateBus>();
        // The mock is started only on a running bus; otherwise it stays null and the assertion
        // below ends the test before any backend is made.
        mock_ = bus_->running() ? std::make_unique<NmMock>(*bus_) : nullptr;
        ASSERT_TRUE(mock_ && mock_->running()) << "the bus or the mock manager did not start";
        connections_ = std::make_unique<NmMeteredConnections>();
    }

    // A wired device on `interface` whose Metered property holds `metered`.
    QString deviceWithMetered(const QString& name, const QString& interface, uint metered) {
        // The device is added first and its Metered property afterwards, through the mock's own
        // AddProperty call; the number goes wrapped in a D-Bus variant.
        const QString path = mock_->addEthernetDevice(name, interface, kDeviceActivated);
        mock_->call(path, "org.freedesktop.DBus.Mock", "AddProperty",
                    {nm::kDeviceIface, "Metered", QVariant::fromValue(QDBusVariant(metered))});
        return path;
    }

    // Asks once and processes events until the callback has stored an answer; if none comes, the
    // expectation fails and the empty optional fails the caller's comparison too.
    std::optional<Metered> ask(const std::string& interface) {
        std::optional<Metered> answer;
        connections_->askMetered(interface, [&](Metered metered) { answer = metered; });
        EXPECT_TRUE(processEventsUntil([&] { return answer.has_value(); }))
            << "no answer for " << interface;
        return answer;
    }

    // As ask, for a mark: the text handed to the callback is the refusal reason.
    std::optional<std::string> mark(const std::string& interface) {
        std::optional<std::string> why;
        connections_->markMetered(interface, [&](const std::string& text) { why = text; });
        EXPECT_TRUE(processEventsUntil([&] { return why.has_value(); }))
            << "no answer for " << interface;
        return why;
    }

    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<NmMock> mock_;
    std::unique_ptr<NmMeteredConnections> connections_;
};

TEST_F(NmMeteredTest, ReadsEachOfTheManagersNumbersFromTheInterfacesDevice) {
    struct Row {
        const char* interface;
        uint number;
        Metered metered;
    };
    // Each interface gets a different number, so an answer read from another device's property
    // would show as wrong.
    const Row rows[] = {{"wwan0", 3, Metered::GuessYes},
                        {"eth0", 4, Metered::GuessNo},
                        {"eth1", 1, Metered::Yes},
                        {"eth2", 2, Metered::No},
                        {"eth3", 0, Metered::Unknown}};
    // Every device exists before the first question, so each answer must come from the one device
    // on its own interface.
    for (const Row& row : rows) {
        deviceWithMetered(row.interface, row.interface, row.number);
    }
    for (const Row& row : rows) {
        EXPECT_EQ(ask(row.interface), row.metered) << row.interface;
    }
}

TEST_F(NmMeteredTest, WhatTheManagerCannotTellIsUnknown) {
    EXPECT_EQ(ask("nosuch0"), Metered::Unknown) << "no device has the interface";
    mock_->addEthernetDevice("plain0", "plain0", kDeviceActivated);
    EXPECT_EQ(ask("plain0"), Metered::Unknown) << "the device has no Metered property";
}

TEST_F(NmMeteredTest, AMarkWithoutAnActiveConnectionIsRefusedWithItsReason) {
    deviceWithMetered("wwan0", "wwan0", 4);
    EXPECT_EQ(mark("wwan0"), "the device has no active connection");
    const std::optional<std::string> noDevice = mark("nosuch0");
    ASSERT_TRUE(noDevice);
    // rfind at position 0 checks that the text starts with this reason; anything after it is left
    // free.
    EXPECT_EQ(noDevice->rfind("no device of the network manager has this interface", 0), 0u)
        << *noDevice;
}

TEST(NmMeteredWithoutBus, EveryQuestionIsAnsweredAndEveryMarkRefused) {
    ensureCoreApplication();
    // A system bus address that points at no socket leaves the backend no bus; the old value goes
    // back once the scoped backend is gone.
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestro-test-bus");
    {
        NmMeteredConnections connections;
        std::optional<Metered> answer;
        std::optional<std::string> why;
        connections.askMetered("eth0", [&](Metered metered) { answer = metered; });
        connections.markMetered("eth0", [&](const std::string& text) { why = text; });
        // Both callbacks must still fire: the question answers Unknown and the mark gets a
        // non-empty reason.
        EXPECT_TRUE(processEventsUntil([&] { return answer && why; }));
        EXPECT_EQ(answer, Metered::Unknown);
        EXPECT_NE(why.value_or(""), "");
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
}

}  // namespace
}  // namespace kestro::test
