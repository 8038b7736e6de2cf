// The alert windows with desktop notifications ticked on a desktop whose session bus has no
// notification service: the windows show in the same turn as the alert, the notices have been
// handed over without waiting for an answer, and their failure later changes nothing.

#include <QDBusConnection>
#include <QTest>
#include <memory>

#include "../platform/ras_nm_mock.h"
#include "alert_windows_rig.h"
#include "core/alerts/alert_notifications.h"
#include "platform/linux/desktop/dbus_desktop_notifier.h"

namespace kestro::test {

namespace {

const QString kConnection = QStringLiteral("kestro-ui-notices");

// The alerts as the program wires them, with the real notifier on a bus of their own.
struct NoticeRig {
    NoticeRig() {
        options.setAlertEveryHour(true);
        options.setDesktopNotifications(true);
    }
    ~NoticeRig() { QDBusConnection::disconnectFromBus(kConnection); }

    PrivateBus bus{"DBUS_SESSION_BUS_ADDRESS"};
    DBusDesktopNotifier notifier{QDBusConnection::connectToBus(bus.address(), kConnection)};
    TempFolder folder;  // no alert sound in it
    posix::PosixFileSystem fs;
    FakeSoundPlayer player;
    FakeClock clock{{2024, 3, 20, 10, 0, 50}};
    RecordingApplication application;
    ui::QtAlertHost windows;
    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
    AlertOptions options{settings};
    NotifyingAlertHost host{windows, options, &notifier};
    AlertSound sound{fs, player, folder.path().string() + "/", host, application};
    AlertWindows alertWindows{clock, sound};
    HourlyAlert hourly{options, sound, alertWindows, host};
};

}  // namespace

class AlertNoticesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { quietenRaiseNotices(); }

    void withoutANotificationServiceTheWindowsShowAtOnce() {
        if (const std::string missing = missingTools(); !missing.empty()) {
            QSKIP(missing.c_str());
        }
        NoticeRig rig;
        QVERIFY(rig.bus.running());
        TrackerState state;
        state.spanMinutes = 60;
        rig.hourly.checkHourlyAlert(state, "1.50 MB", "210 KB");

        // The same turn: no event has been processed since the alert was raised.
        QCOMPARE(rig.windows.warningWindows().size(), qsizetype{1});
        QCOMPARE(rig.windows.alertWindows().size(), qsizetype{1});
        QVERIFY(rig.windows.warningWindows()[0]->isVisible());
        QVERIFY(rig.windows.alertWindows()[0]->isVisible());
        QCOMPARE(rig.notifier.waiting(), 2);  // handed over, not answered

        QTRY_COMPARE_WITH_TIMEOUT(rig.notifier.failed(), 2, 10000);
        QCOMPARE(rig.notifier.waiting(), 0);
        QVERIFY(rig.windows.warningWindows()[0]->isVisible());
        QVERIFY(rig.windows.alertWindows()[0]->isVisible());
    }
};

}  // namespace kestro::test

QTEST_MAIN(kestro::test::AlertNoticesTest)
#include "alert_notices_test.moc"
