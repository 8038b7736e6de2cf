#pragma once
// The dial-up service over the network manager's D-Bus interface. The phone book is the
// manager's connection profiles of dial-up-like types (PPPoE, mobile broadband, Bluetooth,
// VPN, WireGuard), each entry named by the profile's id; a dial activates the profile and
// reports the active connection's and its device's progress (a plug-in VPN's own progress
// instead: its device is the carrier underneath, up before the dial) to the notifier, on the thread
// this object lives on (the user-interface thread), as that thread's events are processed.
// Without a bus or without the manager every call fails at once with ServiceUnavailable.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/ports/network_info.h"
#include "core/ports/ras_service.h"
#include "nm_active_watch.h"
#include "nm_bus.h"
#include "nm_secret_agent.h"

class QDBusPendingCallWatcher;

namespace kestro::nm {

class NmRasService final : public QObject, public RasService {
    Q_OBJECT

  public:
    explicit NmRasService(QObject* parent = nullptr);
    ~NmRasService() override;

    RasResult<std::vector<std::string>> enumEntries() override;
    RasResult<StoredDialParams> getEntryDialParams(const std::string& entryName) override;
    RasCode setEntryDialParams(const RasDialParams& params, bool removePassword) override;
    RasResult<RasHandle> dial(const RasDialParams& params, RasDialNotifier notifier) override;
    RasCode hangUp(RasHandle handle) override;
    RasResult<std::vector<RasConnection>> enumConnections() override;
    RasResult<RasConnectStatus> getConnectStatus(RasHandle handle) override;
    RasResult<std::string> errorText(RasCode code) override;

    // The entry whose connection an adapter carries, as the last enumConnections saw the
    // active connections: the adapter is the IP interface of a device of an active dial-up
    // profile, or, for a plug-in VPN (whose device is the carrier underneath, which belongs to
    // another connection), it holds an IPv4 address of the VPN.
    std::optional<std::string> connectionCarriedBy(const AdapterInfo& adapter) const;

    // The active connections are known from the manager's signals: listing them and their
    // states asks the manager nothing.
    bool followsSignals() const { return watch_ != nullptr && watch_->current(); }

    // The unique bus name at which the manager reaches this service's password agent.
    QString agentBusName() const;

  signals:
    // The manager's active connections changed (their list, a state, a carried interface),
    // as its signals told: what enumConnections and getConnectStatus answer may differ now.
    void connectionsChanged();

  private slots:
    void onActiveStateChanged(uint state, uint reason, const QDBusMessage& message);
    void onDeviceStateChanged(uint newState, uint oldState, uint reason,
                              const QDBusMessage& message);
    void onVpnStateChanged(uint state, uint reason, const QDBusMessage& message);
    void onVpnPluginFailure(uint failure);

  private:
    struct Profile {
        QString path;
        QString id;
        NmSettings settings;
    };
    struct Dial {
        std::string entry;
        QString activePath;   // empty until the manager has answered the activation
        QStringList devices;  // whose progress is the dial's; none for a plug-in VPN
        RasDialNotifier notifier;
        RasConnectStatus status;
        bool ended = false;  // connected, failed or hung up: nothing more is reported
        bool vpn = false;
        bool loginRefused = false;  // the VPN's plug-in said the server refused the login
    };

    RasResult<std::vector<Profile>> profiles();
    RasResult<Profile> profile(const std::string& entryName);
    RasCode keepDialParams(const Profile& profile, const std::string& userName);
    RasHandle handleFor(const QString& activePath);
    Dial* dialAt(const QString& activePath);
    void onActivated(std::uint64_t handle, QDBusPendingCallWatcher* watcher);
    void onActiveRead(std::uint64_t handle, QDBusPendingCallWatcher* watcher);
    void progress(Dial& dial, RasState state);
    void connected(Dial& dial);
    void fail(Dial& dial, RasCode code);
    RasCode endingCode(const Dial& dial, std::uint32_t reason) const;
    void deactivateLater(const QString& activePath);
    void noteCarriedInterfaces(const QVariantMap& activeProperties, const std::string& entry);
    std::vector<RasConnection> dialsNotYetActive() const;
    // The connections as the watch holds them, without a call to the bus.
    RasResult<std::vector<RasConnection>> watchedConnections();
    // The connections as the manager answers when asked, before the watch is current.
    RasResult<std::vector<RasConnection>> askedConnections();
    // An active connection's state from the watch, or by asking the manager before it is
    // current.
    RasResult<std::uint32_t> activeState(const QString& activePath);

    NmBus bus_;
    NmSecretAgent agent_;
    NmActiveWatch* watch_ = nullptr;  // none without a bus
    std::map<std::uint64_t, Dial> dials_;
    std::map<std::uint64_t, QString> activePaths_;  // every handle given out
    std::uint64_t nextHandle_ = 1;
    std::map<std::string, std::string> carriedInterfaces_;  // interface name -> entry name
    std::map<std::string, std::string> carriedAddresses_;   // a VPN's IPv4 address -> entry name
};

}  // namespace kestro::nm
