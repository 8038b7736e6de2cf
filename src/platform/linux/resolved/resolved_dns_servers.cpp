/*
 * Reads the DNS servers the system resolver reports, as its manager's DNS property over the system
 * bus, and turns each entry of interface index, address family and address bytes into address
 * text. Each instance owns a named bus connection, reopened on demand when it is down and closed
 * on destruction; nullopt means no answer, while an empty list means no servers.
 */
#include "resolved_dns_servers.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include "platform/linux/system_bus.h"

namespace kestro::resolved {

namespace {

std::string linkName(int index) {
    char name[IF_NAMESIZE] = {};
    if (index > 0 && ::if_indextoname(static_cast<unsigned>(index), name) != nullptr) {
        return name;
    }
    // An index of zero or below, or one the kernel does not know, reads as its decimal number,
    // e.g. 3 gives "3".
    return std::to_string(index);
}

std::optional<std::string> serverText(int index, int family, const QByteArray& bytes) {
    char text[INET6_ADDRSTRLEN] = {};
    if (family == AF_INET && bytes.size() == 4) {
        ::inet_ntop(AF_INET, bytes.constData(), text, sizeof text);
        return std::string(text);
    }
    if (family == AF_INET6 && bytes.size() == 16) {
        ::inet_ntop(AF_INET6, bytes.constData(), text, sizeof text);
        // Tests for fe80::/10: the first byte is 0xfe and the top two bits of the second are 10.
        // Such an address gets "%" plus the link name, but only when the entry names a link.
        const bool linkLocal = static_cast<unsigned char>(bytes[0]) == 0xfe &&
                               (static_cast<unsigned char>(bytes[1]) & 0xc0) == 0x80;
        return linkLocal && index > 0 ? std::string(text) + "%" + linkName(index)
                                      : std::string(text);
    }
    // Other families, or byte counts that do not match the family, give nothing, and the caller
    // drops the entry.
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> serverTextsOf(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Any other shape yields nothing at all rather than a partial list.
    if (argument.currentSignature() != QLatin1String("a(iiay)")) {
        return std::nullopt;
    }
    std::vector<std::string> servers;
    argument.beginArray();
    while (!argument.atEnd()) {
        int index = 0;
        int family = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> index >> family >> bytes;
        argument.endStructure();
        if (std::optional<std::string> text = serverText(index, family, bytes)) {
            servers.push_back(std::move(*text));
        }
    }
    argument.endArray();
    return servers;
}

ResolvedDnsServers::ResolvedDnsServers()
    : name_(linux_backend::nextConnectionName(QStringLiteral("kestro-resolved"))),
      bus_(QDBusConnection::connectToBus(linux_backend::systemBusAddress(), name_)) {}

ResolvedDnsServers::~ResolvedDnsServers() {
    QDBusConnection::disconnectFromBus(name_);
}

std::optional<std::vector<std::string>> ResolvedDnsServers::currentServers() {
    if (!bus_.isConnected()) {  // the bus may have come up since
        // The broken connection is dropped first because connecting under a name that already
        // exists returns that same connection.
        QDBusConnection::disconnectFromBus(name_);
        bus_ = QDBusConnection::connectToBus(linux_backend::systemBusAddress(), name_);
        if (!bus_.isConnected()) {
            return std::nullopt;
        }
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kManagerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({kManagerIface, QStringLiteral("DNS")});
    get.setAutoStartService(false);  // a resolver that is not running answers at once
    const QDBusMessage reply = bus_.call(get, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Get wraps the property in a variant, which is unwrapped before parsing.
    return serverTextsOf(reply.arguments().constFirst().value<QDBusVariant>().variant());
}

}  // namespace kestro::resolved
