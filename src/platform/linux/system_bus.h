#pragma once
// The system bus as the D-Bus backends reach it: the address (DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket) and a connection name of each client's own, so that one closing does not
// close another's.

#include <QByteArray>
#include <QString>
#include <atomic>

namespace kestro::linux_backend {

inline QString systemBusAddress() {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket")
                             : QString::fromUtf8(address);
}

// "<prefix>-<n>", with n counting the connections this process made.
inline QString nextConnectionName(const QString& prefix) {
    static std::atomic<int> counter{0};
    return prefix + QStringLiteral("-%1").arg(++counter);
}

}  // namespace kestro::linux_backend
