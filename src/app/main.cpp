// The program: the backends of this machine (or the scripted ones of the demo run), the
// models, the main window and the event loop.

#include <QFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/bundled_files.h"
#include "app/demo.h"
#include "app/program_folders.h"
#include "app/termination_signals.h"
#include "core/program/program_model.h"
#include "core/text/decoder.h"
#include "core/text/stored_texts.h"
#include "platform/linux/flock_instance_lock.h"
#include "platform/linux/linux_settings_store.h"
#include "platform/linux/network_info_linux.h"
#include "platform/linux/snapshot_network_info.h"
#include "platform/posix/posix_file_system.h"
#include "ui/about_box.h"
#include "ui/dial_window.h"
#include "ui/kestro_application.h"
#include "ui/main_window.h"
#include "ui/no_ras_service.h"
#include "ui/qt_alert_host.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_locale_format.h"
#include "ui/system_clock.h"
#ifdef KESTRO_HAVE_DESKTOP
#include "platform/linux/desktop/qt_shell.h"
#include "platform/linux/desktop/qt_sound_player.h"
#else
#include "ui/no_sound_player.h"
#endif
#ifdef KESTRO_HAVE_SIM_RAS
#include "platform/sim/sim_ras_service.h"
#endif
#ifdef KESTRO_HAVE_NM
#include "platform/linux/nm/nm_ras_service.h"
#endif

namespace {

using namespace kestro;

bool demoRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            return true;
        }
    }
    return false;
}

#ifdef KESTRO_HAVE_DESKTOP
using SoundBackend = QtSoundPlayer;
using ShellBackend = QtShell;
#else
using SoundBackend = ui::NoSoundPlayer;
// Without the desktop's backends no program can be found to open a document.
class ShellBackend final : public Shell {
  public:
    ShellResult open(const std::string&) override { return {ShellAnswer::NoAssociation, ""}; }
};
#endif

// The dial-up service: the scripted phone book in the demo run, the network manager's
// connection profiles otherwise (every call fails at once where no network manager runs).
struct DialupBackend {
    std::unique_ptr<RasService> service;
    std::function<void()> everySecond;
};

DialupBackend dialupBackend(bool demo) {
#ifdef KESTRO_HAVE_SIM_RAS
    if (demo) {
        auto sim = std::make_unique<sim::SimRasService>(
            std::vector<sim::SimEntry>{{"Demo ISP", "demo", {1, false, 3, 90}}});
        auto* raw = sim.get();
        return {std::move(sim), [raw] { raw->advanceSeconds(1); }};
    }
#endif
#ifdef KESTRO_HAVE_NM
    if (!demo) {
        return {std::make_unique<nm::NmRasService>(), {}};
    }
#endif
    (void)demo;
    return {std::make_unique<ui::NoRasService>(), {}};
}

}  // namespace

int main(int argc, char** argv) {
    const bool demo = demoRequested(argc, argv);
    const std::string demoFolder = demo ? app::useTemporaryUserFolders() : std::string();
    if (demo && demoFolder.empty()) {
        std::fprintf(stderr, "zuraravid: no temporary folder for the demo run\n");
        return 1;
    }
    ui::KestroApplication application(argc, argv);
    application.setApplicationName("Qor Kestro");
    application.setQuitOnLastWindowClosed(false);  // the program lives on in the tray

    ui::QtDialogs dialogs;
    application.setDialogs(&dialogs);
    ui::SystemClock clock;
    ui::QtLocaleFormat locale;
    posix::PosixFileSystem fs;
    linux_backend::LinuxSettingsStore settingsStore(linux_backend::defaultSettingsPath(),
                                                    linux_backend::defaultAutostartPath(),
                                                    texts::decode(texts::RunAtLogonKey));
    linux_backend::FlockInstanceLock lock;
    // One reading of the kernel's tables serves a whole poll.
    linux_backend::LinuxNetworkInfo kernelNetwork;
    linux_backend::SnapshotNetworkInfo snapshotNetwork(kernelNetwork,
                                                       std::chrono::milliseconds(100));
    std::unique_ptr<NetworkInfo> demoNetwork = demo ? app::demoNetwork(clock) : nullptr;
    NetworkInfo& net = demo ? *demoNetwork : static_cast<NetworkInfo&>(snapshotNetwork);
    DialupBackend dialup = dialupBackend(demo);
#ifdef KESTRO_HAVE_NM
    if (auto* manager = dynamic_cast<nm::NmRasService*>(dialup.service.get())) {
        kernelNetwork.nameDialupAdapters([manager](const AdapterInfo& adapter) {
            return manager->connectionCarriedBy(adapter);
        });
    }
#endif
    SoundBackend sound;
    ui::QtAlertHost alertHost;
    ShellBackend shell;

    const std::string folder = app::programFolder();
    ProgramModel program(
        {fs, clock, dialogs, locale, settingsStore, net, *dialup.service, sound, lock, alertHost},
        ui::designedSetup(
            folder, QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
    if (demo) {
        app::seedDemo(program.settings(), fs, folder, clock.now());
        std::printf("zuraravid: demo run, files in %s\n", demoFolder.c_str());
        std::fflush(stdout);
    }
    ui::MainWindow window(program, QSystemTrayIcon::isSystemTrayAvailable());
    ui::DialWindow dialWindow(program.dialup());
    ui::attachDialWindow(window, dialWindow);
    if (!program.start()) {
        return 0;  // another copy runs; its message has been shown
    }
    app::installBundledFiles(folder);
    application.setWindowIcon(window.windowIcon());
    HelpCommands helpCommands(fs, shell, dialogs, folder);
    ui::HelpMenu helpMenu(helpCommands, window.windowIcon());
    ui::attachHelpMenu(window, helpMenu);
    QObject::connect(&window, &ui::MainWindow::programEnded, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    app::onTerminationSignals(&window, [&window] { window.sessionEnding(true); });
    QTimer serviceClock;
    if (dialup.everySecond) {
        QObject::connect(&serviceClock, &QTimer::timeout, &window, dialup.everySecond);
        serviceClock.start(1000);
    }
    window.start();
    dialWindow.start();
    return application.exec();
}
