// The usage per application as the user meets it on the "Settings" tab: the option, on unless
// turned off and stored as it is ticked, the program's ticks writing what the connections moved
// into the SQLite file beside the personal file, and "Forget application usage" emptying it.

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/apps/app_usage_file.h"
#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "ui/kestro_application.h"

namespace kestro::test {

namespace {

// A socket source that hands back whatever the test last put in next, so each tick sees the
// connection the test scripted; it never reports a failed sample.
class ScriptedSockets final : public SocketUsageSource {
  public:
    // Copies next into the caller's sample and returns true on every call, so the same connection
    // list repeats until connection() replaces it.
    bool sample(SocketSample& sample) override {
        sample = next;
        return true;
    }
    SocketSample next;
};

// The factory given to the recorder: it opens the SQLite store read-write at the given path and
// returns nullptr instead of a store that did not open.
std::unique_ptr<AppUsageStore> openStore(const std::string& path) {
    auto store = std::make_unique<sqlite::SqliteAppUsageStore>(path, sqlite::OpenMode::ReadWrite);
    return store->isOpen() ? std::move(store) : nullptr;
}

// Opens a separate read-only store on the file, so the check sees what reached the disk rather
// than what the recorder holds.
std::vector<AppDayUsage> rowsIn(const std::string& path) {
    sqlite::SqliteAppUsageStore reader(path, sqlite::OpenMode::ReadOnly);
    return reader.read();
}

}  // namespace

class AppUsageSettingsTest final : public QObject {
    Q_OBJECT

  private slots:
    // The answerer is made before the rig so that boxes raised while the rig is built are caught,
    // and the recorder shares the rig's clock so that advanceSeconds moves both; personalFile then
    // creates home.kst.
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        rig = std::make_unique<MainWindowRig>();
        recorder = std::make_unique<AppUsageRecorder>(sockets, rig->clock, openStore);
        rig->personalFile();
    }
    // The rig goes before the recorder that rig->appUsage may point at.
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        rig.reset();
        recorder.reset();
        boxes.reset();
    }

    // rig->appUsage is left unset here, so the window starts with no recorder.
    void withoutARecorderTheGroupIsNotOffered() {
        QVERIFY(rig->start());
        showSettings();
        QVERIFY(!child<QGroupBox>(*rig->window, "gbAppUsage")->isVisible());
    }

    void optionIsOnUnlessTurnedOffAndIsStoredAsTicked() {
        rig->appUsage = recorder.get();
        QVERIFY(rig->start());
        showSettings();
        QVERIFY(child<QGroupBox>(*rig->window, "gbAppUsage")->isVisible());
        auto* option = child<QCheckBox>(*rig->window, "chkRecordAppUsage");
        QVERIFY(option->isChecked());
        // Each click writes the setting at once, "0" when unticked and "1" when ticked again, and
        // unticking also stops the program's recording.
        option->click();
        QCOMPARE(QString::fromStdString(rig->stored("Check Record App Usage")), QString("0"));
        QVERIFY(!rig->program->appUsage().recording());
        option->click();
        QCOMPARE(QString::fromStdString(rig->stored("Check Record App Usage")), QString("1"));
    }

    void ticksWriteTheApplicationsBytesBesideThePersonalFile() {
        rig->appUsage = recorder.get();
        QVERIFY(rig->start());
        // Cookie 1 reports 700 received bytes and then 900 a minute later, and the file ends up
        // with one row holding 900 rather than 1600. The counter is therefore read as a running
        // total.
        connection(700);
        rig->program->tick();
        rig->clock.advanceSeconds(61);
        connection(900);
        rig->program->tick();
        // No saveBeforeEnd is called before this read, so the ticks alone must have written the
        // row.
        const std::vector<AppDayUsage> rows = rowsIn(usageFile());
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(rows[0].key.application), QString("org.example.Web"));
        QCOMPARE(rows[0].traffic.downloaded, std::uint64_t{900});
    }

    void turnedOffTheTicksLookNoMore() {
        rig->appUsage = recorder.get();
        // The stored "0" is in place before start, so even the final save leaves the file empty.
        rig->setting("Check Record App Usage", "0");
        QVERIFY(rig->start());
        connection(700);
        rig->program->tick();
        rig->clock.advanceSeconds(61);
        rig->program->tick();
        rig->program->saveBeforeEnd();
        QVERIFY(rowsIn(usageFile()).empty());
    }

    void forgetEmptiesThePeriodAndSaysSo() {
        rig->appUsage = recorder.get();
        QVERIFY(rig->start());
        connection(700);
        rig->program->tick();
        rig->program->saveBeforeEnd();
        QCOMPARE(rowsIn(usageFile()).size(), std::size_t{1});
        showSettings();
        // Announces the one box the Forget click raises; cleanup requires boxes->unexpected to be
        // empty.
        boxes->expectBox();
        child<QPushButton>(*rig->window, "btnForgetAppUsage")->click();
        QCOMPARE(boxes->answered,
                 QStringList{"The usage per application of this billing period was forgotten."});
        QVERIFY(rowsIn(usageFile()).empty());
    }

  private:
    void showSettings() { rig->showPage("tabSettings"); }
    // Replaces the scripted list with one Internet connection, cookie 1, of org.example.Web, which
    // has received the given bytes and sent none.
    void connection(std::uint64_t received) {
        sockets.next.open = {{.cookie = 1,
                              .received = received,
                              .sent = 0,
                              .scope = PeerScope::Internet,
                              .application = "org.example.Web"}};
    }
    // The usage file is derived by appUsageFileOf from the personal file home.kst in the rig's
    // temp folder.
    std::string usageFile() const { return appUsageFileOf(rig->temp.file("home.kst")); }

    ScriptedSockets sockets;
    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<MainWindowRig> rig;
    std::unique_ptr<AppUsageRecorder> recorder;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    // The application keeps running when a test's last window closes, so qExec can go on to the
    // next test.
    app.setQuitOnLastWindowClosed(false);
    kestro::test::AppUsageSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_usage_settings_test.moc"
