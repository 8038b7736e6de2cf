#pragma once
// The local caching resolver's current name servers, asked over the system bus named by
// DBUS_SYSTEM_BUS_ADDRESS (or the standard system bus socket): its manager's "DNS" property,
// the servers set for the whole machine and for each link. A call waits only briefly and never
// starts the resolver, so a missing or stuck resolver costs a poll little.

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/network_info_linux.h"

namespace kestro::resolved {

inline const QString kService = QStringLiteral("org.freedesktop.resolve1");
inline const QString kManagerPath = QStringLiteral("/org/freedesktop/resolve1");
inline const QString kManagerIface = QStringLiteral("org.freedesktop.resolve1.Manager");

class ResolvedDnsServers final : public linux_backend::DnsServerSource {
  public:
    static constexpr int CallTimeoutMs = 250;

    ResolvedDnsServers();
    ~ResolvedDnsServers() override;
    ResolvedDnsServers(const ResolvedDnsServers&) = delete;
    ResolvedDnsServers& operator=(const ResolvedDnsServers&) = delete;

    // None when the bus or the resolver does not answer in time, or answers something else.
    std::optional<std::vector<std::string>> currentServers() override;

  private:
    QString name_;
    QDBusConnection bus_;
};

// The servers of a value of type a(iiay) (link index, address family, address bytes), in
// order: IPv4 and IPv6 texts, a link-local IPv6 one with "%" and its link. Entries of another
// family or with the wrong number of bytes are left out; a value of another type gives none.
std::optional<std::vector<std::string>> serverTextsOf(const QVariant& value);

}  // namespace kestro::resolved
