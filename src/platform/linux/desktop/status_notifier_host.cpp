/*
 * Asks the StatusNotifierWatcher, by one blocking Properties.Get of
 * IsStatusNotifierHostRegistered, whether a host is registered. No bus, no watcher, an error, no
 * answer within a second, or a reply without a true value all answer false.
 */
#include "platform/linux/desktop/status_notifier_host.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace kestro {

namespace {
constexpr int kAnswerLimitMs = 1000;
}

bool statusNotifierHostPresent(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return false;
    }
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusMessage get =
        QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    get.setArguments({watcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    // A watcher that is not running answers with an error instead of being started by the bus.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kAnswerLimitMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

}  // namespace kestro
