#include "nm_secret_agent.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace kestro::nm {

namespace {

const QString kAgentManagerPath = QStringLiteral("/org/freedesktop/NetworkManager/AgentManager");
const QString kAgentManagerIface = QStringLiteral("org.freedesktop.NetworkManager.AgentManager");
const QString kNoSecrets = QStringLiteral("org.freedesktop.NetworkManager.SecretAgent.NoSecrets");

// Overwrites the characters before the text is released.
void wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

}  // namespace

NmSecretAgent::NmSecretAgent(QDBusConnection bus) : bus_(std::move(bus)) {}

NmSecretAgent::~NmSecretAgent() {
    forget();
    if (exported_) {
        bus_.unregisterObject(ObjectPath);
    }
}

bool NmSecretAgent::registerWithManager() {
    if (!exported_) {
        exported_ = bus_.registerObject(ObjectPath, this, QDBusConnection::ExportAllSlots);
    }
    if (exported_ && !registered_) {
        QDBusMessage msg = QDBusMessage::createMethodCall(kService, kAgentManagerPath,
                                                          kAgentManagerIface, "Register");
        msg.setArguments({Identifier});
        msg.setAutoStartService(false);
        const QDBusMessage reply = bus_.call(msg, QDBus::Block, NmBus::CallTimeoutMs);
        registered_ = reply.type() == QDBusMessage::ReplyMessage;
    }
    return registered_;
}

void NmSecretAgent::offer(const QString& profilePath, const QString& password) {
    forget();
    profilePath_ = profilePath;
    password_ = password;
}

void NmSecretAgent::forget() {
    wipe(password_);
    profilePath_.clear();
}

// Only the network manager itself is answered: any other program on the bus that asks while a
// dial waits for its password gets nothing, and the password stays for the manager.
bool NmSecretAgent::askedByTheManager() const {
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(kService);
    return owner.isValid() && !owner.value().isEmpty() && message().service() == owner.value();
}

NmSettings NmSecretAgent::GetSecrets(const NmSettings&, const QDBusObjectPath& connectionPath,
                                     const QString& settingName, const QStringList&, uint) {
    if (!askedByTheManager()) {
        sendErrorReply(QDBusError::AccessDenied,
                       QStringLiteral("Only the network manager is given secrets"));
        return {};
    }
    if (password_.isEmpty() || connectionPath.path() != profilePath_) {
        sendErrorReply(kNoSecrets, QStringLiteral("No secrets for this connection"));
        return {};
    }
    NmSettings secrets;
    if (settingName == QLatin1String("vpn")) {  // VPN plug-ins take their secrets as texts
        const NmStringMap vpnSecrets{{QStringLiteral("password"), password_}};
        secrets[settingName].insert(QStringLiteral("secrets"), QVariant::fromValue(vpnSecrets));
    } else {
        secrets[settingName].insert(QStringLiteral("password"), password_);
    }
    forget();
    return secrets;
}

void NmSecretAgent::CancelGetSecrets(const QDBusObjectPath&, const QString&) {}

// The profile never keeps the password: nothing is saved, nothing to delete.
void NmSecretAgent::SaveSecrets(const NmSettings&, const QDBusObjectPath&) {}

void NmSecretAgent::DeleteSecrets(const NmSettings&, const QDBusObjectPath&) {}

}  // namespace kestro::nm
