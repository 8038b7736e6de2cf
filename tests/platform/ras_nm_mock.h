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
    // Takes an active connection off modem0 and out of the manager's list.
    void removeActiveConnection(const QString& activePath);
    // How many times the mock's objects were asked for properties (Get, GetAll) so far.
    int propertyReads();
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

    // A wired device, as a plug-in VPN's carrier; answers its object path.
    QString addEthernetDevice(const QString& name, const QString& interface, uint state);
    // Activation as the manager does it for a plug-in VPN: the active connection lists the
    // carrier device underneath, whose own connection keeps it up, and stays activating; the
    // VPN's user name in the profile at that moment is kept (userNameAtActivation).
    void activateVpnOnCarrier(const QString& carrierDevice);
    QString userNameAtActivation();
    // How many times the profile's settings were replaced.
    int profileUpdates(const QString& profilePath);

    void emitActiveState(const QString& activePath, uint state, uint reason);
    // A plug-in VPN's own state change, which the manager sends besides the active
    // connection's.
    void emitVpnState(const QString& activePath, uint state, uint reason);
    // A VPN plug-in's failure signal (0: the server refused the login).
    void emitVpnPluginFailure(uint failure);
    void emitDeviceState(const QString& devicePath, uint newState, uint oldState, uint reason);

    QDBusMessage call(const QString& path, const QString& iface, const QString& method,
                      const QVariantList& args = {});

  private:
    QDBusMessage mockCall(const QString& path, const QString& method, const QVariantList& args);
    // How many times the mock's method of that object was called.
    int methodCalls(const QString& objectPath, const QString& method);

    QString connectionName_;
    QDBusConnection driver_;
    QProcess mock_;
    QByteArray log_;  // what the mock wrote of the calls it took
    bool running_ = false;
};

}  // namespace kestro::test
