/*
 * Gives the dial-up backend its own connection to the system bus, blocking calls to the network
 * manager, and helpers that unpack reply values. NmBus opens the connection under a fresh name
 * when it is built and closes it by that name when it is destroyed. call builds a message through
 * message, waits at most CallTimeoutMs, and turns any error reply into a RasCode. property and
 * properties are Get and GetAll on the Properties interface, built on call. The free *Of helpers
 * accept a value that is either still a QDBusArgument or already unpacked.
 */
#include "nm_bus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>

#include "nm_state_table.h"
#include "platform/linux/system_bus.h"

namespace kestro::nm {

Q_LOGGING_CATEGORY(lcNetworkManager, "kestro.nm")

// The agent's slots name the type by its short name, which the bus looks up by name.
void registerNmTypes() {
    // Must run before any message on a connection carries an a{sa{sv}} value; otherwise Qt cannot
    // pack or unpack NmSettings.
    qDBusRegisterMetaType<NmSettings>();
    qRegisterMetaType<NmSettings>("NmSettings");
    qDBusRegisterMetaType<NmStringMap>();
}

namespace {

// The types are registered first, so the connection never exists without them; registering again
// on each new connection is harmless.
QDBusConnection connectOnce(const QString& name) {
    registerNmTypes();
    return QDBusConnection::connectToBus(linux_backend::systemBusAddress(), name);
}

}  // namespace

// name_ is declared before bus_, so it is already set when connectOnce uses it; swapping the two
// declarations would connect under an empty name.
NmBus::NmBus()
    : name_(linux_backend::nextConnectionName(QStringLiteral("kestro-nm"))),
      bus_(connectOnce(name_)) {}

// Closes the named connection, which nextConnectionName made unique to this object.
NmBus::~NmBus() {
    QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage NmBus::message(const QString& path, const QString& iface, const QString& method,
                            const QVariantList& args) const {
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, iface, method);
    msg.setArguments(args);
    msg.setAutoStartService(false);  // a manager that is not running answers at once
    return msg;
}

NmReply NmBus::call(const QString& path, const QString& iface, const QString& method,
                    const QVariantList& args) {
    // A connection that never came up can have an empty last error; noteManagerAbsent then logs
    // "no connection".
    if (!connected()) {
        noteManagerAbsent(bus_.lastError().message());
        return {ServiceUnavailable, {}};
    }
    // Blocks the calling thread for up to CallTimeoutMs; a stuck manager costs that wait and then
    // comes back as an error reply.
    const QDBusMessage reply =
        bus_.call(message(path, iface, method, args), QDBus::Block, CallTimeoutMs);
    // Error replies, timeouts included, are mapped by their D-Bus error name. Only
    // ServiceUnavailable is logged; every other error is returned silently.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const RasCode error = rasCodeOfBusError(reply.errorName().toStdString());
        if (error == ServiceUnavailable) {
            noteManagerAbsent(reply.errorName());
        }
        return {error, {}};
    }
    return {ras::Success, reply.arguments()};
}

// The flag lives in each NmBus, so each instance logs its absence at most once in its lifetime,
// even if the manager comes back later.
void NmBus::noteManagerAbsent(const QString& why) {
    if (absenceLogged_) {
        return;
    }
    absenceLogged_ = true;
    qCWarning(lcNetworkManager).noquote().nospace()
        << "no network manager answered on the system bus " << linux_backend::systemBusAddress()
        << " (" << (why.isEmpty() ? QStringLiteral("no connection") : why)
        << "); dial-up connections are not available";
}

NmReply NmBus::property(const QString& path, const QString& iface, const QString& name) {
    NmReply reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                         QStringLiteral("Get"), {iface, name});
    if (reply.ok() && !reply.values.isEmpty()) {
        // Get answers with a variant; unwrapping it here lets callers pass values[0] straight to
        // pathsOf, mapOf and the other helpers.
        reply.values[0] = reply.values[0].value<QDBusVariant>().variant();
    }
    return reply;
}

RasResult<QVariantMap> NmBus::properties(const QString& path, const QString& iface) {
    const NmReply reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("GetAll"), {iface});
    // A successful reply with no arguments becomes DeviceError, so an ok result always carries a
    // map.
    if (!reply.ok() || reply.values.isEmpty()) {
        return {reply.ok() ? DeviceError : reply.error, {}};
    }
    return {ras::Success, mapOf(reply.values[0])};
}

NmSettings settingsOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<NmSettings>(value.value<QDBusArgument>());
    }
    return value.value<NmSettings>();
}

QStringList ipv4AddressesOf(const QVariant& addressData) {
    QList<QVariantMap> rows;
    // Any other kind of value leaves rows empty, so the result is then an empty list.
    if (addressData.canConvert<QDBusArgument>()) {
        addressData.value<QDBusArgument>() >> rows;
    }
    QStringList out;
    // Rows without an "address" entry, or with an empty one, are skipped.
    for (const QVariantMap& row : rows) {
        if (const QString address = row.value(QStringLiteral("address")).toString();
            !address.isEmpty()) {
            out << address;
        }
    }
    return out;
}

QStringList pathsOf(const QVariant& value) {
    QList<QDBusObjectPath> paths;
    if (value.canConvert<QDBusArgument>()) {
        paths = qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    } else {
        paths = value.value<QList<QDBusObjectPath>>();
    }
    QStringList out;
    for (const QDBusObjectPath& path : paths) {
        out << path.path();
    }
    return out;
}

NmStringMap stringMapOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<NmStringMap>(value.value<QDBusArgument>());
    }
    return value.value<NmStringMap>();
}

QVariantMap mapOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    return value.toMap();
}

}  // namespace kestro::nm
