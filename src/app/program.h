#pragma once
// The running program: the backends of this machine (or the scripted ones of the demo run), the
// models and the windows, wired together. main() makes one; the end-to-end tests make one in
// their own process to drive its windows against real services.

#include <QTimer>
#include <memory>
#include <string>

#include "core/about/help_commands.h"
#include "core/apps/app_usage_carrier.h"
#include "core/apps/app_usage_recorder.h"
#include "core/program/program_model.h"
#include "platform/backends.h"
#include "platform/common/system_time_zone.h"
#include "ui/about_box.h"
#include "ui/dial_controller.h"
#include "ui/kestro_application.h"
#include "ui/main_window.h"
#include "ui/qt_alert_host.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_locale_format.h"

namespace kestro::app {

class Program final {
  public:
    struct Options {
        bool demo = false;            // the scripted network and phone book of the demo run
        std::string lockFolder = {};  // the single-instance lock's folder; empty: the usual place
        std::string folder;           // the program folder, with its trailing separator
        std::string programFile;      // what "Run at system startup" starts
        // The main window's widgets are built when it is first shown: in the tray it may
        // never be.
        ui::MainWindow::WidgetBuild widgets = ui::MainWindow::WidgetBuild::WhenFirstShown;
    };

    Program(ui::KestroApplication& application, const Options& options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Takes the instance lock, copies the bundled files, loads the state (which may alert at
    // once), attaches the help menu and starts the windows. False: another copy runs (its message
    // has been shown).
    bool start();

    ProgramModel& model() { return model_; }
    ui::MainWindow& window() { return window_; }
    // The dial-up side; its window is built when first needed.
    ui::DialController& dial() { return dial_; }
    platform::Backends& backends() { return *backends_; }

  private:
    bool seedDemo();
    // The recorder of the usage per application, where the backends can tell it.
    std::unique_ptr<AppUsageRecorder> makeAppUsageRecorder();

    ui::KestroApplication& application_;
    Options options_;
    ui::QtDialogs dialogs_;
    ui::QtLocaleFormat locale_;
    ui::QtAlertHost alertHost_;
    std::unique_ptr<platform::Backends> backends_;
    std::unique_ptr<AppUsageRecorder> appUsage_;
    // The store's file system: the period's usage per application moves with its personal file.
    AppUsageCarrier files_;
    platform::SystemTimeZone timeZone_;
    ProgramModel model_;
    bool demoSeeded_;  // the demo's settings and files, written before the windows are made
    ui::MainWindow window_;
    ui::DialController dial_;
    std::unique_ptr<HelpCommands> helpCommands_;
    std::unique_ptr<ui::HelpMenu> helpMenu_;
    QTimer serviceClock_;  // the demo's scripted phone book moves on with the clock
};

}  // namespace kestro::app
