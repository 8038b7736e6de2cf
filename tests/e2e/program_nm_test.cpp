// The program against the real network manager: its backends, models and windows as the
// program composes them, on a virtual display with a tray host, inside the client namespace of
// the rig (nm_rig.h), where NetworkManager with its OpenVPN plug-in dials a real OpenVPN server.
// The user dials the VPN entry from the dial-up window with a typed user name and password; the
// connection watch, the online span in RAS mode and the tray's Disconnect item follow; the
// personal file is read byte by byte. A server that never answers, and connections made and
// ended from outside with nmcli, are met the same way.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/program.h"
#include "core/program/program_model.h"
#include "core/settings/setting_values.h"
#include "core/settings/settings_access.h"
#include "core/store/record_writer.h"
#include "core/store/stamp.h"
#include "modal_box_answerer.h"
#include "nm_rig.h"
#include "platform/backends.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "program_rig.h"
#include "temp_folder.h"
#include "ui/dial_controller.h"
#include "ui/dial_window.h"
#include "ui/kestro_application.h"
#include "ui/main_window.h"
#include "ui/qt_alert_host.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_locale_format.h"
#include "virtual_display.h"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

VirtualDisplay* display = nullptr;
ui::KestroApplication* application = nullptr;

constexpr const char* kPersonalFile = "vpn.kst";

// Processes the program's events until done() holds or the time is up; answers done().
template <class Done>
bool waitFor(Done done, std::chrono::milliseconds limit) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

struct Counters {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// The kernel's counters of an interface of this namespace; nothing when it has none.
std::optional<Counters> countersOf(const std::string& interface) {
    const std::string dir = "/sys/class/net/" + interface + "/statistics/";
    if (!std::filesystem::exists(dir)) {
        return std::nullopt;
    }
    return Counters{std::stoull(readFile(dir + "rx_bytes")),
                    std::stoull(readFile(dir + "tx_bytes"))};
}

// The counters of `interface` once they have stood still for a tick and a half: the kernel sends
// a few packets of its own through a fresh tunnel (multicast reports) in its first seconds.
std::optional<Counters> quietCountersOf(const std::string& interface) {
    std::optional<Counters> last = countersOf(interface);
    for (int tries = 0; tries < 20 && last; ++tries) {
        QTest::qWait(1500);
        const std::optional<Counters> now = countersOf(interface);
        if (now && now->received == last->received && now->sent == last->sent) {
            return now;
        }
        last = now;
    }
    return std::nullopt;
}

// The command names of the processes in this network namespace.
QStringList processesOfThisNamespace() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/ns/net", error);
    QStringList names;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "ns/net", gone) == self && !gone) {
            names << QString::fromStdString(readFile((entry.path() / "comm").string())).trimmed();
        }
    }
    return names;
}

CommandResult nmcli(const std::string& arguments) {
    return runCommand("nmcli " + arguments);
}

// The ids of the manager's active connections, one a line.
std::string activeConnections() {
    return nmcli("-t -f NAME connection show --active").output;
}

bool isActive(const std::string& id) {
    return ("\n" + activeConnections()).find("\n" + id + "\n") != std::string::npos;
}

// Records every text the label shows: the application's filter looks at it before each event,
// and the dial's notices each take one.
class LabelTrail final : public QObject {
  public:
    explicit LabelTrail(const QLabel& label) : label_(label) { qApp->installEventFilter(this); }
    ~LabelTrail() override { qApp->removeEventFilter(this); }

    QStringList texts() {
        note();
        return texts_;
    }

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        note();
        return false;
    }

  private:
    void note() {
        if (texts_.isEmpty() || texts_.back() != label_.text()) {
            texts_ << label_.text();
        }
    }
    const QLabel& label_;
    QStringList texts_;
};

// The program as it runs for a user: the machine's backends (the network manager on the rig's
// bus, the kernel's tables of this namespace), the models and both windows, with the user's
// folders of its own. RAS mode records spans into a personal file whose period holds today,
// the VPN's entry ticked in the adapter list; the tray is in use.
class RunningProgram {
  public:
    RunningProgram(const TempFolder& home, const std::string& vpnEntry)
        : config_("XDG_CONFIG_HOME", home.file("config").c_str()),
          data_("XDG_DATA_HOME", home.file("data").c_str()),
          runtime_("XDG_RUNTIME_DIR", home.file("run").c_str()),
          folder_(home.file("data") + "/qor-kestro/") {
        std::filesystem::create_directories(home.file("run"));
        seed(home.file("config") + "/qor-kestro/settings.ini", vpnEntry);
        // The program exactly as main() makes it; its main window's widgets are built at once
        // here, so the test reads them without showing the window first.
        program_ = std::make_unique<app::Program>(
            *application, app::Program::Options{.demo = false,
                                                .folder = folder_,
                                                .programFile = {},
                                                .widgets = ui::MainWindow::WidgetBuild::Now});
        started_ = program_->start();
    }
    ~RunningProgram() = default;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return started_; }
    ProgramModel& model() { return program_->model(); }
    // What runs the dial-up watch and count-down, with or without the window.
    ui::DialController& dial() { return program_->dial(); }
    // The dial-up window, which the program builds when it is first needed.
    ui::DialWindow& dialWindow() {
        if (dial().window() == nullptr) {
            throw std::logic_error("the dial-up window has not been built");
        }
        return *dial().window();
    }
    ui::MainWindow& window() { return program_->window(); }

    template <class T>
    T* control(QObject& in, const char* name) {
        T* found = in.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QStringList disconnectItems() {
        QStringList items;
        for (QAction* action : control<QMenu>(window(), "PopupMenu1")->actions()) {
            if (action->text().startsWith("Disconnect")) {
                items << action->text();
            }
        }
        return items;
    }
    QAction* disconnectItem() {
        for (QAction* action : control<QMenu>(window(), "PopupMenu1")->actions()) {
            if (action->text().startsWith("Disconnect")) {
                return action;
            }
        }
        return nullptr;
    }

    // The dial-up window as the tray's "Dial Up" opens it, the entry chosen and the user name
    // and password typed.
    void prepareDial(const QString& entry, const QString& user, const QString& password) {
        control<QAction>(window(), "mnuDialUp")->trigger();
        ASSERT_TRUE(waitFor([&] { return dial().window() && dialWindow().isVisible(); }, 5s));
        auto* entries = control<QComboBox>(dialWindow(), "lstentries");
        const int index = entries->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString() << " is not in the phone book";
        if (entries->currentIndex() != index) {
            entries->setCurrentIndex(index);
            emit entries->activated(index);
        }
        auto* userName = control<QLineEdit>(dialWindow(), "txtUserName");
        userName->selectAll();
        QTest::keyClick(userName, Qt::Key_Delete);
        QTest::keyClicks(userName, user);
        QTest::keyClicks(control<QLineEdit>(dialWindow(), "txtPassword"), password);
    }
    void clickConnect() {
        QTest::mouseClick(control<QPushButton>(dialWindow(), "btnDialEntry"), Qt::LeftButton);
    }
    // The dial-up status: the window's label once the window is built, before it the text the
    // window would show.
    QString status() {
        if (dial().window() == nullptr) {
            return QString::fromStdString(model().dialup().controls().status);
        }
        return control<QLabel>(dialWindow(), "lblStatus")->text();
    }
    // The dial-up window's log, a line each.
    QStringList log() {
        QStringList lines;
        const auto* lstErrMsg = control<QListWidget>(dialWindow(), "lstErrMsg");
        for (int i = 0; i < lstErrMsg->count(); ++i) {
            lines << lstErrMsg->item(i)->text();
        }
        return lines;
    }
    QString adapterField() { return control<QLineEdit>(window(), "edAdapter")->text(); }

    // A save of the open span (record 1) with the counters of `interface` at that save: taken
    // only where the counters read just before and just after the save agree. The tick that
    // polls and saves runs inside the test's waits, so it lies between two readings.
    std::optional<std::pair<ProfileRecord, Counters>> saveWithStillCounters(
        const std::string& interface, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::optional<Counters> previous = countersOf(interface);
        std::optional<ProfileRecord> last = record(1);
        while (std::chrono::steady_clock::now() < deadline) {
            QTest::qWait(20);
            const std::optional<Counters> current = countersOf(interface);
            const std::optional<ProfileRecord> now = record(1);
            if (now && (!last || now->endStamp != last->endStamp) && previous && current &&
                previous->received == current->received && previous->sent == current->sent) {
                return std::pair{*now, *current};
            }
            last = now;
            previous = current;
        }
        return std::nullopt;
    }

    std::optional<ProfileRecord> record(std::uint64_t number) const {
        const std::optional<RecordBytes> bytes = recordBytes(number);
        if (!bytes) {
            return std::nullopt;
        }
        return decodeRecord(*bytes);
    }
    std::optional<RecordBytes> recordBytes(std::uint64_t number) const {
        const std::string content = readFile(folder_ + kPersonalFile);
        if (content.size() < (number + 1) * kRecordSize) {
            return std::nullopt;
        }
        RecordBytes bytes{};
        std::memcpy(bytes.data(), content.data() + number * kRecordSize, kRecordSize);
        return bytes;
    }
    std::uint64_t recordCount() const {
        return recordCountOfSize(readFile(folder_ + kPersonalFile).size());
    }
    const RecordBytes& headerBytes() const { return header_; }

  private:
    void seed(const std::string& settingsFile, const std::string& vpnEntry) {
        linux_backend::IniSettingsStore store(settingsFile);
        Settings settings(store, SettingsKeys::decode());
        settings.write(Setting::PersonalAccount, kPersonalFile);
        settings.writeNumber(Setting::CheckOptionsAdapters, kWatchModeRas);
        settings.writeFlag(Setting::CheckInTray, true);
        writeSetting(store, settings.keys().adaptersKey, "0", vpnEntry);

        std::filesystem::create_directories(folder_);
        const std::time_t t = now();
        std::tm local{};
        ::localtime_r(&t, &local);
        const LocalDateTime start{local.tm_year + 1900, local.tm_mon + 1, 1, 0, 0, 0};
        const LocalDateTime next{
            local.tm_mon == 11 ? start.year + 1 : start.year, start.month % 12 + 1, 1, 0, 0, 0};
        const ProfileRecord header = makeHeaderRecord(formatDate(start), formatDate(next), 1, 31);
        header_ = encodeRecord(header);
        posix::PosixFileSystem fs;
        FsStatus status;
        auto file = fs.open(folder_ + kPersonalFile, OpenMode::CreateReadWrite, status);
        ASSERT_TRUE(file) << "no personal file";
        writeRecordDurably(*file, 0, header);
    }

    ScopedEnv config_;
    ScopedEnv data_;
    ScopedEnv runtime_;
    std::string folder_;
    RecordBytes header_{};
    std::unique_ptr<app::Program> program_;
    bool started_ = false;
};

class ProgramAgainstNetworkManager : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!rig().skipReason().empty()) {
            GTEST_SKIP() << rig().skipReason();
        }
        ASSERT_EQ(display->state(), VirtualDisplay::State::Ready) << "Xvfb did not start";
        vpn_ = QString::fromStdString(rig().value("RIG_VPN"));
        deadVpn_ = QString::fromStdString(rig().value("RIG_DEAD_VPN"));
        user_ = QString::fromStdString(rig().value("RIG_USER"));
        password_ = QString::fromStdString(rig().value("RIG_PASSWORD"));
        ASSERT_FALSE(vpn_.isEmpty()) << "rig.env names no VPN";
        ASSERT_TRUE(waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10s))
            << "the tray host did not come up";
        program_ = std::make_unique<RunningProgram>(home_, vpn_.toStdString());
        ASSERT_TRUE(program_->started());
    }
    void TearDown() override {
        program_.reset();
        for (const std::string& id : {rig().value("RIG_VPN"), rig().value("RIG_DEAD_VPN")}) {
            if (!id.empty() && isActive(id)) {
                nmcli("connection down '" + id + "'");
            }
        }
        EXPECT_TRUE(boxes_.unexpected.isEmpty()) << boxes_.unexpected.join("\n").toStdString();
    }

    static const NmRig& rig() { return NmRig::get(); }
    std::string vpnId() const { return vpn_.toStdString(); }

    // The tunnel the rig's VPN brings up.
    static constexpr const char* kTunnel = "tun0";

    // The span record matches the moments around it within the tick's second on either side,
    // its minutes are the minute changes the span was online for and its bytes are `moved`; and
    // it is, byte for byte, the record those values make.
    void expectSpanRecord(std::uint64_t number, std::time_t upAfter, std::time_t upBefore,
                          std::time_t downAfter, std::time_t downBefore,
                          std::optional<Counters> moved) {
        const std::optional<ProfileRecord> written = program_->record(number);
        ASSERT_TRUE(written) << "no record " << number;
        EXPECT_EQ(written->tag, "[UserProfile]");
        const std::optional<std::time_t> start = stampTime(written->startStamp);
        const std::optional<std::time_t> end = stampTime(written->endStamp);
        ASSERT_TRUE(start && end) << written->startStamp << " / " << written->endStamp;
        EXPECT_GE(*start, upAfter - 1) << written->startStamp;
        EXPECT_LE(*start, upBefore + 2) << written->startStamp;
        EXPECT_GE(*end, downAfter - 1) << written->endStamp;
        EXPECT_LE(*end, downBefore + 2) << written->endStamp;
        // Online ticks count the minute changes; the closing tick stamps its own moment, which
        // may be the first second of a minute no online tick has counted.
        const auto changes = static_cast<std::int32_t>(*end / 60 - *start / 60);
        const std::int32_t minutes = written->minutes;
        EXPECT_TRUE(minutes == changes || (minutes == changes - 1 && *end % 60 <= 2))
            << minutes << " minutes from " << written->startStamp << " to " << written->endStamp;
        if (moved) {
            EXPECT_EQ(written->downloaded(), moved->received);
            EXPECT_EQ(written->uploaded(), moved->sent);
        }
        const Counters bytes = moved.value_or(Counters{written->downloaded(), written->uploaded()});
        const RecordBytes expected = encodeRecord(makeSpanRecord(
            static_cast<std::uint32_t>(bytes.received), static_cast<std::uint32_t>(bytes.sent),
            written->startStamp, written->endStamp, minutes));
        EXPECT_TRUE(program_->recordBytes(number) == expected)
            << "record " << number << " differs from the record of its values";
    }

    TempFolder home_;
    ModalBoxAnswerer boxes_;
    std::unique_ptr<RunningProgram> program_;
    QString vpn_, deadVpn_, user_, password_;
};

// Dialled from the window with the typed password, watched and recorded, hung
// up from the tray.
TEST_F(ProgramAgainstNetworkManager, DialsTheVpnRecordsItsSpanAndHangsUpFromTheTray) {
    RunningProgram& p = *program_;
    ASSERT_TRUE(waitFor([&] { return p.status() == "Not connected"; }, 5s)) << "the watch runs";
    const std::string authBefore = readFile(rig().value("RIG_AUTH_LOG"));

    p.prepareDial(vpn_, user_, password_);
    if (HasFatalFailure()) {
        return;
    }
    LabelTrail trail(*p.control<QLabel>(p.dialWindow(), "lblStatus"));
    const std::time_t dialled = now();
    p.clickConnect();
    ASSERT_TRUE(waitFor([&] { return !p.dialWindow().isVisible(); }, 30s))
        << "the window did not hide; status: " << p.status().toStdString() << "\nlog:\n"
        << p.log().join("\n").toStdString()
        << "\nboxes: " << boxes_.unexpected.join("\n").toStdString();
    const std::time_t connected = now();

    QStringList shown = trail.texts();
    shown.erase(shown.begin(), std::find(shown.begin(), shown.end(), "Opening port"));
    EXPECT_EQ(shown.join(" | ").toStdString(),
              "Opening port | Connecting device | Authenticating | "
              "Authenticated. Logging on network | Logging on network | Connected");
    EXPECT_EQ(readFile(rig().value("RIG_AUTH_LOG")),
              authBefore + user_.toStdString() + " " + password_.toStdString() + "\n")
        << "the typed user name and password reach the server through the manager";
    // What the manager keeps of the profile (asking it for the secrets would ask the program's
    // own agent, whose thread this test holds).
    const std::string kept = readFile(rig().dir() + "/conn/" + vpnId() + ".nmconnection");
    EXPECT_NE(kept.find("\nuser-name=" + user_.toStdString() + "\n"), std::string::npos)
        << "the profile keeps the user name:\n"
        << kept;
    EXPECT_NE(kept.find("\nusername=" + user_.toStdString() + "\n"), std::string::npos)
        << "where the plug-in reads it first:\n"
        << kept;
    EXPECT_NE(kept.find("\npassword-flags=2\n"), std::string::npos) << kept;
    EXPECT_EQ(kept.find(password_.toStdString()), std::string::npos) << "and no password";
    EXPECT_TRUE(p.control<QLineEdit>(p.dialWindow(), "txtPassword")->text().isEmpty());

    // The watch sees it: one connection, one Disconnect item, the span open and saved.
    ASSERT_TRUE(waitFor([&] { return p.model().dialup().isConnected(); }, 3s));
    ASSERT_TRUE(waitFor([&] { return p.recordCount() == 2; }, 4s)) << "the span was not saved";
    const std::time_t spanSeen = now();
    EXPECT_EQ(p.disconnectItems(), QStringList{"Disconnect " + vpn_})
        << "the tunnel's own connection is no second dial-up connection";
    EXPECT_TRUE(isActive(kTunnel)) << "the manager lists the tunnel as a connection of its own";
    ASSERT_TRUE(waitFor([&] { return p.adapterField() == vpn_; }, 3s))
        << "adapter field: " << p.adapterField().toStdString();

    // Bytes through the tunnel while the span is open: what the span had counted at a save made
    // while the tunnel stood still (the kernel sends a few packets of its own through a fresh
    // tunnel now and then), and what the tunnel moved after it.
    const auto saved = p.saveWithStillCounters(kTunnel, 50s);
    ASSERT_TRUE(saved) << "no save of the open span while the tunnel stood still";
    const Counters before = saved->second;
    const CommandResult ping =
        runCommand("ping -c 4 -i 0.2 -W 2 " + rig().value("RIG_SERVER_TUNNEL_ADDRESS"));
    EXPECT_EQ(ping.exitCode, 0) << ping.output;
    const std::optional<Counters> after = quietCountersOf(kTunnel);
    ASSERT_TRUE(after) << "the tunnel never stood still";
    EXPECT_GT(after->received, before.received);

    QAction* disconnect = p.disconnectItem();
    ASSERT_NE(disconnect, nullptr);
    const std::time_t hangUp = now();
    disconnect->trigger();
    EXPECT_TRUE(p.disconnectItems().isEmpty()) << "the item goes with the click";
    // The tunnel's last counters before it goes: the span closes with what its last tick read.
    Counters last = *after;
    const auto followTunnel = [&] {
        if (const std::optional<Counters> c = countersOf(kTunnel)) {
            last = *c;
        }
    };
    ASSERT_TRUE(waitFor(
        [&] {
            followTunnel();
            return !isActive(vpnId());
        },
        10s))
        << activeConnections();
    ASSERT_TRUE(waitFor(
        [&] {
            followTunnel();
            return !p.model().dialup().isConnected();
        },
        3s));
    ASSERT_TRUE(waitFor(
        [&] {
            const std::optional<ProfileRecord> r = p.record(1);
            return r && stampTime(r->endStamp).value_or(0) >= hangUp - 1;
        },
        3s))
        << "the span was not closed";
    QTest::qWait(1500);
    const std::time_t closed = now();

    EXPECT_TRUE(p.recordBytes(0) == p.headerBytes()) << "the header stays as it was";
    const Counters atSave{saved->first.downloaded(), saved->first.uploaded()};
    if (last.received == after->received && last.sent == after->sent) {
        expectSpanRecord(1, dialled, spanSeen, hangUp, closed,
                         Counters{atSave.received + after->received - before.received,
                                  atSave.sent + after->sent - before.sent});
    } else {
        // The kernel sent a packet of its own while the line was being hung up: the span holds
        // the tunnel's counters of one of the ticks in between.
        expectSpanRecord(1, dialled, spanSeen, hangUp, closed, std::nullopt);
        const std::optional<ProfileRecord> written = p.record(1);
        ASSERT_TRUE(written);
        EXPECT_GE(written->downloaded(), atSave.received + after->received - before.received);
        EXPECT_LE(written->downloaded(), atSave.received + last.received - before.received);
        EXPECT_GE(written->uploaded(), atSave.sent + after->sent - before.sent);
        EXPECT_LE(written->uploaded(), atSave.sent + last.sent - before.sent);
    }
    EXPECT_EQ(p.recordCount(), 2u) << "nothing is written past the span";
    EXPECT_EQ(p.status().toStdString(), "Not connected");
    EXPECT_TRUE(p.disconnectItems().isEmpty());
    (void)connected;
}

// A server that never answers: the dial times out with the no-answer error, records
// nothing and leaves nothing behind.
TEST_F(ProgramAgainstNetworkManager, ADeadServerTimesOutWithNoSpanAndNothingLeftBehind) {
    RunningProgram& p = *program_;
    ASSERT_TRUE(waitFor([&] { return p.status() == "Not connected"; }, 5s));
    p.prepareDial(deadVpn_, user_, password_);
    if (HasFatalFailure()) {
        return;
    }
    p.clickConnect();
    const int timeout = std::stoi(rig().value("RIG_DEAD_TIMEOUT"));
    ASSERT_TRUE(waitFor([&] { return p.status() == "There is no answer."; },
                        std::chrono::seconds(timeout + 10)))
        << "status: " << p.status().toStdString();
    QStringList log;
    for (QListWidgetItem* item :
         p.control<QListWidget>(p.dialWindow(), "lstErrMsg")->findItems("", Qt::MatchContains)) {
        log << item->text();
    }
    EXPECT_TRUE(log.contains("There is no answer.  Error code = 678"))
        << log.join("\n").toStdString();
    EXPECT_TRUE(p.control<QTimer>(p.dial(), "RedialTimer")->isActive())
        << "no answer starts the redial count-down";
    // The user leaves the window: the count-down stops.
    QTest::mouseClick(p.control<QPushButton>(p.dialWindow(), "btnExit"), Qt::LeftButton);
    EXPECT_FALSE(p.control<QTimer>(p.dial(), "RedialTimer")->isActive());

    QTest::qWait(2500);  // watch and main ticks
    EXPECT_EQ(p.recordCount(), 1u) << "no span";
    EXPECT_FALSE(p.model().dialup().isConnected());
    EXPECT_TRUE(p.disconnectItems().isEmpty());
    EXPECT_FALSE(isActive(deadVpn_.toStdString())) << activeConnections();
    EXPECT_FALSE(countersOf("tun1")) << "no tunnel is left";
    EXPECT_TRUE(processesOfThisNamespace().contains("NetworkManager"));
    EXPECT_TRUE(waitFor(
        [] {
            const QStringList here = processesOfThisNamespace();
            return !here.contains("openvpn") && !here.contains("nm-openvpn-serv");
        },
        10s))
        << "the plug-in and openvpn are left: "
        << processesOfThisNamespace().join(" ").toStdString();
}

// The failures a VPN plug-in announces on the bus, heard as the program hears them.
class PluginFailures : public QObject {
    Q_OBJECT
  public:
    PluginFailures() {
        QDBusConnection::systemBus().connect(
            QString(), QString(), QStringLiteral("org.freedesktop.NetworkManager.VPN.Plugin"),
            QStringLiteral("Failure"), this, SLOT(heard(uint)));
    }
    bool loginRefused() const { return heard_.contains(kLoginFailed); }
    QList<uint> all() const { return heard_; }

  public slots:
    void heard(uint failure) { heard_.append(failure); }

  private:
    static constexpr uint kLoginFailed = 0;
    QList<uint> heard_;
};

// A password the server refuses. The plug-in reports the refused login, the manager ends the
// VPN without a reason of its own, and the dial ends with access denied; the server was offered
// the typed password once, nothing is redialled and nothing recorded. The plug-in does not
// always tell: when its openvpn has ended before the plug-in reads the refusal, the plug-in just
// stops and the manager ends the VPN as "service stopped". The program then has no refusal to
// show and reports the device error the manager gave, with the redial that follows such an
// error; it never claims a refusal it was not told of.
TEST_F(ProgramAgainstNetworkManager, AWrongPasswordEndsTheDialWithAccessDenied) {
    RunningProgram& p = *program_;
    ASSERT_TRUE(waitFor([&] { return p.status() == "Not connected"; }, 5s));
    const std::string authBefore = readFile(rig().value("RIG_AUTH_LOG"));
    const PluginFailures plugin;
    p.prepareDial(vpn_, user_, "wrong " + password_);
    if (HasFatalFailure()) {
        return;
    }
    p.clickConnect();
    const QString denied =
        "Access was denied because the user name or password is not valid for the domain.";
    const auto ended = [&] {
        return std::any_of(p.log().begin(), p.log().end(),
                           [](const QString& line) { return line.contains("  Error code = "); });
    };
    ASSERT_TRUE(waitFor(ended, 30s)) << "status: " << p.status().toStdString() << "\nlog:\n"
                                     << p.log().join("\n").toStdString();
    EXPECT_EQ(readFile(rig().value("RIG_AUTH_LOG")),
              authBefore + user_.toStdString() + " wrong " + password_.toStdString() + "\n")
        << "the server was offered the typed password once";
    // The status moves on to "Not connected" once the line is hung up: the log keeps the end.
    if (plugin.loginRefused()) {
        EXPECT_TRUE(p.log().contains(denied + "  Error code = 691"))
            << p.log().join("\n").toStdString();
        EXPECT_FALSE(p.control<QTimer>(p.dial(), "RedialTimer")->isActive())
            << "access denied is not redialled";
    } else {
        std::cout << "the plug-in stopped without telling the refused login; it told:";
        for (const uint failure : plugin.all()) {
            std::cout << " " << failure;
        }
        std::cout << "\n";
        EXPECT_FALSE(std::any_of(p.log().begin(), p.log().end(), [&](const QString& line) {
            return line.startsWith(denied);
        })) << "a refusal the program was not told of";
        // The manager's own reason: "service stopped" is the device error.
        EXPECT_TRUE(
            p.log().contains(
                "The modem or other connecting device reported an error.  Error code = 651") ||
            !plugin.all().isEmpty())
            << p.log().join("\n").toStdString();
        QTest::mouseClick(p.control<QPushButton>(p.dialWindow(), "btnExit"), Qt::LeftButton);
    }
    ASSERT_TRUE(waitFor([&] { return !isActive(vpnId()); }, 10s)) << activeConnections();
    QTest::qWait(1500);
    EXPECT_EQ(p.recordCount(), 1u) << "no span";
    EXPECT_TRUE(p.disconnectItems().isEmpty());
}

// The texts of the alert windows that show.
QStringList alertTexts() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "AlertWindow" && widget->isVisible()) {
            if (const auto* message = widget->findChild<QTextEdit*>("mMsg")) {
                texts << message->toPlainText();
            }
        }
    }
    return texts;
}

// "Hang up the dial-up connection at 100 %": the VPN the program dialled is hung up through
// the manager once its online-time cap is used up, with one alert saying why; the span ends.
TEST_F(ProgramAgainstNetworkManager, ACapUsedUpHangsUpTheDialledVpnWithOneAlert) {
    RunningProgram& p = *program_;
    ASSERT_TRUE(waitFor([&] { return p.status() == "Not connected"; }, 5s));
    p.model().caps().setCap(CapKind::OnlineTime, "0.002 h");  // 7 seconds
    p.model().caps().setThreshold(0, 0);                      // the 100 % warning only
    p.model().capHangUp().setOption(true);

    p.prepareDial(vpn_, user_, password_);
    if (HasFatalFailure()) {
        return;
    }
    p.clickConnect();
    ASSERT_TRUE(waitFor([&] { return p.model().dialup().isConnected(); }, 30s))
        << p.status().toStdString();
    ASSERT_TRUE(waitFor([&] { return !isActive(vpnId()); }, 20s)) << "the VPN is still up";
    ASSERT_TRUE(waitFor([&] { return !p.model().dialup().isConnected(); }, 5s));
    EXPECT_TRUE(waitFor([&] { return !p.model().tracking().state().spanOpen; }, 5s));
    const QStringList alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1) << alerts.join(" | ").toStdString();
    EXPECT_TRUE(
        alerts[0].contains("Cap reached\n\nOnline time: 100% of 00:00:07\n\nThe dial-up "
                           "connection " +
                           vpn_ + " was hung up"))
        << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].startsWith("Cap warning")) << "the warning of the moment shares it";
    EXPECT_TRUE(p.disconnectItems().isEmpty());
}

// A connection made outside the program is seen within two seconds and opens
// a span; brought down from outside, it closes the span like a dropped line.
TEST_F(ProgramAgainstNetworkManager, AConnectionMadeAndEndedOutsideOpensAndClosesTheSpan) {
    RunningProgram& p = *program_;
    ASSERT_TRUE(waitFor([&] { return p.status() == "Not connected"; }, 5s));
    // Another program's user brings the VPN up with a user name and password of their own.
    const CommandResult named =
        nmcli("connection modify '" + vpnId() + "' vpn.user-name " + user_.toStdString() +
              " +vpn.data username=" + user_.toStdString());
    ASSERT_EQ(named.exitCode, 0) << named.output;
    const std::string secrets = home_.file("secrets");
    writeFile(secrets, "vpn.secrets.password:" + password_.toStdString() + "\n");

    const std::time_t asked = now();
    const CommandResult up =
        nmcli("--wait 30 connection up '" + vpnId() + "' passwd-file " + secrets);
    ASSERT_EQ(up.exitCode, 0) << up.output;
    const std::time_t upAt = now();
    EXPECT_TRUE(waitFor([&] { return p.model().dialup().isConnected(); }, 2s))
        << "the watch did not see the connection within two seconds";
    EXPECT_EQ(p.disconnectItems(), QStringList{"Disconnect " + vpn_});
    EXPECT_EQ(p.dial().window(), nullptr) << "the dial-up window was built, never asked for";
    EXPECT_FALSE(p.model().dialup().controls().dialButton.enabled);
    ASSERT_TRUE(waitFor([&] { return p.recordCount() == 2; }, 4s)) << "the span was not saved";
    const std::time_t spanSeen = now();
    ASSERT_TRUE(waitFor([&] { return p.adapterField() == vpn_; }, 3s));

    QTest::qWait(1500);
    const std::time_t down = now();
    const CommandResult ended = nmcli("--wait 30 connection down '" + vpnId() + "'");
    ASSERT_EQ(ended.exitCode, 0) << ended.output;
    ASSERT_TRUE(waitFor([&] { return !p.model().dialup().isConnected(); }, 3s));
    ASSERT_TRUE(waitFor(
        [&] {
            const std::optional<ProfileRecord> r = p.record(1);
            return r && stampTime(r->endStamp).value_or(0) >= down - 1;
        },
        3s))
        << "the span was not closed";
    EXPECT_TRUE(waitFor([&] { return p.disconnectItems().isEmpty(); }, 2s));
    QTest::qWait(1500);
    expectSpanRecord(1, asked, spanSeen, down, now(), std::nullopt);
    EXPECT_EQ(p.recordCount(), 2u);
    (void)upAt;
}

}  // namespace
}  // namespace kestro::test

int main(int argc, char** argv) {
    if (const std::optional<int> code = kestro::test::runInsideNmRig(argc, argv)) {
        return *code;
    }
    kestro::test::VirtualDisplay display(1024, 768);
    kestro::test::display = &display;
    qputenv("QT_QPA_PLATFORM",
            display.state() == kestro::test::VirtualDisplay::State::Ready ? "xcb" : "offscreen");
    // The tray host, before the application asks whether there is a tray.
    std::unique_ptr<kestro::test::BackgroundProcess> trayHost;
    if (display.state() == kestro::test::VirtualDisplay::State::Ready) {
        trayHost = std::make_unique<kestro::test::BackgroundProcess>(
            "env DISPLAY=" + display.name() +
            " trayer --edge top --align right --widthtype request --height 32 "
            "--SetDockType true --transparent false >/dev/null 2>&1");
    }
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::application = &app;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "program_nm_test.moc"
