#pragma once
// The main window over the program's models, with a real personal file in a temporary folder
// and scripted network, dial-up service, clock and settings.

#include <QApplication>
#include <QTabWidget>
#include <memory>
#include <string>

#include "core/program/program_model.h"
#include "core/store/profile_record.h"
#include "core/store/record_writer.h"
#include "core/text/stored_texts.h"
#include "fake_clock.h"
#include "fake_network_info.h"
#include "fake_sound_player.h"
#include "find_widget.h"
#include "memory_settings_store.h"
#include "platform/linux/linux_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sim/scripted_ras_service.h"
#include "temp_folder.h"
#include "ui/dial_controller.h"
#include "ui/dial_window.h"
#include "ui/main_window.h"
#include "ui/qt_alert_host.h"
#include "ui/qt_dialogs.h"

namespace kestro::test {

class OneCopyLock final : public InstanceLock {
  public:
    bool heldByAnother = false;
    InstanceLockResult acquire(const std::string&) override {
        return heldByAnother ? InstanceLockResult::HeldByAnother : InstanceLockResult::Acquired;
    }
};

class MainWindowRig {
  public:
    MainWindowRig() : folder_(temp.path().string() + "/") {}

    TempFolder temp;
    posix::PosixFileSystem fs;
    FakeClock clock{{2024, 3, 20, 10, 0, 0}};
    ui::QtDialogs dialogs;
    StoredFormLocale locale;
    MemorySettingsStore settings;
    // With useSettingsFile(): the settings in a real file and the run-at-logon entry a real
    // autostart entry, as the program keeps them.
    std::unique_ptr<linux_backend::LinuxSettingsStore> settingsFile;
    std::string programFile;  // the running program, as the composition passes it
    FakeNetworkInfo net;
    sim::ScriptedRasService ras;
    FakeSoundPlayer sound;
    OneCopyLock lock;
    ui::QtAlertHost alertHost;
    AppUsageRecorder* appUsage = nullptr;  // where a test gives the program one
    AppUsageStoreOpener readAppUsage;      // where a test lets the program read the kept usage
    std::unique_ptr<ProgramModel> program;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::DialController> dial;
    // Tests of the window's controls build them at once; the program builds them when shown.
    ui::MainWindow::WidgetBuild widgetBuild = ui::MainWindow::WidgetBuild::Now;
    // The dial-up window is built as the program builds it: when first needed.
    ui::DialController::WindowBuild dialWindowBuild =
        ui::DialController::WindowBuild::WhenFirstNeeded;

    // The settings the program uses: the file after useSettingsFile(), else the memory.
    SettingsStore& store() {
        return settingsFile ? static_cast<SettingsStore&>(*settingsFile) : settings;
    }
    void setting(const std::string& name, const std::string& value,
                 const std::string& subKey = "") {
        const std::string key = "Software\\Qor\\Kestro v3.2";
        store().writeValue(subKey.empty() ? key : key + "\\" + subKey, name, value);
    }
    std::string stored(const std::string& name) {
        return store().readValue("Software\\Qor\\Kestro v3.2", name).value_or("");
    }

    void useSettingsFile() {
        settingsFile = std::make_unique<linux_backend::LinuxSettingsStore>(
            settingsPath(), autostartPath(), texts::decode(texts::RunAtLogonKey));
    }
    std::string settingsPath() const { return temp.file("config/qor-kestro/settings.ini"); }
    std::string autostartPath() const { return temp.file("config/autostart/qor-kestro.desktop"); }

    // "home.kst" for the whole month, chosen in the settings.
    void personalFile() {
        FsStatus status;
        auto file = fs.open(folder_ + "home.kst", OpenMode::CreateReadWrite, status);
        writeRecordDurably(*file, 0, makeHeaderRecord("2024/03/01", "2024/04/01", 1, 31));
        setting("Personal Account", "home.kst");
    }
    ProfileRecord recordOnDisk(std::uint64_t number) {
        FsStatus status;
        auto file = fs.open(folder_ + "home.kst", OpenMode::Read, status);
        ProfileRecord read;
        if (!file || !readRecord(*file, number, read)) {
            throw std::runtime_error("no record " + std::to_string(number));
        }
        return read;
    }
    std::uintmax_t recordsOnDisk() const {
        return std::filesystem::file_size(folder_ + "home.kst") / kRecordSize;
    }

    // Shows the main window on its page `tab` ("tabSettings").
    void showPage(const char* tab) {
        window->show();
        child<QTabWidget>(*window, "PageControl1")->setCurrentWidget(child<QWidget>(*window, tab));
        QApplication::processEvents();
    }

    // Builds the models and the window and starts them; false when another copy runs.
    bool start(bool trayAvailable = true) {
        program = std::make_unique<ProgramModel>(ProgramPorts{fs,
                                                              clock,
                                                              dialogs,
                                                              locale,
                                                              store(),
                                                              net,
                                                              ras,
                                                              sound,
                                                              lock,
                                                              alertHost,
                                                              nullptr,
                                                              appUsage,
                                                              {},
                                                              readAppUsage},
                                                 ui::designedSetup(folder_, programFile));
        window = std::make_unique<ui::MainWindow>(*program, trayAvailable, widgetBuild);
        dial = std::make_unique<ui::DialController>(program->dialup(), dialWindowBuild);
        ui::attachDialWindow(*window, *dial);
        if (!program->start()) {
            return false;
        }
        window->start();
        dial->start();
        return true;
    }

  private:
    std::string folder_;
};

}  // namespace kestro::test
