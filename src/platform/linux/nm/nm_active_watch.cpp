/*
 * Keeps a local copy of the network manager's active connections, filled by asynchronous D-Bus
 * property reads and patched by its signals. setPaths() takes each list the manager gives, drops
 * unlisted connections and starts a GetAll for each new one, whose reply may start reads of its
 * devices or a VPN's IPv4 configuration. pending_ counts reads in flight, and generation_ drops
 * replies that outlive the manager that was asked; changed() goes out only through changedNow(),
 * so only while current().
 */
#include "nm_active_watch.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <algorithm>

#include "nm_bus.h"

namespace kestro::nm {

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActiveConnections = QStringLiteral("ActiveConnections");

QString pathOf(const QVariant& value) {
    const QString path = value.value<QDBusObjectPath>().path();
    return path == QLatin1String("/") ? QString() : path;
}

// The IP interface wins; when it is empty, the device's own interface name is used.
QString interfaceOf(const QVariantMap& device) {
    const QString ip = device.value(QStringLiteral("IpInterface")).toString();
    return ip.isEmpty() ? device.value(QStringLiteral("Interface")).toString() : ip;
}

// Both errors mean no one owns the manager's name, so a failed read is treated like the manager
// leaving.
bool managerIsGone(const QString& errorName) {
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

NmActiveWatch::NmActiveWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      serviceWatcher_(
          new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &NmActiveWatch::onManagerRegistered);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            &NmActiveWatch::onManagerGone);
    // With an empty path the signal of every object of the service arrives, so one subscription
    // covers them all; the slots sort them by interface and path.
    bus_.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    bus_.connect(kService, QString(), kActiveIface, QStringLiteral("StateChanged"), this,
                 SLOT(onActiveStateChanged(uint, uint, QDBusMessage)));
    readManager();
}

NmActiveWatch::~NmActiveWatch() = default;

const NmActiveWatch::Active* NmActiveWatch::connection(const QString& path) const {
    const auto found = active_.constFind(path);
    return found == active_.constEnd() ? nullptr : &found.value();
}

void NmActiveWatch::readManager() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kManagerPath, kProperties, QStringLiteral("Get"));
    get.setArguments({kManagerIface, kActiveConnections});
    // Without auto-start, the bus does not launch an absent manager: the call fails instead.
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    // onManagerRegistered() and onManagerGone() raise generation_, and a reply to an earlier
    // generation is then dropped unread.
    const std::uint64_t generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (generation != generation_) {
                    return;
                }
                const QDBusMessage reply = w->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    if (managerIsGone(reply.errorName())) {
                        onManagerGone();
                    }
                    return;  // else not current: the program asks the manager itself
                }
                present_ = true;
                listed_ = true;
                setPaths(pathsOf(reply.arguments().value(0).value<QDBusVariant>().variant()));
            });
}

// pending_ is reset because replies of the older generation return before finishRead() and would
// never lower it; listed_ stays false until the new list comes.
void NmActiveWatch::onManagerRegistered() {
    ++generation_;
    listed_ = false;
    pending_ = 0;
    readManager();
}

// The list is known to be empty, so the watch becomes current at once and listeners learn that
// nothing is active.
void NmActiveWatch::onManagerGone() {
    ++generation_;
    present_ = false;
    listed_ = true;  // known: nothing is active
    pending_ = 0;
    paths_.clear();
    active_.clear();
    changedNow();
}

// No changed() is emitted; a read still in flight for the path finds no entry in takeActive() and
// is only counted down.
void NmActiveWatch::forget(const QString& path) {
    paths_.removeAll(path);
    active_.remove(path);
}

// Listed connections keep what is known of them; each new one starts empty with one read, so
// changedNow() emits here only when nothing new is read. Example: known A, list [A, B]: pending_
// becomes 1, and nothing is emitted until B's reply.
void NmActiveWatch::setPaths(const QStringList& paths) {
    paths_ = paths;
    for (auto it = active_.begin(); it != active_.end();) {
        it = paths_.contains(it.key()) ? std::next(it) : active_.erase(it);
    }
    for (const QString& path : paths_) {
        if (!active_.contains(path)) {
            active_.insert(path, Active{});
            readAll(path, kActiveIface, &NmActiveWatch::takeActive);
        }
    }
    changedNow();
}

void NmActiveWatch::readAll(const QString& path, const QString& iface, ReplyHandler handler) {
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
    getAll.setArguments({iface});
    getAll.setAutoStartService(false);
    ++pending_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), this);
    const std::uint64_t generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, path, handler](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (generation != generation_) {
                    return;
                }
                const QDBusPendingReply<QVariantMap> reply = *w;
                if (!reply.isError()) {
                    (this->*handler)(path, reply.value());
                } else if (handler == &NmActiveWatch::takeActive) {
                    active_.remove(path);  // gone meanwhile: the manager's new list follows
                }
                // finishRead() runs after the handler, so reads the handler started are counted
                // before this one is uncounted. Example: a new non-VPN connection with two devices
                // takes pending_ through 1, 3, 2, 1, 0, and only the last step emits changed().
                finishRead();
            });
}

void NmActiveWatch::finishRead() {
    --pending_;
    changedNow();
}

// The connection may have been dropped by a newer list or forget() while the read was in flight;
// its reply is then ignored.
void NmActiveWatch::takeActive(const QString& path, const QVariantMap& props) {
    const auto found = active_.find(path);
    if (found != active_.end()) {
        takeActiveChanges(found.value(), props);
    }
}

// Only keys present overwrite, so a full GetAll map and a partial PropertiesChanged map both fit;
// Vpn is taken first, so in a full read it already decides what is read next.
void NmActiveWatch::takeActiveChanges(Active& active, const QVariantMap& changed) {
    if (changed.contains(QStringLiteral("Id"))) {
        active.id = changed.value(QStringLiteral("Id")).toString();
    }
    if (changed.contains(QStringLiteral("Type"))) {
        active.type = changed.value(QStringLiteral("Type")).toString();
    }
    if (changed.contains(QStringLiteral("State"))) {
        active.state = changed.value(QStringLiteral("State")).toUInt();
    }
    if (changed.contains(QStringLiteral("Vpn"))) {
        active.vpn = changed.value(QStringLiteral("Vpn")).toBool();
    }
    if (changed.contains(QStringLiteral("Devices"))) {
        active.devices = pathsOf(changed.value(QStringLiteral("Devices")));
        // takeDevice() refills the names as the new devices' replies arrive.
        active.interfaces.clear();
        if (!active.vpn) {
            readDevices(active);  // a VPN's device is the carrier of another connection
        }
    }
    if (changed.contains(QStringLiteral("Ip4Config"))) {
        active.ip4Config = pathOf(changed.value(QStringLiteral("Ip4Config")));
        active.ipv4Addresses.clear();
        readIp4Config(active);
    }
}

void NmActiveWatch::readDevices(const Active& active) {
    for (const QString& device : active.devices) {
        readAll(device, kDeviceIface, &NmActiveWatch::takeDevice);
    }
}

void NmActiveWatch::readIp4Config(const Active& active) {
    if (active.vpn && !active.ip4Config.isEmpty()) {
        readAll(active.ip4Config, kIp4ConfigIface, &NmActiveWatch::takeIp4Config);
    }
}

void NmActiveWatch::takeDevice(const QString& path, const QVariantMap& props) {
    const QString name = interfaceOf(props);
    for (Active& active : active_) {
        if (active.devices.contains(path)) {
            active.interfaces.insert(path, name);
        }
    }
}

// Serves both a GetAll reply and a PropertiesChanged map; only VPN connections with this
// configuration path take the addresses.
void NmActiveWatch::takeIp4Config(const QString& path, const QVariantMap& props) {
    const QStringList addresses = ipv4AddressesOf(props.value(QStringLiteral("AddressData")));
    for (Active& active : active_) {
        if (active.vpn && active.ip4Config == path) {
            active.ipv4Addresses = addresses;
        }
    }
}

void NmActiveWatch::onPropertiesChanged(const QString& iface, const QVariantMap& changed,
                                        const QStringList&, const QDBusMessage& message) {
    const QString path = message.path();
    if (iface == kManagerIface && path == kManagerPath) {
        if (changed.contains(kActiveConnections)) {
            setPaths(pathsOf(changed.value(kActiveConnections)));
        }
    } else if (iface == kActiveIface) {
        // A connection not yet in the table is skipped; it is read whole once the manager's list
        // names it.
        if (const auto found = active_.find(path); found != active_.end()) {
            takeActiveChanges(found.value(), changed);
            changedNow();
        }
    } else if (iface == kDeviceIface) {
        // Read whole: an IP interface that goes leaves the device's own name in its place.
        const bool carried = std::any_of(active_.cbegin(), active_.cend(),
                                         [&](const Active& a) { return a.devices.contains(path); });
        if (carried && changed.contains(QStringLiteral("IpInterface"))) {
            // This read raises pending_, so current() stays false and no changed() goes out until
            // the device's reply.
            readAll(path, kDeviceIface, &NmActiveWatch::takeDevice);
        }
    } else if (iface == kIp4ConfigIface && changed.contains(QStringLiteral("AddressData"))) {
        takeIp4Config(path, changed);
        changedNow();
    }
}

void NmActiveWatch::onActiveStateChanged(uint state, uint, const QDBusMessage& message) {
    if (const auto found = active_.find(message.path()); found != active_.end()) {
        found.value().state = state;
        changedNow();
    }
}

void NmActiveWatch::changedNow() {
    if (current()) {
        emit changed();
    }
}

}  // namespace kestro::nm
