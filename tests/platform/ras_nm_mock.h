#pragma once
// A private D-Bus daemon standing in for the system bus, with the mock network manager of
// python3-dbusmock on it, both started for one test and stopped by their own process ids.
// The test drives the mock over its mock interface: profiles, devices, active connections,
// state-change signals.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/nm/nm_bus.h"

namespace kestro::test {

// The application object the bus's events are delivered through, made once per process.
void ensureCoreApplication();

// Processes events until done() holds or the time is up; answers done().
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));

// Why the machine cannot run these tests; empty when it can.
std::string missingTools();

class PrivateBus {
  public:
    // Starts the daemon and points `variable` (the system bus's, or the session bus's
    // DBUS_SESSION_BUS_ADDRESS) at it while it lives.
    explicit PrivateBus(QByteArray variable = "DBUS_SYSTEM_BUS_ADDRESS");
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

  private:
    QByteArray variable_;
    QByteArray savedAddress_;
    QProcess daemon_;
    QString address_;
};

class NmMock {
  public:
    static inline const QString ModemDevice =
        QStringLiteral("/org/freedesktop/NetworkManager/Devices/modem0");

    explicit NmMock(const PrivateBus& bus);  // starts the mock with one device, modem0
    ~NmMock();
    NmMock(const NmMock&) = delete;
    NmMock& operator=(const NmMock&) = delete;

    bool running() const { return running_; }

    // A profile; answers its object path.
    QString addProfile(const QString& id, const QString& type, const nm::NmSettings& extra = {});
    nm::NmSettings profileSettings(const QString& path);
    // An active connection of the profile, as another program makes it.
    QString addActiveConnection(const QString& profilePath, const QString& name, uint state);
    // An IPv4 configuration holding one address, attached to an active connection.
    void attachIp4Config(const QString& activePath, const QString& configPath,
                         const QString& address);
    // The object path of the active connection of the profile with this id.
    QString activePathOf(const QString& id);
    // Activation leaves connections activating on modem0, for the test to move on.
    void activateStaysActivating();
    // Activation fails with this D-Bus error name.
    void activateFails(const QString& errorName);
    // The manager's agent registry, which records the registrations it gets.
    void addAgentManager();
    int agentRegistrations();
    // The manager asks the password agent at `agentBusName` for the secrets of a profile's
    // setting, as it does during an activation; answers the agent's reply.
    QDBusMessage askAgent(const QString& agentBusName, const QString& profilePath,
                          const QString& setting);
    // Activation first asks the agent at `agentBusName` for the PPPoE password, keeps what it
    // got (receivedPassword), then connects on modem0; it fails with no secrets when the agent
    // gives none.
    void activateAsksAgent(const QString& agentBusName);
    QString receivedPassword();

    void emitActiveState(const QString& activePath, uint state, uint reason);
    void emitDeviceState(const QString& devicePath, uint newState, uint oldState, uint reason);

    QDBusMessage call(const QString& path, const QString& iface, const QString& method,
                      const QVariantList& args = {});

  private:
    QDBusMessage mockCall(const QString& path, const QString& method, const QVariantList& args);

    QString connectionName_;
    QDBusConnection driver_;
    QProcess mock_;
    bool running_ = false;
};

}  // namespace kestro::test
