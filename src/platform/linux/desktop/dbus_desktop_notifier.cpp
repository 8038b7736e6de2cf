#include "platform/linux/desktop/dbus_desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace kestro {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kServerChoosesHowLong = -1;

// Notification services read a body as a small markup language: the body's own characters
// that markup gives a meaning are sent as their entities, so that they show as written.
QString escapedBody(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

DBusDesktopNotifier::DBusDesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

void DBusDesktopNotifier::notify(const std::string& summary, const std::string& body) {
    if (!bus_.isConnected() || waiting_ >= kMaxWaiting) {
        ++failed_;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    call.setArguments({QString(kNoticeAppName), 0u, QString(kDesktopIconName),
                       QString::fromStdString(summary), escapedBody(body), QStringList(),
                       QVariantMap(), kServerChoosesHowLong});
    ++waiting_;
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerLimitMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                --waiting_;
                ++(finished->isError() ? failed_ : delivered_);
                finished->deleteLater();
            });
}

}  // namespace kestro
