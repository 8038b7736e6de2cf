// The desktop's notifications over a private session bus: the notification service of
// python3-dbusmock records every Notify call it takes; the program's notifier and its alert
// host send to it the way the program does.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <memory>
#include <string>
#include <vector>

#include "core/alerts/alert_model.h"
#include "core/alerts/alert_notifications.h"
#include "core/alerts/hourly_alert.h"
#include "core/alerts/warning_model.h"
#include "core/windows/alert_options.h"
#include "fake_clock.h"
#include "fake_sound_player.h"
#include "memory_file_system.h"
#include "memory_settings_store.h"
#include "platform/linux/desktop/dbus_desktop_notifier.h"
#include "ras_nm_mock.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

struct NotifyCall {
    QString appName;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    int timeout = 0;
};

std::string missingNotificationTools() {
    if (const std::string missing = missingTools(); !missing.empty()) {
        return missing;
    }
    if (!QFile::exists(
            "/usr/lib/python3/dist-packages/dbusmock/templates/notification_daemon.py")) {
        return "python3-dbusmock lacks its notification service";
    }
    return {};
}

// Takes every window it is asked for, showing nothing; the program's windows are tested
// elsewhere.
class WindowsShown final : public AlertWindowHost, public ApplicationWindow {
  public:
    void showAlert(std::shared_ptr<AlertModel>, AlertCorner) override { ++windows; }
    void showWarning(std::shared_ptr<WarningModel>) override { ++windows; }
    void restore() override {}
    void hideTaskBarButton() override {}
    bool trayInUse() const override { return true; }
    bool mainOrDialWindowShowing() const override { return false; }
    int windows = 0;
};

class DesktopNotices : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureCoreApplication();
        if (const std::string missing = missingNotificationTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        bus_ = std::make_unique<PrivateBus>("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(bus_->running());
        connection_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus_->address(), "kestro-notices-test"));
        ASSERT_TRUE(connection_->isConnected());
        notifier_ = std::make_unique<DBusDesktopNotifier>(*connection_);
    }

    void TearDown() override {
        if (service_.state() != QProcess::NotRunning) {
            service_.terminate();
            service_.waitForFinished(5000);
        }
        notifier_.reset();
        connection_.reset();
        QDBusConnection::disconnectFromBus("kestro-notices-test");
        bus_.reset();
    }

    bool startService() {
        service_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        service_.start("/usr/bin/python3", {"-m", "dbusmock", "--template", "notification_daemon"});
        return processEventsUntil(
                   [&] {
                       return connection_->interface()->isServiceRegistered(kService).value() ||
                              service_.state() == QProcess::NotRunning;
                   },
                   10s) &&
               service_.state() == QProcess::Running;
    }

    // The Notify calls the service took, oldest first.
    std::vector<NotifyCall> notifyCalls() {
        const QDBusMessage calls =
            connection_->call(QDBusMessage::createMethodCall(
                                  kService, kPath, "org.freedesktop.DBus.Mock", "GetCalls"),
                              QDBus::Block, 5000);
        std::vector<NotifyCall> found;
        const QDBusArgument list = calls.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong when = 0;
            QString method;
            QVariantList args;
            list.beginStructure();
            list >> when >> method >> args;
            list.endStructure();
            if (method == "Notify" && args.size() == 8) {
                found.push_back({args[0].toString(), args[1].toUInt(), args[2].toString(),
                                 args[3].toString(), args[4].toString(), args[5].toStringList(),
                                 args[7].toInt()});
            }
        }
        list.endArray();
        return found;
    }

    bool answered(int count) {
        return processEventsUntil([&] { return notifier_->waiting() == 0; }, 10s) &&
               notifier_->delivered() + notifier_->failed() == count;
    }

    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<QDBusConnection> connection_;
    std::unique_ptr<DBusDesktopNotifier> notifier_;
    QProcess service_;
};

// A notice reaches the service with the program's name and icon, its summary, and its body
// with the characters that markup gives a meaning written as entities.
TEST_F(DesktopNotices, SummaryBodyIconAndNameArrive) {
    ASSERT_TRUE(startService());
    notifier_->notify("Qor Kestro v3.2 Alert",
                      "1 hour\n\nDownloaded Bytes: 1.52 MB\n\nUploaded Bytes: <310 KB> & more");
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(notifier_->delivered(), 1);

    const std::vector<NotifyCall> calls = notifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].appName.toStdString(), "Qor Kestro");
    EXPECT_EQ(calls[0].icon.toStdString(), KESTRO_APP_ID);  // the installed icon's name
    EXPECT_EQ(calls[0].replaces, 0u);
    EXPECT_EQ(calls[0].summary.toStdString(), "Qor Kestro v3.2 Alert");
    EXPECT_EQ(calls[0].body.toStdString(),
              "1 hour\n\nDownloaded Bytes: 1.52 MB\n\nUploaded Bytes: &lt;310 KB&gt; &amp; more");
    EXPECT_TRUE(calls[0].actions.isEmpty());
    EXPECT_EQ(calls[0].timeout, -1);
}

struct OptionCase {
    const char* name;
    bool ticked;
    std::vector<std::string> summaries;  // of the notices that arrive, in order
};

class NoticesOfTheAlerts : public DesktopNotices,
                           public ::testing::WithParamInterface<OptionCase> {};

// The program's alert host over the real notifier: with the option ticked the hourly alert's
// and the warning's notices arrive after their windows; with it off nothing arrives (a last
// notice sent directly marks the end of what could have come).
TEST_P(NoticesOfTheAlerts, ArriveOnlyWhileTheOptionIsTicked) {
    const OptionCase& c = GetParam();
    ASSERT_TRUE(startService());
    MemorySettingsStore store;
    Settings settings(store, SettingsKeys::decode());
    AlertOptions options(settings);
    options.setDesktopNotifications(c.ticked);
    WindowsShown windows;
    NotifyingAlertHost host(windows, options, notifier_.get());
    MemoryFileSystem fs;
    FakeSoundPlayer player;
    FakeClock clock;
    AlertSound sound(fs, player, "/kestro/", host, windows);

    auto alert = std::make_shared<AlertModel>(0, clock, sound);
    alert->setMessage(hourlyAlertMessage(1, "1.52 MB", "310 KB"));
    host.showAlert(alert, AlertCorner::LowerRight);
    host.showWarning(
        std::make_shared<WarningModel>(windows, "alertB.wav not found. Play no sound.", false));
    notifier_->notify("last", "");
    ASSERT_TRUE(answered(static_cast<int>(c.summaries.size()) + 1));
    EXPECT_EQ(windows.windows, 2);

    std::vector<std::string> summaries;
    std::vector<std::string> bodies;
    for (const NotifyCall& call : notifyCalls()) {
        summaries.push_back(call.summary.toStdString());
        bodies.push_back(call.body.toStdString());
    }
    std::vector<std::string> expected = c.summaries;
    expected.push_back("last");
    EXPECT_EQ(summaries, expected);
    if (c.ticked) {
        ASSERT_EQ(bodies.size(), 3u);
        EXPECT_EQ(bodies[0], "1 hour\n\nDownloaded Bytes: 1.52 MB\n\nUploaded Bytes: 310 KB");
        EXPECT_EQ(bodies[1], "alertB.wav not found. Play no sound.");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Option, NoticesOfTheAlerts,
    ::testing::Values(OptionCase{"Ticked", true, {"Qor Kestro v3.2 Alert", "Qor Kestro v3.2"}},
                      OptionCase{"Off", false, {}}),
    [](const ::testing::TestParamInfo<OptionCase>& row) { return row.param.name; });

// Where no notification service runs the notice is handed over and the call returns before
// any answer: the window's turn goes on. The failure comes back later; while a service leaves
// calls unanswered, no more than a few wait and the rest are dropped, not piled up.
TEST_F(DesktopNotices, WithoutAServiceNothingWaits) {
    notifier_->notify("Qor Kestro v3.2", "Failing to play sound.");
    EXPECT_EQ(notifier_->waiting(), 1);  // returned before the bus answered
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(notifier_->failed(), 1);
    EXPECT_EQ(notifier_->delivered(), 0);

    for (int i = 0; i < DBusDesktopNotifier::kMaxWaiting + 3; ++i) {
        notifier_->notify("Qor Kestro v3.2", "Failing to play sound.");
    }
    EXPECT_EQ(notifier_->waiting(), DBusDesktopNotifier::kMaxWaiting);
    EXPECT_EQ(notifier_->failed(), 1 + 3);
    ASSERT_TRUE(answered(1 + DBusDesktopNotifier::kMaxWaiting + 3));
}

// Without a session bus at all every notice fails at once.
TEST(DesktopNoticesWithoutABus, FailAtOnce) {
    ensureCoreApplication();
    DBusDesktopNotifier notifier(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "no-bus"));
    notifier.notify("Qor Kestro v3.2", "text");
    EXPECT_EQ(notifier.waiting(), 0);
    EXPECT_EQ(notifier.failed(), 1);
    QDBusConnection::disconnectFromBus("no-bus");
}

}  // namespace
}  // namespace kestro::test
