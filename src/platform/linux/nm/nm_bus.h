#pragma once
// The system bus as the dial-up backend uses it: its own connection to the bus named by
// DBUS_SYSTEM_BUS_ADDRESS (or the standard system bus socket), and calls to the network
// manager that wait only briefly, so that a missing or stuck manager never holds up the caller.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "core/ports/ras_service.h"

namespace kestro::nm {

// The dial-up backend's words in the program's log ("kestro.nm").
Q_DECLARE_LOGGING_CATEGORY(lcNetworkManager)

// A connection profile's settings: setting name → (key → value).
using NmSettings = QMap<QString, QVariantMap>;
// A VPN profile's plug-in data and secrets: key → text.
using NmStringMap = QMap<QString, QString>;

inline const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
inline const QString kManagerIface = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kSettingsIface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
inline const QString kProfileIface =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
inline const QString kActiveIface =
    QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
inline const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
inline const QString kIp4ConfigIface = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");

struct NmReply {
    RasCode error = ras::Success;
    QVariantList values;

    bool ok() const { return error == ras::Success; }
};

class NmBus {
  public:
    static constexpr int CallTimeoutMs = 250;

    NmBus();
    ~NmBus();
    NmBus(const NmBus&) = delete;
    NmBus& operator=(const NmBus&) = delete;

    bool connected() const { return bus_.isConnected(); }
    QDBusConnection& connection() { return bus_; }
    const QDBusConnection& connection() const { return bus_; }

    // A method call to the network manager, waiting at most CallTimeoutMs.
    NmReply call(const QString& path, const QString& iface, const QString& method,
                 const QVariantList& args = {});
    QDBusMessage message(const QString& path, const QString& iface, const QString& method,
                         const QVariantList& args = {}) const;

    NmReply property(const QString& path, const QString& iface, const QString& name);
    // All properties of one interface of an object.
    RasResult<QVariantMap> properties(const QString& path, const QString& iface);

  private:
    // Says once in the program's log that no network manager answered, and why: the dial-up
    // window then shows only the service's error texts.
    void noteManagerAbsent(const QString& why);

    QString name_;
    QDBusConnection bus_;
    bool absenceLogged_ = false;
};

// Makes the settings type known to the bus; done by every connection made here.
void registerNmTypes();

// Settings out of a reply value of type a{sa{sv}}.
NmSettings settingsOf(const QVariant& value);
// Object paths out of a reply value of type ao.
QStringList pathsOf(const QVariant& value);
// The addresses of an IP configuration's "AddressData" (a list of dictionaries).
QStringList ipv4AddressesOf(const QVariant& addressData);
// A property map out of a reply value of type a{sv}.
QVariantMap mapOf(const QVariant& value);
// A text map out of a value of type a{ss}.
NmStringMap stringMapOf(const QVariant& value);

}  // namespace kestro::nm

Q_DECLARE_METATYPE(kestro::nm::NmSettings)
Q_DECLARE_METATYPE(kestro::nm::NmStringMap)
