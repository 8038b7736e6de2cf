// The program: the backends of this machine (or the scripted ones of the demo run), the
// models, the main window and the event loop.

#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/bundled_files.h"
#include "app/command_line.h"
#include "app/demo.h"
#include "app/program_folders.h"
#include "app/termination_signals.h"
#include "core/program/program_model.h"
#include "platform/backends.h"
#include "ui/about_box.h"
#include "ui/dial_window.h"
#include "ui/kestro_application.h"
#include "ui/main_window.h"
#include "ui/qt_alert_host.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_locale_format.h"

namespace {

bool demoRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestro;
    // Answered before the application object exists: they need no display.
    if (const std::optional<int> status = app::answerInformationOptions(argc, argv, stdout)) {
        return *status;
    }
    const bool demo = demoRequested(argc, argv);
    const std::string demoFolder = demo ? app::useTemporaryUserFolders() : std::string();
    if (demo && demoFolder.empty()) {
        std::fprintf(stderr, "zuraravid: no temporary folder for the demo run\n");
        return 1;
    }
    ui::KestroApplication application(argc, argv);
    application.setApplicationName("Qor Kestro");
    // Desktops match the windows to the installed menu entry by this name.
    application.setDesktopFileName(KESTRO_APP_ID);
    application.setQuitOnLastWindowClosed(false);  // the program lives on in the tray

    ui::QtDialogs dialogs;
    application.setDialogs(&dialogs);
    ui::QtLocaleFormat locale;
    ui::QtAlertHost alertHost;
    const auto backends = platform::makeBackends({.demo = demo});
    Clock& clock = backends->clock();
    FileSystem& fs = backends->fileSystem();

    const std::string folder = app::programFolder();
    ProgramModel program(
        {fs, clock, dialogs, locale, backends->settings(), backends->network(), backends->dialup(),
         backends->sound(), backends->instanceLock(), alertHost, backends->notifier()},
        ui::designedSetup(
            folder, QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
    if (demo) {
        app::seedDemo(program.settings(), fs, folder, clock.now());
        std::printf("zuraravid: demo run, files in %s\n", demoFolder.c_str());
        std::fflush(stdout);
    }
    // The window's widgets are built when it is first shown: in the tray it may never be.
    ui::MainWindow window(program, QSystemTrayIcon::isSystemTrayAvailable(),
                          ui::MainWindow::WidgetBuild::WhenFirstShown);
    window.openOnTrayActivation(backends->trayActivationOpensWindow());
    ui::DialWindow dialWindow(program.dialup());
    ui::attachDialWindow(window, dialWindow);
    if (!program.start()) {
        return 0;  // another copy runs; its message has been shown
    }
    app::installBundledFiles(folder, app::installedDataFolder());
    application.setWindowIcon(window.windowIcon());
    HelpCommands helpCommands(fs, backends->shell(), dialogs, folder);
    ui::HelpMenu helpMenu(helpCommands, window.windowIcon());
    ui::attachHelpMenu(window, helpMenu);
    QObject::connect(&window, &ui::MainWindow::programEnded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::onTerminationSignals(&window, [&window] { window.sessionEnding(true); });
    QTimer serviceClock;  // the demo's scripted phone book moves on with the clock
    QObject::connect(&serviceClock, &QTimer::timeout, &window,
                     [&backends] { backends->everySecond(); });
    if (demo) {
        serviceClock.start(1000);
    }
    window.start();
    dialWindow.start();
    return application.exec();
}
