// The tray icon as the panels of current desktops show it: a StatusNotifierItem on the session
// bus with its menu exported over com.canonical.dbusmenu. The real program runs on a virtual
// display with a private session bus on which a watcher of the test's own (the part of a panel
// that items register with) says a host is present, and a private system bus with the mock
// network manager, through which a connection made elsewhere comes up. The test reads the item
// and its menu the way a panel does and clicks through them.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/ras_nm_mock.h"
#include "core/settings/setting_values.h"
#include "core/settings/settings_access.h"
#include "panel_client.h"
#include "platform/linux/ini_settings_store.h"
#include "temp_folder.h"
#include "virtual_display.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

constexpr uint kActivated = 2;  // the network manager's state of a connection that is up

struct Picture {
    int width = 0;
    int height = 0;
    QByteArray argb;  // network byte order, as the item sends it
};

std::vector<Picture> readPictures(const QDBusArgument& argument) {
    std::vector<Picture> pictures;
    argument.beginArray();
    while (!argument.atEnd()) {
        Picture p;
        argument.beginStructure();
        argument >> p.width >> p.height >> p.argb;
        argument.endStructure();
        pictures.push_back(p);
    }
    argument.endArray();
    return pictures;
}

struct ToolTip {
    QString iconName;
    std::vector<Picture> pictures;
    QString title;
    QString text;
};

ToolTip readToolTip(const QDBusArgument& argument) {
    ToolTip tip;
    argument.beginStructure();
    argument >> tip.iconName;
    tip.pictures = readPictures(argument);
    argument >> tip.title >> tip.text;
    argument.endStructure();
    return tip;
}

// Counts the signals by which the item and its menu tell the panels to read them again.
class PanelSignals : public QObject {
    Q_OBJECT
  public:
    int layoutUpdates = 0;
    int propertyUpdates = 0;
    int newToolTips = 0;
    int newIcons = 0;

  public slots:
    void layoutUpdated(uint, int) { ++layoutUpdates; }
    void itemsPropertiesUpdated(const QDBusMessage&) { ++propertyUpdates; }
    void newToolTip() { ++newToolTips; }
    void newIcon() { ++newIcons; }
};

std::string missingTools() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        return "Xvfb is not installed";
    }
    if (QStandardPaths::findExecutable("xwininfo").isEmpty()) {
        return "xwininfo is not installed";
    }
    for (const char* module : {"dbus", "gi"}) {
        QProcess python;
        python.start("/usr/bin/python3", {"-c", QString("import ") + module});
        if (!python.waitForFinished(10000) || python.exitCode() != 0) {
            return std::string("python3 lacks the module ") + module;
        }
    }
    return test::missingTools();
}

// The program with its tray icon on a desktop whose panel speaks StatusNotifierItem.
class StatusNotifierRig {
  public:
    StatusNotifierRig() {
        if (!sessionBus_.running() || !systemBus_.running()) {
            setupError_ = "a private bus did not start";
            return;
        }
        if (display_.state() != VirtualDisplay::State::Ready) {
            setupError_ = "Xvfb did not start";
            return;
        }
        nm_ = std::make_unique<NmMock>(systemBus_);
        if (!nm_->running()) {
            setupError_ = "the mock network manager did not start";
            return;
        }
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(sessionBus_.address(), clientName_));
        watcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        watcher_.start("/usr/bin/python3", {KESTRO_WATCHER, sessionBus_.address()});
        if (!processEventsUntil([&] { return watcherSaid("ready"); }, 10s)) {
            setupError_ = "the watcher did not start";
        }
    }

    ~StatusNotifierRig() {
        for (QProcess* process : {&program_, &watcher_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(3000);
                }
            }
        }
        client_.reset();
        QDBusConnection::disconnectFromBus(clientName_);
    }

    const std::string& setupError() const { return setupError_; }
    NmMock& networkManager() { return *nm_; }

    // Starts the program the way it starts at logon (`hidden`: only its tray icon shows) or
    // with its window and tray icon.
    void startProgram(bool hidden) {
        const std::string config = home_.file("config");
        std::filesystem::create_directories(config + "/qor-kestro");
        for (const char* folder : {"data", "run"}) {
            std::filesystem::create_directories(home_.file(folder));
            std::filesystem::permissions(home_.file(folder), std::filesystem::perms::owner_all);
        }
        linux_backend::IniSettingsStore store(config + "/qor-kestro/settings.ini");
        Settings settings(store, SettingsKeys::decode());
        settings.writeFlag(Setting::CheckRunWhenWinStarts, hidden);
        settings.writeFlag(Setting::CheckInTray, true);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display_.name()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus_.address());
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus_.address());
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home_.file("data")));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_.file("run")));
        env.remove("XDG_CURRENT_DESKTOP");
        env.remove("QT_QPA_PLATFORMTHEME");
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(KESTRO_PROGRAM, {});
        program_.waitForStarted(10000);
    }

    // The item the program registered with the watcher: "service/path", or empty.
    QString waitForItem() {
        processEventsUntil([&] { return pollWatcher() || !programRunning(); }, 20s);
        return item_;
    }
    QString itemService() const { return panel().itemService(); }
    QString itemPath() const { return panel().itemPath(); }

    PanelClient panel() const { return PanelClient(*client_, item_); }
    QVariant itemProperty(const QString& name) const { return panel().itemProperty(name); }
    QString menuPath() const { return panel().menuPath(); }
    std::optional<MenuEntry> menu() const { return panel().menu(); }
    QStringList menuLabels() const { return panel().menuLabels(); }
    std::optional<MenuEntry> menuItem(const QString& label) const {
        return panel().menuItem(label);
    }
    bool clickMenuItem(const QString& label) const { return panel().clickMenuItem(label); }
    bool activateItem() const { return panel().activateItem(); }

    void listenToItem(PanelSignals& panelSignals) {
        client_->connect(itemService(), itemPath(), kItemIface, "NewToolTip", &panelSignals,
                         SLOT(newToolTip()));
        client_->connect(itemService(), itemPath(), kItemIface, "NewIcon", &panelSignals,
                         SLOT(newIcon()));
    }

    // The item's pictures as the panel draws them: their pixels one after the other.
    QByteArray pictureData() {
        QByteArray data;
        for (const Picture& p : readPictures(itemProperty("IconPixmap").value<QDBusArgument>())) {
            data += p.argb;
        }
        return data;
    }

    void listenToMenu(PanelSignals& menuSignals) {
        client_->connect(itemService(), menuPath(), kMenuIface, "LayoutUpdated", &menuSignals,
                         SLOT(layoutUpdated(uint, int)));
        client_->connect(itemService(), menuPath(), kMenuIface, "ItemsPropertiesUpdated",
                         &menuSignals, SLOT(itemsPropertiesUpdated(QDBusMessage)));
    }

    // The program's main window is mapped on the display.
    bool mainWindowShown() const {
        QProcess xwininfo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display_.name()));
        xwininfo.setProcessEnvironment(env);
        xwininfo.start("xwininfo", {"-name", "Qor Kestro v3.2"});
        xwininfo.waitForFinished(10000);
        return xwininfo.readAllStandardOutput().contains("Map State: IsViewable");
    }

    bool programRunning() const { return program_.state() == QProcess::Running; }
    int programExitCode() const { return program_.exitCode(); }

    // Reads what the watcher printed so far; true once an item registered.
    bool pollWatcher() { return watcherSaid("item"); }

  private:
    bool watcherSaid(const QString& word) {
        while (watcher_.canReadLine()) {
            const QString line = QString::fromUtf8(watcher_.readLine()).trimmed();
            if (line == "ready") {
                ready_ = true;
            } else if (!line.isEmpty()) {
                item_ = line;
            }
        }
        return word == "ready" ? ready_ : !item_.isEmpty();
    }

    PrivateBus sessionBus_{"DBUS_SESSION_BUS_ADDRESS"};
    PrivateBus systemBus_;
    std::unique_ptr<NmMock> nm_;
    VirtualDisplay display_{800, 600};
    TempFolder home_;
    QString clientName_ = QStringLiteral("kestro-sni-panel");
    std::unique_ptr<QDBusConnection> client_;
    QProcess watcher_;
    QProcess program_;
    bool ready_ = false;
    QString item_;
    std::string setupError_;
};

class StatusNotifierTest : public testing::Test {
  protected:
    void SetUp() override {
        ensureCoreApplication();
        if (const std::string missing = missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        rig_ = std::make_unique<StatusNotifierRig>();
        ASSERT_EQ(rig_->setupError(), "");
    }

    // Starts the program and waits for its item; false when none registered.
    bool startWithItem(bool hidden) {
        rig_->startProgram(hidden);
        return !rig_->waitForItem().isEmpty();
    }

    std::unique_ptr<StatusNotifierRig> rig_;
};

// The item carries the tray's picture, the program's hint and the popup menu, with the popup's
// items in their order and states: all enabled, "Disabled" a check item, not checked. The
// hint is sent once, not with every refresh of the window.
TEST_F(StatusNotifierTest, RegistersItsItemWithPictureHintAndMenu) {
    ASSERT_TRUE(startWithItem(false));

    const auto pictures = readPictures(rig_->itemProperty("IconPixmap").value<QDBusArgument>());
    ASSERT_FALSE(pictures.empty());
    bool drawn = false;
    for (const Picture& p : pictures) {
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(p.argb.size(), p.width * p.height * 4);
        for (qsizetype i = 0; i < p.argb.size(); i += 4) {
            drawn = drawn || p.argb[i] != 0;  // alpha of some pixel
        }
    }
    EXPECT_TRUE(drawn) << "the item's pictures are all transparent";

    const ToolTip tip = readToolTip(rig_->itemProperty("ToolTip").value<QDBusArgument>());
    EXPECT_EQ(tip.title.toStdString(), "Qor Kestro v3.2");
    EXPECT_EQ(rig_->menuPath().toStdString(), "/MenuBar");

    EXPECT_EQ(rig_->menuLabels().join("|").toStdString(),
              "About|Help|-|Dial Up|Open|History|-|Disabled|Remove");
    const auto root = rig_->menu();
    ASSERT_TRUE(root);
    for (const MenuEntry& entry : root->children) {
        EXPECT_TRUE(entry.visible()) << entry.label().toStdString();
        if (!entry.separator()) {
            EXPECT_TRUE(entry.enabled()) << entry.label().toStdString();
        }
    }
    const auto disabled = rig_->menuItem("Disabled");
    ASSERT_TRUE(disabled);
    EXPECT_EQ(disabled->toggleType().toStdString(), "checkmark");
    EXPECT_EQ(disabled->toggleState(), 0);

    // The window refreshes every second; an unchanged hint is not sent to the panel again.
    PanelSignals item;
    rig_->listenToItem(item);
    processEventsUntil([] { return false; }, 2500ms);
    EXPECT_EQ(item.newToolTips, 0);
}

// "Disabled" picked in the panel stops the tracking: the menu the panel shows next has it
// checked and the item shows the stopped picture; picked again it is unchecked and the
// picture before comes back. The panel is told each time to read the menu and the icon again.
TEST_F(StatusNotifierTest, DisabledItemShowsItsCheckAndPicture) {
    ASSERT_TRUE(startWithItem(false));
    PanelSignals menuSignals;
    rig_->listenToMenu(menuSignals);
    rig_->listenToItem(menuSignals);
    const QByteArray running = rig_->pictureData();
    ASSERT_FALSE(running.isEmpty());

    for (int expected : {1, 0}) {
        const int updatesBefore = menuSignals.layoutUpdates + menuSignals.propertyUpdates;
        const int iconsBefore = menuSignals.newIcons;
        ASSERT_TRUE(rig_->clickMenuItem("Disabled"));
        EXPECT_TRUE(processEventsUntil([&] {
            const auto item = rig_->menuItem("Disabled");
            return item && item->toggleState() == expected &&
                   menuSignals.layoutUpdates + menuSignals.propertyUpdates > updatesBefore &&
                   menuSignals.newIcons > iconsBefore;
        })) << "checked "
            << expected;
        EXPECT_EQ(rig_->pictureData() == running, expected == 0) << "checked " << expected;
    }
}

// "Remove" picked in the panel ends the program.
TEST_F(StatusNotifierTest, RemoveEndsTheProgram) {
    ASSERT_TRUE(startWithItem(true));
    ASSERT_TRUE(rig_->clickMenuItem("Remove"));
    EXPECT_TRUE(processEventsUntil([&] { return !rig_->programRunning(); }, 10s));
    EXPECT_EQ(rig_->programExitCode(), 0);
}

// While a connection made elsewhere is up, the menu ends with "Disconnect " and its name;
// when it goes down the item goes. The panel is told to read the menu again each time.
TEST_F(StatusNotifierTest, DisconnectItemFollowsTheConnection) {
    NmMock& nm = rig_->networkManager();
    const QString profile = nm.addProfile("Home ISP", "pppoe");
    ASSERT_TRUE(startWithItem(true));
    PanelSignals menuSignals;
    rig_->listenToMenu(menuSignals);
    ASSERT_EQ(rig_->menuLabels().size(), 9);

    const QString active = nm.addActiveConnection(profile, "isp", kActivated);
    EXPECT_TRUE(processEventsUntil(
        [&] {
            return rig_->menuLabels().value(9) == "Disconnect Home ISP" &&
                   menuSignals.layoutUpdates > 0;
        },
        10s))
        << rig_->menuLabels().join("|").toStdString();
    const auto item = rig_->menuItem("Disconnect Home ISP");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->enabled());
    EXPECT_TRUE(item->visible());
    EXPECT_EQ(rig_->menuLabels().size(), 10);

    const int updates = menuSignals.layoutUpdates;
    nm.call("/org/freedesktop", "org.freedesktop.DBus.Mock", "RemoveActiveConnection",
            {NmMock::ModemDevice, active});
    EXPECT_TRUE(processEventsUntil(
        [&] { return rig_->menuLabels().size() == 9 && menuSignals.layoutUpdates > updates; }, 10s))
        << rig_->menuLabels().join("|").toStdString();
}

// Started at logon only its item shows; activating the item opens the main window, as "Open"
// does.
TEST_F(StatusNotifierTest, ActivatingTheItemOpensTheMainWindow) {
    ASSERT_TRUE(startWithItem(true));
    processEventsUntil([] { return false; }, 1s);  // the start has settled
    ASSERT_FALSE(rig_->mainWindowShown());

    ASSERT_TRUE(rig_->activateItem());
    EXPECT_TRUE(processEventsUntil([&] { return rig_->mainWindowShown(); }, 10s));
    EXPECT_TRUE(rig_->programRunning());
}

}  // namespace
}  // namespace kestro::test

#include "status_notifier_test.moc"
