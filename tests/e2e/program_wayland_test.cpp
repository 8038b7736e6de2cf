// The program on a Wayland desktop as a user meets it: sway run headless with its bar, whose
// tray is a real StatusNotifierItem host. The program starts hidden in the tray with its
// personal file over its cap: the cap warning opens, the tray item registers with the bar, its
// menu opens the History window and the main window. A picture of the desktop is kept at each
// step.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <string>

#include "core/settings/settings_access.h"
#include "core/store/profile_record.h"
#include "core/store/record_writer.h"
#include "panel_client.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "wayland_desktop.h"

namespace kestro::test {
namespace {

// Any day of a month gives that month's first day as "yyyy/MM/01": the day digits are fixed to 01,
// not taken from the date.
std::string firstOfMonth(const QDate& day) {
    return day.toString(QStringLiteral("yyyy/MM/01")).toStdString();
}

// The titles of the windows the compositor shows, floating ones included.
QStringList windowTitles(const QString& tree) {
    // Only nodes with a non-null "app_id" that are also visible count as windows, so workspaces,
    // outputs and containers add no titles.
    QStringList titles;
    // The walk calls itself, so it is held in a std::function that the lambda captures by
    // reference; a bare lambda cannot name itself.
    const std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
        if (!node.value(QStringLiteral("app_id")).isNull() &&
            node.value(QStringLiteral("visible")).toBool()) {
            titles << node.value(QStringLiteral("name")).toString();
        }
        // Floating windows sit under "floating_nodes", not "nodes", so both lists are walked at
        // every level.
        for (const char* children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
                walk(child.toObject());
            }
        }
    };
    // A tree that does not parse gives an empty object, and so an empty list rather than an error.
    walk(QJsonDocument::fromJson(tree.toUtf8()).object());
    return titles;
}

class ProgramOnWayland : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = WaylandDesktop::missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(desktop_.start(true)) << desktop_.compositorOutput().toStdString();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(KESTRO_ARTEFACTS_DIR)));
    }
    // Connecting again under a name already in use returns the old connection, so the named
    // "panel" connection is dropped after each test so that the next connects afresh.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("panel")); }

    // Starts hidden in the tray, with a personal file over its total cap of 1 MB.
    void seedSettingsAndAFileOverItsCap() {
        const std::string config = desktop_.file("config").toStdString();
        const std::string folder = desktop_.file("data").toStdString() + "/qor-kestro/";
        std::filesystem::create_directories(config + "/qor-kestro");
        std::filesystem::create_directories(folder);
        linux_backend::IniSettingsStore store(config + "/qor-kestro/settings.ini");
        // The tray flag and the run-at-logon flag together make the program start hidden, showing
        // only its tray item.
        Settings settings(store, SettingsKeys::decode());
        settings.writeFlag(Setting::CheckInTray, true);
        settings.writeFlag(Setting::CheckRunWhenWinStarts, true);
        settings.write(Setting::PersonalAccount, "home.kst");
        settings.write(Setting::CapTotal, "1 MB");
        const QDate today = QDate::currentDate();
        const std::string day = firstOfMonth(today);
        // A header for the current month followed by one span record. The span's first count, 2u
        // << 20 = 2097152 bytes, is twice the "1 MB" cap written above. Its minutes, 60, match its
        // stamps from 08:00:00 to 09:00:00.
        const ProfileRecord records[] = {
            makeHeaderRecord(day, firstOfMonth(today.addMonths(1)), 1, 31),
            makeSpanRecord(2u << 20, 0, day + ", 08:00:00 am", day + ", 09:00:00 am", 60)};
        posix::PosixFileSystem fs;
        // The file is opened again for each record because writeRecordDurably closes it; `number`
        // is the record's place, 0 for the header and 1 for the span.
        for (std::uint64_t number = 0; number < std::size(records); ++number) {
            FsStatus status;
            auto file = fs.open(folder + "home.kst", OpenMode::CreateReadWrite, status);
            ASSERT_NE(file, nullptr) << status.message;
            writeRecordDurably(*file, number, records[number]);  // closes the file
        }
        ASSERT_TRUE(desktop_.giveToUser());
    }

    QStringList programEnvironment() const {
        // The display variables, plus the XDG folders seeded above, so that the program reads this
        // test's settings and personal file.
        return desktop_.onDisplay() +
               QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"),
                           QStringLiteral("XDG_CONFIG_HOME=") + desktop_.file("config"),
                           QStringLiteral("XDG_DATA_HOME=") + desktop_.file("data")};
    }

    // The items registered with the bar's watcher.
    QStringList trayItems(QDBusConnection& bus) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"),
            QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.kde.StatusNotifierWatcher"),
                          QStringLiteral("RegisteredStatusNotifierItems")});
        // The call blocks for at most 5000 ms. On an error reply, value(0) is an invalid QVariant
        // and the list comes back empty, which the polling below treats as "not yet registered".
        const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
        return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
    }

    bool shows(const QString& title) const {
        // Polls the compositor's tree until a visible window has this title, giving up after
        // kStartMs.
        return waitUntil([&] { return windowTitles(desktop_.windows()).contains(title); },
                         kStartMs);
    }

    void keepPicture(const char* name) const {
        EXPECT_TRUE(desktop_.screenshot(std::string(KESTRO_ARTEFACTS_DIR) + "/" + name))
            << "no picture " << name;
    }

    WaylandDesktop desktop_;
};

TEST_F(ProgramOnWayland, TheTrayItemItsMenuTheWindowsAndAnAlert) {
    seedSettingsAndAFileOverItsCap();
    Child program(QStringLiteral("setpriv"),
                  asUser(programEnvironment(), QStringLiteral(KESTRO_PROGRAM), {}));
    // The same name that TearDown disconnects.
    QDBusConnection bus =
        QDBusConnection::connectToBus(desktop_.busAddress(), QStringLiteral("panel"));
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();

    // The bar's watcher knows an item by its service alone, at the usual path.
    QString item;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Only the first registered item is used; the watcher lists none until the program
            // registers.
            item = trayItems(bus).value(0);
            return !item.isEmpty();
        },
        kStartMs))
        << "no tray item registered with the bar\n"
        << program.output().toStdString();
    // An entry without a path gets the usual item path, so PanelClient always receives
    // "service/path".
    if (!item.contains(QLatin1Char('/'))) {
        item += QStringLiteral("/StatusNotifierItem");
    }
    const PanelClient panel(bus, item);
    EXPECT_EQ(panel.itemProperty(QStringLiteral("Id")).toString().isEmpty(), false);

    const QStringList atStart = windowTitles(desktop_.windows());
    EXPECT_FALSE(atStart.contains(QStringLiteral("Qor Kestro v3.2")))
        << "the main window shows at a start in the tray";
    // With the main window not shown, the first visible window is taken as the cap warning, since
    // the seeded span is over the cap.
    ASSERT_TRUE(waitUntil([&] { return !windowTitles(desktop_.windows()).isEmpty(); }, kStartMs))
        << "the cap warning did not open\n"
        << program.output().toStdString();
    keepPicture("wayland-alert.png");

    // On failure the labels the menu did offer are printed.
    ASSERT_TRUE(panel.clickMenuItem(QStringLiteral("History")))
        << panel.menuLabels().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shows(QStringLiteral("History")))
        << windowTitles(desktop_.windows()).join(QLatin1Char('|')).toStdString();
    keepPicture("wayland-history.png");

    ASSERT_TRUE(panel.clickMenuItem(QStringLiteral("Open")));
    EXPECT_TRUE(shows(QStringLiteral("Qor Kestro v3.2")))
        << windowTitles(desktop_.windows()).join(QLatin1Char('|')).toStdString();
    keepPicture("wayland-main.png");
    // Every click must leave the program running.
    EXPECT_TRUE(program.running()) << program.output().toStdString();
}

}  // namespace
}  // namespace kestro::test

// The bus connection runs on the application's D-Bus thread.
int main(int argc, char** argv) {
    // The application object is created before any test, so that D-Bus connections have an
    // application to run on.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
