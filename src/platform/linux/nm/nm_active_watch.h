#pragma once
// The network manager's active connections as its signals tell them: the manager's list
// (PropertiesChanged of its ActiveConnections), each connection's state (StateChanged and
// PropertiesChanged), the IP interfaces of its devices and a VPN's IPv4 addresses. Everything is
// read with asynchronous calls when the manager appears and when a connection is new, and kept
// up to date by the signals afterwards, so asking costs no call to the bus. Until the manager
// has answered and every connection has been read, the watch is not current and stands for
// nothing.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace kestro::nm {

class NmActiveWatch final : public QObject {
    Q_OBJECT

  public:
    struct Active {
        QString id;
        QString type;
        std::uint32_t state = 0;
        bool vpn = false;
        QStringList devices;
        QString ip4Config;
        QHash<QString, QString> interfaces;  // device path -> its IP interface name
        QStringList ipv4Addresses;           // a VPN's own, from its IPv4 configuration
    };

    explicit NmActiveWatch(QDBusConnection bus, QObject* parent = nullptr);
    ~NmActiveWatch() override;

    // The manager has answered and every active connection it lists has been read.
    bool current() const { return listed_ && pending_ == 0; }
    // The manager owns its name on the bus (as last heard).
    bool managerPresent() const { return present_; }
    // The active connections' object paths in the manager's order.
    const QStringList& paths() const { return paths_; }
    // The connection at an object path, or none.
    const Active* connection(const QString& path) const;

    // A connection this program has just taken down: gone before the manager's signal says so.
    void forget(const QString& path);

  signals:
    // Something the watch holds changed, or it became current.
    void changed();

  private slots:
    void onPropertiesChanged(const QString& iface, const QVariantMap& changed,
                             const QStringList& invalidated, const QDBusMessage& message);
    void onActiveStateChanged(uint state, uint reason, const QDBusMessage& message);
    void onManagerRegistered();
    void onManagerGone();

  private:
    using ReplyHandler = void (NmActiveWatch::*)(const QString& path, const QVariantMap& props);

    void readManager();
    void setPaths(const QStringList& paths);
    void readAll(const QString& path, const QString& iface, ReplyHandler handler);
    void takeActive(const QString& path, const QVariantMap& props);
    void takeActiveChanges(Active& active, const QVariantMap& changed);
    void takeDevice(const QString& path, const QVariantMap& props);
    void takeIp4Config(const QString& path, const QVariantMap& props);
    void readDevices(const Active& active);
    void readIp4Config(const Active& active);
    void finishRead();
    void changedNow();

    QDBusConnection bus_;
    QDBusServiceWatcher* serviceWatcher_;
    QStringList paths_;
    QHash<QString, Active> active_;
    bool present_ = false;
    bool listed_ = false;
    int pending_ = 0;
    std::uint64_t generation_ = 0;  // a reply of an earlier manager is not taken
};

}  // namespace kestro::nm
