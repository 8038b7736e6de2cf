/*
 * Asks for and sets the metered state of a network interface through chains of asynchronous calls
 * to the network manager. callThen is the only place that sends: it posts the call with a long
 * timeout, parents the watcher to this object, and hands the reply to a continuation. askMetered
 * chains the device lookup with the device's Metered property. markMetered chains device, active
 * connection, profile, settings and Update2, and each reply starts the next call. Each
 * continuation checks failed() first, so any error reply ends its chain with Unknown or a reason.
 */
#include "nm_metered.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <memory>

namespace kestro::nm {

namespace {

// Long enough for a busy manager; nothing waits for it.
constexpr int kAnswerTimeoutMs = 10000;
// NM_SETTINGS_UPDATE2_FLAG_IN_MEMORY: the profile changes in the manager's memory only.
constexpr uint kUpdateInMemory = 0x2;
// NM_METERED_YES, as connection.metered takes it.
constexpr int kMeteredYes = 1;

// Any message that is not a method reply counts as a failure, whether it is an error or the
// made-up NoBus message from callThen.
bool failed(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

// Property Get replies arrive wrapped in a QDBusVariant, while GetDeviceByIpIface returns the path
// directly; this unwraps only when needed. An empty reply gives an invalid QVariant.
QVariant firstValue(const QDBusMessage& reply) {
    const QVariant value = reply.arguments().value(0);
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// Gives an empty string when the reply failed or its value is not an object path.
QString pathOf(const QDBusMessage& reply) {
    return firstValue(reply).value<QDBusObjectPath>().path();
}

// Prefers the readable error message over the error name. For example, the step "the device has no
// active connection" with message M becomes "the device has no active connection: M"; with neither
// message nor name it is the step alone.
std::string why(const QDBusMessage& reply, const char* step) {
    const QString message =
        reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return std::string(step) + (message.isEmpty() ? "" : ": " + message.toStdString());
}

}  // namespace

NmMeteredConnections::NmMeteredConnections(QObject* parent) : QObject(parent) {}

void NmMeteredConnections::callThen(const QString& path, const QString& iface,
                                    const QString& method, const QVariantList& args, Then then) {
    // Without a bus, `then` runs at once, before callThen returns, so the caller's callback fires
    // during askMetered or markMetered itself.
    if (!bus_.connected()) {
        QDBusMessage none = QDBusMessage::createError(QStringLiteral("kestro.NoBus"),
                                                      QStringLiteral("no system bus"));
        then(none);
        return;
    }
    // Parenting the watcher to this object means that pending calls are dropped with it, and their
    // continuations never run.
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.connection().asyncCall(bus_.message(path, iface, method, args), kAnswerTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [then = std::move(then)](QDBusPendingCallWatcher* done) {
                // deleteLater rather than delete, because the watcher is still emitting the signal
                // that called this lambda.
                done->deleteLater();
                then(done->reply());
            });
}

void NmMeteredConnections::propertyThen(const QString& path, const QString& iface,
                                        const QString& name, Then then) {
    callThen(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {iface, name}, std::move(then));
}

void NmMeteredConnections::deviceThen(const std::string& interfaceName, Then then) {
    callThen(kManagerPath, kManagerIface, QStringLiteral("GetDeviceByIpIface"),
             {QString::fromStdString(interfaceName)}, std::move(then));
}

void NmMeteredConnections::askMetered(const std::string& interfaceName,
                                      std::function<void(Metered)> answer) {
    // The continuations capture `this`, so the object must outlive each chain it starts.
    deviceThen(interfaceName, [this, answer = std::move(answer)](const QDBusMessage& device) {
        if (failed(device)) {
            answer(Metered::Unknown);
            return;
        }
        propertyThen(pathOf(device), kDeviceIface, QStringLiteral("Metered"),
                     [answer](const QDBusMessage& metered) {
                         // A failed reply gives 0 here, so failed() decides first. Values above 4
                         // become Unknown; any other number is cast straight to Metered.
                         const uint value = firstValue(metered).toUInt();
                         answer(failed(metered) || value > 4 ? Metered::Unknown
                                                             : static_cast<Metered>(value));
                     });
    });
}

void NmMeteredConnections::markMetered(const std::string& interfaceName,
                                       std::function<void(const std::string&)> done) {
    // Device, its active connection, that connection's profile, its settings, the update: each
    // step's answer starts the next, and a failed one ends the chain with its reason.
    auto finish = std::make_shared<std::function<void(const std::string&)>>(std::move(done));
    // `finish` is shared, so each nested lambda holds a pointer rather than a copy of `done`; each
    // branch that ends the chain calls it once.
    deviceThen(interfaceName, [this, finish](const QDBusMessage& device) {
        if (failed(device)) {
            (*finish)(why(device, "no device of the network manager has this interface"));
            return;
        }
        propertyThen(
            pathOf(device), kDeviceIface, QStringLiteral("ActiveConnection"),
            [this, finish](const QDBusMessage& active) {
                const QString activePath = pathOf(active);
                // A path of "/" means the device has no active connection. An empty path also
                // covers a failed reply, because pathOf returns nothing then.
                if (failed(active) || activePath.isEmpty() || activePath == QStringLiteral("/")) {
                    (*finish)(why(active, "the device has no active connection"));
                    return;
                }
                propertyThen(
                    activePath, kActiveIface, QStringLiteral("Connection"),
                    [this, finish](const QDBusMessage& profile) {
                        if (failed(profile)) {
                            (*finish)(why(profile, "the active connection has no profile"));
                            return;
                        }
                        // Captured by value into the next step, because the Update2 call goes to
                        // the same profile.
                        const QString profilePath = pathOf(profile);
                        callThen(
                            profilePath, kProfileIface, QStringLiteral("GetSettings"), {},
                            [this, finish, profilePath](const QDBusMessage& got) {
                                if (failed(got)) {
                                    (*finish)(why(got, "the profile's settings cannot be read"));
                                    return;
                                }
                                NmSettings settings = settingsOf(got.arguments().value(0));
                                // operator[] creates the "connection" setting if the reply lacked
                                // it, and insert replaces any metered value already there.
                                settings[QStringLiteral("connection")].insert(
                                    QStringLiteral("metered"), QVariant(kMeteredYes));
                                // The arguments are the edited settings, the in-memory flag and an
                                // empty options map. An empty string passed to `done` means the
                                // change was accepted.
                                callThen(profilePath, kProfileIface, QStringLiteral("Update2"),
                                         {QVariant::fromValue(settings), QVariant(kUpdateInMemory),
                                          QVariant::fromValue(QVariantMap())},
                                         [finish](const QDBusMessage& updated) {
                                             (*finish)(failed(updated)
                                                           ? why(updated,
                                                                 "the manager refused the change")
                                                           : std::string());
                                         });
                            });
                    });
            });
    });
}

}  // namespace kestro::nm
